#pragma once
// Components are the behaviour attached to scene objects.
//
// Lifecycle, with the guarantees the scene keeps:
// - Fields are set from data, then OnLoaded() runs once per component (all components of one
//   instantiated template or scene get their fields and references before any OnLoaded).
// - Awake() runs once, when the object is first active in the hierarchy (at creation, or at its
//   first activation). For a template or scene, Awake runs for every component of the whole tree,
//   then OnEnable for every enabled one; no Start runs before all of them are done.
// - OnEnable() runs each time the component becomes enabled and active in the hierarchy;
//   OnDisable() each time it stops being so (deactivation, disabling, destruction).
// - Start() runs once, at the beginning of the first frame after the component was created (or
//   first enabled), before its first FixedUpdate or Update. Objects created during a frame start
//   on the next one.
// - FixedUpdate() runs per fixed step (0.02 s), Update() and LateUpdate() per frame, in the
//   order the components were started. Only types that override them are called.
// - Destroy(obj) marks the object; it is disabled, gets OnDestroy() and is freed when the scene
//   flushes (after the fixed steps, after physics events, and at the end of the frame). Weak
//   handles (Ref<T>) read null from then on. Destroy(obj, delay) does the same after `delay`
//   seconds of scaled time; DestroyImmediate does it at once. OnDestroy runs once, and only for
//   components that got Awake.
// - Routines (coroutines started with StartRoutine) die with their component, and when its
//   object is deactivated.
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/Object.h"

namespace cf {

class SceneObject;
class Transform;
class Scene;
struct Collision2D;
class Collider2D;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject* GetObject() const { return _object; }
  Transform& GetTransform() const;
  Scene* GetScene() const;
  const ComponentType& Type() const { return *_type; }

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Lifecycle hooks (see the header comment).
  virtual void OnLoaded() {}
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics events, delivered after each physics step to the components of both objects.
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerStay2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}

  // Routines. The routine runs at once until its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Shortcuts to the owning object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Internal state used by the scene.
  struct SceneState {
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool pendingStart = false;
    int updateSlot[3] = {-1, -1, -1};
  };
  SceneState& State() { return _state; }

  // How many components alive in any scene have a type that overrides the callbacks of `flag`
  // (one ComponentCallback). The physics world asks for the stay callbacks: a stay would be
  // recorded for every touching pair on every step, so none is while nobody could hear it.
  static int LiveWithCallback(ComponentCallback flag);
  // Changes whenever a component that takes physics events (collision or trigger, enter, stay or
  // exit) is added, destroyed, enabled or disabled anywhere, so that who listens can be cached.
  static std::uint32_t EventListenerRevision();

 private:
  void CountLive(int delta) const;

  friend class SceneObject;
  friend class Scene;
  SceneObject* _object = nullptr;
  const ComponentType* _type = nullptr;
  bool _enabled = true;
  SceneState _state;
};

// Type information of T, registering it on first use. A type that should be created from data
// also needs RegisterComponent<T>("Name") (see engine/templates/TypeRegistry.h).
template <class T>
const ComponentType& TypeOf();

}  // namespace cf

#include "engine/scene/ComponentTypeOf.inl"
