#pragma once
// A scene: owns its objects (and through them their components), runs their lifecycle, holds
// the routines of its components and the per-scene systems (physics world, ...).
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/events/Event.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/scene/SceneObject.h"

namespace cf {

// A per-scene service created on first use (physics world, render lists, ...). Systems are
// destroyed after every object of the scene, so components may still reach them in OnDestroy.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
};

class Scene {
 public:
  explicit Scene(std::string name = "Scene", int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return _name; }
  int BuildIndex() const { return _buildIndex; }

  // A new, empty, active object (a root, or a child of `parent`).
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  const std::vector<SceneObject*>& Roots() const { return _roots; }
  std::size_t ObjectCount() const { return _objects.size(); }
  // How many objects were ever made and destroyed in this scene (frames that build or tear down
  // objects are told apart from steady ones by these).
  std::uint64_t ObjectsMade() const { return _objectsMade; }
  std::uint64_t ObjectsDestroyed() const { return _objectsDestroyed; }

  // Finds a root by name, or an object by a "Root/Child/Grandchild" path. Inactive ones included.
  SceneObject* Find(const std::string& path) const;
  template <class T>
  T* FindComponentOfType(bool includeInactive = false) const {
    for (SceneObject* r : _roots)
      if (T* c = r->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
  }
  template <class T>
  void FindComponentsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (SceneObject* r : _roots) r->GetComponentsInChildren<T>(out, includeInactive);
  }

  // Systems.
  template <class S>
  S& System() {
    for (auto& e : _systems)
      if (e.type == typeid(S)) return static_cast<S&>(*e.system);
    _systems.push_back({typeid(S), std::make_unique<S>(*this)});
    return static_cast<S&>(*_systems.back().system);
  }
  template <class S>
  S* FindSystem() const {
    for (auto& e : _systems)
      if (e.type == typeid(S)) return static_cast<S*>(e.system.get());
    return nullptr;
  }

  RoutineScheduler& Routines() { return _routines; }

  // Raised when an object's layer changes (systems that filter by layer listen).
  Event<SceneObject*> LayerChanged;

  // Template instantiation wraps its work in a batch so that the lifecycle of the whole tree
  // starts only when every field and reference is set.
  void BeginBatch() { ++_batch; }
  void EndBatch();
  // An inert scene builds objects and components but runs no lifecycle at all (no OnLoaded, Awake,
  // OnEnable, Start, Update, OnDisable or OnDestroy); data validation instantiates into one.
  void SetInert(bool inert) { _inert = inert; }
  bool IsInert() const { return _inert; }

  // Frame phases, called by the runtime in this order each frame:
  // RunStarts, then per fixed step RunFixedUpdate (+ routines, flush), RunUpdate, routines,
  // RunLateUpdate, FlushDestroyed.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  // Frees what Destroy marked, and what a delayed Destroy made due by `now` (scaled seconds).
  void FlushDestroyed();
  void ProcessDelayedDestroys(double now);

  // Destroys every object now (used when the scene is unloaded).
  void Clear();

  // Used by Destroy()/DestroyImmediate().
  void MarkForDestroy(SceneObject* obj, float delay);
  void MarkForDestroy(Component* c, float delay);
  void DestroyNow(SceneObject* obj);
  void DestroyNow(Component* c);

  // Used by SceneObject.
  void OnComponentAdded(Component* c);
  void OnObjectActivated(SceneObject* obj);    // became active in hierarchy
  void OnObjectDeactivated(SceneObject* obj);  // stopped being active in hierarchy
  void OnComponentEnabledChanged(Component* c);
  void AddRoot(SceneObject* obj);
  void RemoveRoot(SceneObject* obj);
  int RootIndexOf(const SceneObject* obj) const;

 private:
  std::uint64_t _objectsMade = 0, _objectsDestroyed = 0;
  enum List { kUpdate = 0, kFixed = 1, kLate = 2 };
  void Awaken(Component* c);
  void TryEnable(Component* c);
  void Disable(Component* c);
  void AddToLists(Component* c);
  void RemoveFromLists(Component* c);
  void RunList(List list);
  void CompactList(List list);
  void CollectSubtree(SceneObject* obj, std::vector<SceneObject*>& out);
  void ReleaseObject(SceneObject* obj);

  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<SceneSystem> system;
  };
  struct Delayed {
    double time;
    ObjectId id;
    bool isComponent;
  };

  std::string _name;
  int _buildIndex;
  std::vector<std::unique_ptr<SceneObject>> _objects;
  std::vector<SceneObject*> _roots;
  std::vector<Component*> _lists[3];
  bool _listDirty[3] = {false, false, false};
  std::vector<Component*> _pendingStarts;
  std::vector<ObjectId> _pendingDestroy;
  std::vector<ObjectId> _flushScratch;
  std::vector<Delayed> _delayed;
  std::vector<Component*> _batchAdded;
  int _batch = 0;
  RoutineScheduler _routines;
  std::vector<SystemEntry> _systems;
  bool _clearing = false;
  bool _inert = false;
  double _now = 0;
};

}  // namespace cf
