/*
 * Owns the scene's objects and drives their components from creation to destruction. New
 * components pass through OnLoaded, Awaken and TryEnable, at once or at the end of a batch, then
 * wait in _pendingStarts until RunStarts calls Start and puts them in the per-phase update lists.
 * Destruction runs the other way: Disable, OnDestroy, removal from the queues, then release. Hooks
 * can create, disable or destroy things at nearly any point, so the loops work on swapped-out
 * queues, ids checked with Resolve, and list slots that are nulled instead of erased.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace cf {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() {
  // Objects go first, while the systems still exist, because their OnDisable and OnDestroy may use
  // them.
  Clear();
  _routines.StopEverything();
  _systems.clear();
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
  SceneObject* raw = obj.get();
  // Lets ReleaseObject find the owning entry without a search.
  raw->_sceneIndex = _objects.size();
  _objects.push_back(std::move(obj));
  ++_objectsMade;
  if (parent) {
    raw->_transform._parent = parent;
    parent->_children.push_back(&raw->_transform);
    // A child made under an inactive parent starts inactive in the hierarchy, so its components
    // get no Awake yet.
    raw->_activeInHierarchy = parent->GetObject()->ActiveInHierarchy();
  } else {
    _roots.push_back(raw);
  }
  return raw;
}

SceneObject* Scene::Find(const std::string& path) const {
  // For "A/B/C" the root must be named "A" and "B/C" is looked up below it. If that fails, the
  // next root with the same name is tried.
  std::size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (SceneObject* r : _roots) {
    if (r->Name() != first || r->IsDestroying()) continue;
    if (slash == std::string::npos) return r;
    Transform* t = r->GetTransform().Find(path.substr(slash + 1));
    if (t) return t->GetObject();
  }
  return nullptr;
}

void Scene::AddRoot(SceneObject* obj) {
  if (std::find(_roots.begin(), _roots.end(), obj) == _roots.end()) _roots.push_back(obj);
}
void Scene::RemoveRoot(SceneObject* obj) {
  _roots.erase(std::remove(_roots.begin(), _roots.end(), obj), _roots.end());
}
int Scene::RootIndexOf(const SceneObject* obj) const {
  auto it = std::find(_roots.begin(), _roots.end(), obj);
  return it == _roots.end() ? -1 : static_cast<int>(it - _roots.begin());
}

// ---- lifecycle ----

void Scene::OnComponentAdded(Component* c) {
  if (_inert) return;
  if (_batch > 0) {
    _batchAdded.push_back(c);
    return;
  }
  c->OnLoaded();
  // On an inactive object only OnLoaded runs now; OnObjectActivated does the rest later.
  if (c->GetObject()->ActiveInHierarchy()) {
    Awaken(c);
    TryEnable(c);
  }
}

void Scene::EndBatch() {
  if (--_batch > 0) return;
  if (_inert) {
    _batchAdded.clear();
    return;
  }
  // Everything created in the batch: fields and references are set; now the lifecycle begins.
  std::vector<Component*> added;
  // The member list is emptied before any hook runs, so a batch opened by a hook collects into a
  // fresh list.
  added.swap(_batchAdded);
  std::vector<ObjectId> ids;
  ids.reserve(added.size());
  // Hooks may free components of this batch, so each pass resolves the id before touching the
  // pointer.
  for (Component* c : added) ids.push_back(c->Id());
  auto alive = [&](std::size_t i) { return Resolve(ids[i]) != nullptr && !added[i]->IsDestroying(); };
  for (std::size_t i = 0; i < added.size(); ++i)
    if (alive(i)) added[i]->OnLoaded();
  for (std::size_t i = 0; i < added.size(); ++i)
    if (alive(i) && added[i]->GetObject()->ActiveInHierarchy()) Awaken(added[i]);
  for (std::size_t i = 0; i < added.size(); ++i)
    if (alive(i) && added[i]->GetObject()->ActiveInHierarchy()) TryEnable(added[i]);
}

void Scene::Awaken(Component* c) {
  auto& st = c->State();
  // Activation calls this every time; the flag limits Awake to the first.
  if (st.awoken) return;
  st.awoken = true;
  c->Awake();
}

void Scene::TryEnable(Component* c) {
  auto& st = c->State();
  if (!st.awoken || st.enabledCalled) return;
  if (!c->Enabled() || !c->GetObject()->ActiveInHierarchy() || c->IsDestroying()) return;
  // Set before the call, so that an OnEnable that calls SetEnabled(false) reaches Disable with the
  // flag on and gets its matching OnDisable.
  st.enabledCalled = true;
  c->OnEnable();
  if (!st.enabledCalled) return;  // OnEnable disabled it again
  if (!st.started) {
    // Disabling and enabling again before the first Start must not queue the component twice.
    if (!st.pendingStart) {
      st.pendingStart = true;
      _pendingStarts.push_back(c);
    }
  } else {
    AddToLists(c);
  }
}

void Scene::Disable(Component* c) {
  auto& st = c->State();
  // While the scene is inert nothing sets this flag, so deactivation and destruction run no
  // OnDisable there.
  if (!st.enabledCalled) return;
  st.enabledCalled = false;
  RemoveFromLists(c);
  c->OnDisable();
}

void Scene::OnObjectActivated(SceneObject* obj) {
  if (_batch > 0 || _inert) return;  // the batch end runs the lifecycle
  auto& comps = obj->_components;
  // Indexed loops that reread the size, because a hook may add components to this object and
  // reallocate the vector. Every Awake comes before the first OnEnable.
  for (std::size_t i = 0; i < comps.size(); ++i) Awaken(comps[i].get());
  for (std::size_t i = 0; i < comps.size(); ++i) TryEnable(comps[i].get());
}

void Scene::OnObjectDeactivated(SceneObject* obj) {
  auto& comps = obj->_components;
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    // Stops routines even for a component that is disabled, since SetEnabled(false) alone leaves
    // them running.
    _routines.StopAll(c->Id());
    Disable(c);
  }
}

void Scene::OnComponentEnabledChanged(Component* c) {
  if (_inert) return;
  if (c->Enabled()) {
    // During a batch enabling is left to EndBatch, which reads the final enabled state.
    if (c->GetObject()->ActiveInHierarchy() && _batch == 0) TryEnable(c);
  } else {
    Disable(c);
  }
}

void Scene::AddToLists(Component* c) {
  const std::uint32_t f = c->Type().callbacks;
  auto add = [&](List l, std::uint32_t flag) {
    // A slot of 0 or more means the component is already in this list; a second entry would call
    // it twice per pass.
    if (!(f & flag) || c->State().updateSlot[l] >= 0) return;
    c->State().updateSlot[l] = static_cast<int>(_lists[l].size());
    _lists[l].push_back(c);
  };
  add(kUpdate, kCallbackUpdate);
  add(kFixed, kCallbackFixedUpdate);
  add(kLate, kCallbackLateUpdate);
}

void Scene::RemoveFromLists(Component* c) {
  for (int l = 0; l < 3; ++l) {
    int& slot = c->State().updateSlot[l];
    if (slot < 0) continue;
    // Nulled, not erased, because RunList may be walking this list and other components' slots
    // must keep their positions.
    _lists[l][static_cast<std::size_t>(slot)] = nullptr;
    _listDirty[l] = true;
    slot = -1;
  }
}

void Scene::CompactList(List l) {
  if (!_listDirty[l]) return;
  auto& v = _lists[l];
  std::size_t w = 0;
  for (std::size_t r = 0; r < v.size(); ++r)
    if (v[r]) {
      v[w] = v[r];
      // [A, null, C] becomes [A, C] and C's slot changes from 2 to 1. Order is kept, and
      // RemoveFromLists relies on the slot being exact.
      v[w]->State().updateSlot[l] = static_cast<int>(w);
      ++w;
    }
  v.resize(w);
  _listDirty[l] = false;
}

void Scene::RunStarts() {
  // Starts queued while starting (a Start that creates objects) wait for the next frame.
  std::vector<Component*> starting;
  starting.swap(_pendingStarts);
  std::vector<ObjectId> ids;
  ids.reserve(starting.size());
  for (Component* c : starting) ids.push_back(c->Id());
  for (std::size_t i = 0; i < starting.size(); ++i) {
    // An earlier Start in this loop may have destroyed this component.
    if (!Resolve(ids[i])) continue;
    Component* c = starting[i];
    auto& st = c->State();
    st.pendingStart = false;
    // One disabled while waiting is dropped here; with pendingStart cleared, TryEnable can queue
    // it again at its next OnEnable.
    if (st.started || !st.enabledCalled) continue;
    st.started = true;
    c->Start();
    // Start may have disabled the component, which then joins the lists when it is enabled again.
    if (st.enabledCalled) AddToLists(c);
  }
}

void Scene::RunList(List l) {
  auto& v = _lists[l];
  // The count is fixed up front, so components appended during the pass are first called on the
  // next one.
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = v[i];
    if (!c) continue;
    switch (l) {
      case kUpdate:
        c->Update();
        break;
      case kFixed:
        c->FixedUpdate();
        break;
      case kLate:
        c->LateUpdate();
        break;
    }
  }
  CompactList(l);
}

void Scene::RunFixedUpdate() {
  RunList(kFixed);
}
void Scene::RunUpdate() {
  RunList(kUpdate);
}
void Scene::RunLateUpdate() {
  RunList(kLate);
}

// ---- destruction ----

void Scene::MarkForDestroy(SceneObject* obj, float delay) {
  if (!obj || obj->IsDestroying()) return;
  if (delay > 0.0f) {
    // A delayed target is not marked yet: IsDestroying stays false until the time is due, and an
    // immediate Destroy can still come first.
    _delayed.push_back({Time::Current()->time + delay, obj->Id(), false});
    return;
  }
  obj->_destroying = true;
  _pendingDestroy.push_back(obj->Id());
}

void Scene::MarkForDestroy(Component* c, float delay) {
  if (!c || c->IsDestroying()) return;
  if (delay > 0.0f) {
    _delayed.push_back({Time::Current()->time + delay, c->Id(), true});
    return;
  }
  c->_destroying = true;
  _pendingDestroy.push_back(c->Id());
}

void Scene::ProcessDelayedDestroys(double now) {
  if (_delayed.empty()) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < _delayed.size(); ++r) {
    Delayed d = _delayed[r];
    // The small tolerance keeps rounding in the time sum from postponing a due entry.
    if (d.time <= now + 1e-9) {
      // A target that is already gone resolves to null and its entry is dropped.
      if (Object* o = Resolve(d.id)) {
        if (d.isComponent)
          MarkForDestroy(static_cast<Component*>(o), 0.0f);
        else
          MarkForDestroy(static_cast<SceneObject*>(o), 0.0f);
      }
    } else {
      _delayed[w++] = d;
    }
  }
  _delayed.resize(w);
}

void Scene::FlushDestroyed() {
  while (!_pendingDestroy.empty()) {
    _flushScratch.clear();
    // Marks made by OnDestroy hooks land in the emptied queue, and the outer loop handles them in
    // the same flush.
    _flushScratch.swap(_pendingDestroy);
    for (ObjectId id : _flushScratch) {
      Object* o = Resolve(id);
      // Already freed, for example along with a parent destroyed earlier in this pass.
      if (!o) continue;
      if (auto* obj = dynamic_cast<SceneObject*>(o))
        DestroyNow(obj);
      else
        DestroyNow(static_cast<Component*>(o));
    }
  }
}

void Scene::CollectSubtree(SceneObject* obj, std::vector<SceneObject*>& out) {
  // Parents come before their children: A with children B and C, where B has child D, gives A, B,
  // D, C.
  out.push_back(obj);
  for (Transform* c : obj->_transform.Children()) CollectSubtree(c->GetObject(), out);
}

void Scene::DestroyNow(Component* c) {
  if (!c) return;
  ObjectId id = c->Id();
  c->_destroying = true;
  _routines.StopAll(id);
  Disable(c);
  // OnDisable may have destroyed the component itself; the id tells without touching the pointer.
  if (!Resolve(id)) return;
  if (c->State().awoken) c->OnDestroy();
  if (!Resolve(id)) return;
  if (c->State().pendingStart) {
    auto& p = _pendingStarts;
    p.erase(std::remove(p.begin(), p.end(), c), p.end());
  }
  auto& comps = c->GetObject()->_components;
  auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& u) { return u.get() == c; });
  if (it != comps.end()) {
    // Moved out first, so the destructor runs only after the vector no longer has the entry.
    std::unique_ptr<Component> hold = std::move(*it);
    comps.erase(it);
  }
}

void Scene::DestroyNow(SceneObject* obj) {
  if (!obj) return;
  ObjectId rootId = obj->Id();
  std::vector<SceneObject*> subtree;
  CollectSubtree(obj, subtree);
  std::vector<ObjectId> ids;
  ids.reserve(subtree.size());
  for (SceneObject* o : subtree) {
    // The whole subtree is marked before any hook runs, so a Destroy call on one of these objects
    // from a hook does nothing.
    o->_destroying = true;
    ids.push_back(o->Id());
  }
  // OnDisable for everything that was enabled, then OnDestroy, parents before children.
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    if (!Resolve(ids[i])) continue;
    for (std::size_t k = 0; k < subtree[i]->_components.size(); ++k) {
      Component* c = subtree[i]->_components[k].get();
      c->_destroying = true;
      _routines.StopAll(c->Id());
      Disable(c);
    }
  }
  for (std::size_t i = 0; i < subtree.size(); ++i) {
    if (!Resolve(ids[i])) continue;
    for (std::size_t k = 0; k < subtree[i]->_components.size(); ++k) {
      Component* c = subtree[i]->_components[k].get();
      if (c->State().awoken) {
        c->State().awoken = false;  // OnDestroy runs once
        c->OnDestroy();
      }
    }
  }
  // A hook may already have destroyed the root through a nested call.
  if (!Resolve(rootId)) return;
  for (SceneObject* o : subtree)
    for (auto& c : o->_components)
      if (c->State().pendingStart) {
        // The queue holds raw pointers, so entries must go before the components are freed.
        auto& p = _pendingStarts;
        p.erase(std::remove(p.begin(), p.end(), c.get()), p.end());
      }
  if (obj->_transform.Parent())
    obj->_transform.DetachFromParent();
  else
    RemoveRoot(obj);
  // Free children before parents so nothing points at a freed transform.
  for (std::size_t i = subtree.size(); i-- > 0;) ReleaseObject(subtree[i]);
}

void Scene::ReleaseObject(SceneObject* obj) {
  const std::size_t i = obj->_sceneIndex;
  if (i >= _objects.size() || _objects[i].get() != obj) return;
  std::unique_ptr<SceneObject> hold = std::move(_objects[i]);
  if (i + 1 != _objects.size()) {
    // The last object fills the gap: releasing index 1 of 5 moves index 4 to 1, so _objects does
    // not keep creation order.
    _objects[i] = std::move(_objects.back());
    _objects[i]->_sceneIndex = i;
  }
  _objects.pop_back();
  ++_objectsDestroyed;
  // Cleared while hold still keeps the object alive; it is freed on return, when _objects is
  // consistent again.
  hold->_transform._children.clear();
  hold->_transform._parent = nullptr;
}

void Scene::Clear() {
  _clearing = true;
  // Roots in order; each takes its subtree with it.
  while (!_roots.empty()) DestroyNow(_roots.front());
  _objects.clear();
  // What remains in these queues and lists refers to objects that are now gone.
  _pendingStarts.clear();
  _pendingDestroy.clear();
  _delayed.clear();
  for (auto& l : _lists) l.clear();
  _clearing = false;
}

}  // namespace cf
