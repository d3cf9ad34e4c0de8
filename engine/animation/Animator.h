#pragma once
// The animator: plays the state machine of an AnimatorController on its object. Game code drives
// it with named triggers and bool, int and float parameters, and asks for the current state and
// whether its clip has finished (routines wait on that). Clips set the properties their curves
// name on objects below the animator and call named operations on the components of the
// animator's own object at the times of their events (see AnimationBindings.h).
//
// Animators advance once per frame after Update (the runtime's AfterUpdate hook), by the scaled
// frame time unless `unscaledTime` is set. A disabled animator holds still; an animator whose object
// is deactivated starts again from the default state when the object comes back, with its
// triggers cleared (bools, ints and floats keep their values).
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationBindings.h"
#include "engine/animation/AnimatorController.h"
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace cf {

template <class T>
class Fields;

class Animator : public Component {
 public:
  // Resource path of the controller ("Animations/Chest"); loaded when the animator awakes.
  std::string controller;
  float speed = 1.0f;
  bool unscaledTime = false;

  static void Describe(Fields<Animator>& f);
  static int StringToHash(const std::string& name) { return AnimatorHash(name); }

  void SetController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* Controller() const { return _controller.get(); }

  // Parameters by name or by hash (StringToHash). An unknown name logs a warning once.
  void SetTrigger(const std::string& name) { SetTrigger(AnimatorHash(name)); }
  void SetTrigger(int hash);
  void ResetTrigger(const std::string& name) { ResetTrigger(AnimatorHash(name)); }
  void ResetTrigger(int hash);
  void SetBool(const std::string& name, bool v) { SetBool(AnimatorHash(name), v); }
  void SetBool(int hash, bool v);
  bool GetBool(const std::string& name) const { return GetBool(AnimatorHash(name)); }
  bool GetBool(int hash) const;
  void SetInteger(const std::string& name, int v) { SetInteger(AnimatorHash(name), v); }
  void SetInteger(int hash, int v);
  int GetInteger(const std::string& name) const { return GetInteger(AnimatorHash(name)); }
  int GetInteger(int hash) const;
  void SetFloat(const std::string& name, float v) { SetFloat(AnimatorHash(name), v); }
  void SetFloat(int hash, float v);
  float GetFloat(const std::string& name) const { return GetFloat(AnimatorHash(name)); }
  float GetFloat(int hash) const;
  // True while the trigger is set and not yet used up by a transition.
  bool IsTriggerSet(const std::string& name) const;

  // Jumps to a state (its clip from `normalizedTime`); false for an unknown state.
  bool Play(const std::string& state, float normalizedTime = 0.0f);

  // "" before the first advance or without a controller.
  const std::string& CurrentStateName() const;
  bool IsInState(const std::string& name) const;
  // Seconds in the current state (scaled by the speeds), and as a fraction of its clip's length
  // (past 1 for a looping clip that played more than once).
  float StateTime() const { return static_cast<float>(_time); }
  float NormalizedTime() const;
  // The current state's clip has played to its end (true for a state without a clip, never for a
  // looping clip).
  bool IsClipFinished() const;

  // Advances by `deltaTime` seconds (the frame hook calls it).
  void Advance(double deltaTime);

  void OnLoaded() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Binding {
    ObjectId target;
    AnimatedPropertySetter set = nullptr;
    const AnimationCurve* curve = nullptr;
  };

  int Param(int hash, const char* use) const;
  float Value(int hash, AnimatorParameter::Type type, const char* use) const;
  void SetValue(int hash, AnimatorParameter::Type type, float v, const char* use);
  const AnimationClip* ClipOf(int state) const;
  double ClipLength(int state) const;
  void Enter(int state, double startTime);
  bool Holds(const AnimatorTransition& t) const;
  int ReadyTransition() const;
  double NextExitTime() const;
  void Take(int transition);
  void AdvanceTo(double time);
  void FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);
  void Dispatch(const AnimationEvent& e, const AnimationClip& clip);
  void Bind(int clip);
  void ApplyCurves();
  void Reset();
  void Warn(const std::string& key, const std::string& text) const;

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<float> _values;
  int _state = -1;
  double _time = 0;
  std::uint64_t _entries = 0;  // counts state entries, so events can tell a state change
  std::vector<std::vector<Binding>> _bindings;
  std::vector<char> _bound;
  bool _resetOnEnable = false;
  bool _registered = false;
  mutable std::vector<std::string> _warned;
};

// Advances every enabled animator of a scene after Update.
class AnimatorSystem final : public SceneSystem {
 public:
  explicit AnimatorSystem(Scene& scene);
  ~AnimatorSystem() override;
  void Add(Animator* a);
  void Remove(Animator* a);
  void Tick(double deltaTime, double unscaledDeltaTime);

 private:
  class Runtime* _runtime = nullptr;
  Subscription _hook;
  std::vector<Animator*> _animators;
  bool _ticking = false;
  bool _dirty = false;
};

}  // namespace cf
