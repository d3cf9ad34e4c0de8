/*
 * Ties Box2D fixtures and bodies to engine objects through handles kept in their user data: a
 * handle yields a slot, and the slot indexes _colliderSlots or _bodySlots. Body records are
 * recycled through a pool and their slots through a free list. Layer filtering runs in
 * ShouldCollide over a matrix pointer that ApplySettings refreshes. PhysicsWorld owns the
 * WorldImpl and passes calls on to it.
 */
#include "engine/physics/PhysicsWorld.h"

// The world of one scene: its set-up and settings, body records, and the public face that
// forwards to WorldImpl. Bodies, stepping, contacts and queries have files of their own.

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {

WorldImpl::WorldImpl(Scene& s, PhysicsWorld& o) : scene(s), owner(o), world(b2Vec2(0.0f, -9.81f)) {
  PhysicsSettings::Current();  // loads the layer names and the matrix on first use
  world.SetContactListener(this);
  world.SetDestructionListener(this);
  world.SetContactFilter(this);
  b2BodyDef def;
  // A default b2BodyDef gives a static body at the origin.
  ground = world.CreateBody(&def);
  // Start from the gravity the world really has, so that ApplySettings calls SetGravity only if
  // the settings differ from it.
  _gravity = FromB2(world.GetGravity());
  ApplySettings();
  // Fixtures hold a copy of the layer in their filter data, so a layer change has to be written to
  // them again.
  _layerSubscription = scene.LayerChanged.Subscribe([this](SceneObject* obj) {
    for (const auto& comp : obj->Components())
      if (auto* c = dynamic_cast<Collider2D*>(comp.get())) RefreshFilter(*c);
  });
  if (Runtime* rt = Runtime::Current(); rt && rt->ActiveScene() == &scene) {
    _unloadSubscription = rt->SceneUnloading.Subscribe([this](Scene& sc) {
      if (&sc == &scene) _tearingDown = true;
    });
  }
}

WorldImpl::~WorldImpl() {
  // Both handlers capture this, so they are dropped before any state they use is taken apart.
  _layerSubscription.Reset();
  _unloadSubscription.Reset();
  // Components normally leave before the world; any that did not must not touch freed Box2D data.
  for (Collider2D* c : _colliderSlots)
    if (c) {
      c->_rec = nullptr;
      c->_fixtures.clear();
      c->_slot = -1;
      c->_ownsRec = false;
    }
  for (BodyRec* r : _bodies) {
    if (r->owner) r->owner->_rec = nullptr;
    delete r;
  }
  for (Joint2D* j : _jointSlots)
    if (j) {
      j->_joint = nullptr;
      j->_slot = -1;
    }
  // FreeRec takes a record out of _bodies before pooling it, so no record is deleted twice.
  for (BodyRec* r : _recPool) delete r;
}

// Takes a pooled record and a freed slot where there are any. The slot stays fixed while the
// record is in use, but listIndex can change when another body is freed. The serial is new on each
// allocation, so it tells two uses of a recycled record apart.
BodyRec* WorldImpl::AllocRec() {
  BodyRec* r;
  if (!_recPool.empty()) {
    r = _recPool.back();
    _recPool.pop_back();
  } else {
    r = new BodyRec();
  }
  if (!_freeBodySlots.empty()) {
    r->slot = _freeBodySlots.back();
    _freeBodySlots.pop_back();
    _bodySlots[static_cast<std::size_t>(r->slot)] = r;
  } else {
    r->slot = static_cast<int>(_bodySlots.size());
    _bodySlots.push_back(r);
  }
  r->listIndex = static_cast<int>(_bodies.size());
  _bodies.push_back(r);
  r->serial = ++_serial;
  return r;
}

// Unlinks the record from the lists and pools it; the b2Body is not destroyed here. Removal swaps
// in the last entry: freeing index 1 of 5 moves the record at 4 to 1 and sets its listIndex to 1,
// so the order of _bodies is not stable.
void WorldImpl::FreeRec(BodyRec* r) {
  const std::size_t i = static_cast<std::size_t>(r->listIndex);
  if (i + 1 != _bodies.size()) {
    _bodies[i] = _bodies.back();
    _bodies[i]->listIndex = static_cast<int>(i);
  }
  _bodies.pop_back();
  if (r->inMoveList) _moving.erase(std::remove(_moving.begin(), _moving.end(), r), _moving.end());
  // The slot must be released before the record is reset below, which wipes its number.
  _bodySlots[static_cast<std::size_t>(r->slot)] = nullptr;
  _freeBodySlots.push_back(r->slot);
  std::vector<Collider2D*> keep;
  keep.swap(r->colliders);
  keep.clear();
  *r = BodyRec();
  r->colliders.swap(keep);  // keeps its capacity for the next body
  _recPool.push_back(r);
}

// Gives null for a slot out of range or an empty one, so callers have to be ready for null.
Collider2D* WorldImpl::ColliderOf(const b2Fixture* f) const {
  const int slot = SlotOfHandle(const_cast<b2Fixture*>(f)->GetUserData().pointer);
  if (slot < 0 || slot >= static_cast<int>(_colliderSlots.size())) return nullptr;
  return _colliderSlots[static_cast<std::size_t>(slot)];
}

BodyRec* WorldImpl::RecOf(const b2Body* b) const {
  const int slot = SlotOfHandle(const_cast<b2Body*>(b)->GetUserData().pointer);
  if (slot < 0 || slot >= static_cast<int>(_bodySlots.size())) return nullptr;
  return _bodySlots[static_cast<std::size_t>(slot)];
}

// Box2D asks this in place of its default mask test. With layers 3 and 5 it reads bit 5 of row 3;
// only the first fixture's row is read, so the matrix must be symmetric for the answer not to
// depend on fixture order. The ignored pairs are looked up only if there are some.
bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const int la = a->GetFilterData().categoryBits, lb = b->GetFilterData().categoryBits;
  if (!((_matrix[static_cast<std::size_t>(la)] >> lb) & 1u)) return false;
  return ignoredPairs.Empty() || !IgnoresPair(a, b);
}

void WorldImpl::ApplySettings() {
  PhysicsSettings& s = PhysicsSettings::Current();
  // This points into the settings, not at a copy, so ShouldCollide sees edited values at once. The
  // version check below is for fixtures that already have contacts, which need filtering again.
  _matrix = s.collidesWith.data();
  if (s.gravity != _gravity) {
    _gravity = s.gravity;
    world.SetGravity(ToB2(s.gravity));
    // Sleeping bodies would not notice the new gravity.
    for (BodyRec* r : _bodies)
      if (r->body->GetType() == b2_dynamicBody) r->body->SetAwake(true);
  }
  if (PhysicsSettings::MatrixVersion() != _matrixVersion) {
    const bool first = _matrixVersion == 0;
    _matrixVersion = PhysicsSettings::MatrixVersion();
    if (!first)
      for (Collider2D* c : _colliderSlots)
        if (c) RefreshFilter(*c);
  }
}

b2Filter WorldImpl::FilterOf(const Collider2D& c) const {
  b2Filter f;
  // The collision matrix has 32 layers, more than Box2D's 16 category bits: ShouldCollide reads
  // the layer number from categoryBits instead.
  f.categoryBits = static_cast<std::uint16_t>(math::Clamp(c.GetObject()->Layer(), 0, 31));
  f.maskBits = 0xFFFF;
  f.groupIndex = 0;
  return f;
}

// SetFilterData makes Box2D filter the existing contacts again. A static body cannot be woken, so
// the dynamic bodies in contact with it are woken instead.
void WorldImpl::RefreshFilter(Collider2D& c) {
  if (!c._rec) return;
  const b2Filter f = FilterOf(c);
  for (b2Fixture* fx : c._fixtures) fx->SetFilterData(f);
  if (c._rec->body->GetType() != b2_staticBody)
    c._rec->body->SetAwake(true);
  else
    WakeContacts(c._rec->body);
}

// The list also holds contacts whose boxes overlap without the shapes touching, so near neighbours
// may wake too.
void WorldImpl::WakeContacts(b2Body* body) {
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
    if (e->other->GetType() == b2_dynamicBody) e->other->SetAwake(true);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : _impl(std::make_unique<WorldImpl>(scene, *this)) {}
// Defined here because unique_ptr needs the complete WorldImpl to delete it, and the header only
// declares that type.
PhysicsWorld::~PhysicsWorld() = default;

Scene& PhysicsWorld::GetScene() const {
  return _impl->scene;
}
bool PhysicsWorld::Simulate(float dt) {
  return _impl->Simulate(dt);
}
void PhysicsWorld::SyncTransforms() {
  _impl->SyncTransforms();
}
// The reference is to the live counters; copy the struct to compare values across steps.
const PhysicsWorld::Stats& PhysicsWorld::GetStats() const {
  return _impl->stats;
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask,
                                   bool includeTriggers) {
  return _impl->Raycast(origin, direction, distance, layerMask, includeTriggers);
}
int PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                             std::uint32_t layerMask, bool includeTriggers) {
  return _impl->RaycastAll(origin, direction, distance, results, layerMask, includeTriggers);
}
int PhysicsWorld::OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> results,
                                std::uint32_t layerMask, bool includeTriggers) {
  return _impl->OverlapCircle(center, radius, results, layerMask, includeTriggers);
}
int PhysicsWorld::OverlapPoint(Vec2 point, std::span<Collider2D*> results, std::uint32_t layerMask,
                               bool includeTriggers) {
  return _impl->OverlapPoint(point, results, layerMask, includeTriggers);
}
int PhysicsWorld::OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results,
                                  std::uint32_t layerMask, bool includeTriggers) {
  return _impl->OverlapCollider(collider, results, layerMask, includeTriggers);
}

}  // namespace cf
