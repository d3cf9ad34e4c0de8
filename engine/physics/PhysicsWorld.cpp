#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {
namespace {

constexpr float kTwoPi = 2.0f * kPi;

inline std::uintptr_t HandleOf(int slot) {
  return static_cast<std::uintptr_t>(slot) + 1;
}
inline int SlotOfHandle(std::uintptr_t h) {
  return static_cast<int>(h) - 1;
}

// The angle equal to `angle` modulo a full turn that is nearest to `reference`, so that a body's
// angle never jumps by a turn (hinge limits measure the difference of two body angles).
float Unwrap(float angle, float reference) {
  float d = std::remainder(angle - reference, kTwoPi);
  return reference + d;
}

std::uint64_t PairKey(ObjectId trigger, ObjectId body) {
  return (static_cast<std::uint64_t>(trigger.index) << 32) | body.index;
}

template <class T>
T* ResolveAs(ObjectId id) {
  return static_cast<T*>(Resolve(id));
}

}  // namespace

// ---- PendingEvent, PairIndex ----

bool PendingEvent::SamePair(const PendingEvent& o) const {
  if (IsTrigger() != o.IsTrigger()) return false;
  if (IsTrigger()) return a.collider == o.a.collider && otherBodyKey == o.otherBodyKey;
  return (a.collider == o.a.collider && b.collider == o.b.collider) ||
         (a.collider == o.b.collider && b.collider == o.a.collider);
}

std::size_t PairIndex::Hash(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  return static_cast<std::size_t>(k);
}

int PairIndex::Find(std::uint64_t key, const std::vector<TriggerPair>& pairs) const {
  if (_slots.empty()) return -1;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = Hash(key) & mask; _slots[i] >= 0; i = (i + 1) & mask)
    if (pairs[static_cast<std::size_t>(_slots[i])].key == key) return _slots[i];
  return -1;
}

void PairIndex::Grow(const std::vector<TriggerPair>& pairs) {
  const std::size_t size = std::max<std::size_t>(64, _slots.size() * 2);
  _slots.assign(size, -1);
  _used = 0;
  const std::size_t mask = size - 1;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    std::size_t i = Hash(pairs[k].key) & mask;
    while (_slots[i] >= 0) i = (i + 1) & mask;
    _slots[i] = static_cast<int>(k);
    ++_used;
  }
}

void PairIndex::Insert(std::uint64_t key, int index, const std::vector<TriggerPair>& pairs) {
  if ((_used + 1) * 2 > _slots.size()) {
    Grow(pairs);  // rebuilt from `pairs`, which already holds the new entry
    return;
  }
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (_slots[i] >= 0) i = (i + 1) & mask;
  _slots[i] = index;
  ++_used;
}

void PairIndex::Erase(std::uint64_t key, const std::vector<TriggerPair>& pairs) {
  if (_slots.empty()) return;
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (_slots[i] >= 0 && pairs[static_cast<std::size_t>(_slots[i])].key != key) i = (i + 1) & mask;
  if (_slots[i] < 0) return;
  _slots[i] = -1;
  --_used;
  // Shift later entries of the same probe run back so that lookups never stop at the hole.
  std::size_t j = i;
  for (;;) {
    j = (j + 1) & mask;
    if (_slots[j] < 0) break;
    const std::size_t home = Hash(pairs[static_cast<std::size_t>(_slots[j])].key) & mask;
    const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    if (between) continue;
    _slots[i] = _slots[j];
    _slots[j] = -1;
    i = j;
  }
}

void PairIndex::Replace(std::uint64_t key, int index, const std::vector<TriggerPair>& pairs) {
  if (_slots.empty()) return;
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = Hash(key) & mask; _slots[i] >= 0; i = (i + 1) & mask)
    if (pairs[static_cast<std::size_t>(_slots[i])].key == key) {
      _slots[i] = index;
      return;
    }
}

// ---- WorldImpl: set-up ----

WorldImpl::WorldImpl(Scene& s, PhysicsWorld& o) : scene(s), owner(o), world(b2Vec2(0.0f, -9.81f)) {
  PhysicsSettings::Current();  // loads the layer names and the matrix on first use
  world.SetContactListener(this);
  world.SetDestructionListener(this);
  world.SetContactFilter(this);
  b2BodyDef def;
  ground = world.CreateBody(&def);
  _gravity = FromB2(world.GetGravity());
  ApplySettings();
  _layerSubscription = scene.LayerChanged.Subscribe([this](SceneObject* obj) {
    for (const auto& comp : obj->Components())
      if (auto* c = dynamic_cast<Collider2D*>(comp.get())) RefreshFilter(*c);
  });
  if (Runtime* rt = Runtime::Current(); rt && rt->ActiveScene() == &scene) {
    _runtime = rt;
    _unloadSubscription = rt->SceneUnloading.Subscribe([this](Scene& sc) {
      if (&sc == &scene) _tearingDown = true;
    });
  }
}

WorldImpl::~WorldImpl() {
  scene.LayerChanged.Unsubscribe(_layerSubscription);
  if (_runtime && Runtime::Current() == _runtime) _runtime->SceneUnloading.Unsubscribe(_unloadSubscription);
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
  for (BodyRec* r : _recPool) delete r;
}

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

void WorldImpl::FreeRec(BodyRec* r) {
  const std::size_t i = static_cast<std::size_t>(r->listIndex);
  if (i + 1 != _bodies.size()) {
    _bodies[i] = _bodies.back();
    _bodies[i]->listIndex = static_cast<int>(i);
  }
  _bodies.pop_back();
  if (r->inMoveList) _moving.erase(std::remove(_moving.begin(), _moving.end(), r), _moving.end());
  _bodySlots[static_cast<std::size_t>(r->slot)] = nullptr;
  _freeBodySlots.push_back(r->slot);
  std::vector<Collider2D*> keep;
  keep.swap(r->colliders);
  keep.clear();
  *r = BodyRec();
  r->colliders.swap(keep);  // keeps its capacity for the next body
  _recPool.push_back(r);
}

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

bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const int la = a->GetFilterData().categoryBits, lb = b->GetFilterData().categoryBits;
  return (_matrix[static_cast<std::size_t>(la)] >> lb) & 1u;
}

void WorldImpl::ApplySettings() {
  PhysicsSettings& s = PhysicsSettings::Current();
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

void WorldImpl::RefreshFilter(Collider2D& c) {
  if (!c._rec) return;
  const b2Filter f = FilterOf(c);
  for (b2Fixture* fx : c._fixtures) fx->SetFilterData(f);
  if (c._rec->body->GetType() != b2_staticBody)
    c._rec->body->SetAwake(true);
  else
    WakeContacts(c._rec->body);
}

void WorldImpl::WakeContacts(b2Body* body) {
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
    if (e->other->GetType() == b2_dynamicBody) e->other->SetAwake(true);
}

// ---- bodies and colliders ----

Body2D* WorldImpl::NearestBody(const Collider2D& c) const {
  for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
    for (const auto& comp : t->GetObject()->Components())
      if (auto* b = dynamic_cast<Body2D*>(comp.get()); b && b->_rec && !b->IsDestroying()) return b;
  return nullptr;
}

void WorldImpl::CreateBody(Body2D& body) {
  if (body._rec) return;
  BodyRec* rec = AllocRec();
  rec->owner = &body;
  rec->ownerId = body.Id();
  rec->object = body.GetObject();
  rec->transform = &rec->object->GetTransform();

  b2BodyDef def;
  def.type = body.bodyType == BodyType2D::Dynamic     ? b2_dynamicBody
             : body.bodyType == BodyType2D::Kinematic ? b2_kinematicBody
                                                      : b2_staticBody;
  Vec3 p = rec->transform->Position();
  float angle = math::ZAngle(rec->transform->Rotation()) * kDeg2Rad;
  if (!math::IsFinite(p) || !math::IsFinite(angle)) {
    Log::Error("Body2D on \"" + rec->object->Name() +
               "\": its transform holds a non-finite pose; placed at 0");
    p = Vec3(0.0f);
    angle = 0.0f;
  }
  def.position.Set(p.x, p.y);
  def.angle = angle;
  def.linearVelocity = ToB2(body.velocity);
  def.angularVelocity = body.angularVelocity * kDeg2Rad;
  def.linearDamping = body.linearDamping;
  def.angularDamping = body.angularDamping;
  def.allowSleep = body.sleepMode != SleepMode2D::NeverSleep;
  def.awake = body.sleepMode != SleepMode2D::StartAsleep;
  def.fixedRotation = body.freezeRotation;
  def.bullet = false;
  def.enabled = body.simulated;
  def.gravityScale = body.gravityScale;
  def.userData.pointer = HandleOf(rec->slot);
  rec->body = world.CreateBody(&def);
  rec->lastPos = Vec2(p.x, p.y);
  rec->lastAngle = angle;
  rec->lastRot.Set(angle);
  body._rec = rec;

  // Colliders below that belonged to a body further up (or had a static body of their own) join.
  const std::size_t mark = _colliderScratch.size();
  const std::size_t fmark = _foundScratch.size();
  rec->object->GetComponentsInChildren<Collider2D>(_foundScratch, false);
  for (std::size_t i = fmark; i < _foundScratch.size(); ++i) {
    Collider2D* c = _foundScratch[i];
    if (c->_rec && NearestBody(*c) == &body) _colliderScratch.push_back({c, c->Id()});
  }
  _foundScratch.resize(fmark);
  for (std::size_t i = mark; i < _colliderScratch.size(); ++i) {
    auto [c, id] = _colliderScratch[i];
    if (!Resolve(id) || !c->_rec || !body._rec) continue;
    DetachCollider(*c);
    if (Resolve(id) && c->IsActiveAndEnabled() && !c->IsDestroying()) AttachCollider(*c);
  }
  _colliderScratch.resize(mark);
  ApplyMassData(*rec);
}

void WorldImpl::DestroyBody(Body2D& body) {
  BodyRec* rec = body._rec;
  if (!rec) return;
  body._rec = nullptr;  // NearestBody no longer finds it
  const std::size_t mark = _colliderScratch.size();
  for (Collider2D* c : rec->colliders) _colliderScratch.push_back({c, c->Id()});
  for (std::size_t i = mark; i < _colliderScratch.size(); ++i) {
    auto [c, id] = _colliderScratch[i];
    if (!Resolve(id) || c->_rec != rec) continue;
    DetachCollider(*c);
    // A collider that stays enabled falls back to the next body up, or a static body of its own.
    if (!_tearingDown && Resolve(id) && c->IsActiveAndEnabled() && !c->IsDestroying()) AttachCollider(*c);
  }
  _colliderScratch.resize(mark);
  world.DestroyBody(rec->body);  // its joints go too (SayGoodbye)
  FreeRec(rec);
}

void WorldImpl::AttachCollider(Collider2D& c) {
  if (c._rec) return;
  Body2D* body = NearestBody(c);
  BodyRec* rec;
  if (body) {
    rec = body->_rec;
  } else {
    rec = AllocRec();
    rec->ownerId = c.Id();
    rec->object = c.GetObject();
    rec->transform = &rec->object->GetTransform();
    Vec3 p = rec->transform->Position();
    float angle = math::ZAngle(rec->transform->Rotation()) * kDeg2Rad;
    if (!math::IsFinite(p) || !math::IsFinite(angle)) {
      Log::Error("Collider on \"" + rec->object->Name() +
                 "\": its transform holds a non-finite pose; placed at 0");
      p = Vec3(0.0f);
      angle = 0.0f;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.userData.pointer = HandleOf(rec->slot);
    rec->body = world.CreateBody(&def);
    rec->lastPos = Vec2(p.x, p.y);
    rec->lastAngle = angle;
    rec->lastRot.Set(angle);
    c._ownsRec = true;
  }
  c._rec = rec;
  rec->colliders.push_back(&c);
  if (c.GetObject() != rec->object) ++rec->childColliders;
  if (!_freeColliderSlots.empty()) {
    c._slot = _freeColliderSlots.back();
    _freeColliderSlots.pop_back();
    _colliderSlots[static_cast<std::size_t>(c._slot)] = &c;
  } else {
    c._slot = static_cast<int>(_colliderSlots.size());
    _colliderSlots.push_back(&c);
  }
  c._serial = ++_serial;
  const std::size_t mark = _immediate.size();
  BuildFixtures(c);
  ApplyMassData(*rec);
  if (rec->body->GetType() == b2_dynamicBody) rec->body->SetAwake(true);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::DetachCollider(Collider2D& c) {
  BodyRec* rec = c._rec;
  if (!rec) return;
  const std::size_t cmark = _cancelled.size();
  CancelPendingOf(c);
  const std::size_t mark = _immediate.size();
  for (b2Fixture* f : c._fixtures) rec->body->DestroyFixture(f);
  c._fixtures.clear();
  rec->colliders.erase(std::remove(rec->colliders.begin(), rec->colliders.end(), &c), rec->colliders.end());
  if (c.GetObject() != rec->object) --rec->childColliders;
  if (c._ownsRec) {
    world.DestroyBody(rec->body);
    FreeRec(rec);
    c._ownsRec = false;
  } else {
    ApplyMassData(*rec);
    if (rec->body->GetType() == b2_dynamicBody) rec->body->SetAwake(true);
  }
  c._rec = nullptr;
  _colliderSlots[static_cast<std::size_t>(c._slot)] = nullptr;
  _freeColliderSlots.push_back(c._slot);
  c._slot = -1;
  if (c._inDirtyList) {
    _dirty.erase(std::remove(_dirty.begin(), _dirty.end(), &c), _dirty.end());
    c._inDirtyList = false;
  }
  DeliverImmediate(mark, cmark);
  _cancelled.resize(std::min(_cancelled.size(), cmark));
}

void WorldImpl::ReattachCollider(Collider2D& c) {
  if (!c._rec) return;
  const ObjectId id = c.Id();
  DetachCollider(c);
  if (Resolve(id) && c.IsActiveAndEnabled() && !c.IsDestroying()) AttachCollider(c);
}

void WorldImpl::MarkShapeDirty(Collider2D& c) {
  c._shapeDirty = true;
  if (c._inDirtyList || !c._rec) return;
  c._inDirtyList = true;
  _dirty.push_back(&c);
}

ColliderPlacement WorldImpl::PlacementOf(const Collider2D& c, const BodyRec& rec) const {
  ColliderPlacement p;
  const Transform& t = c.GetTransform();
  const Vec3 s = t.LossyScale();
  p.scale = Vec2(s.x, s.y);
  if (c.GetObject() == rec.object) return p;
  const Vec3 wp = t.Position();
  const float wa = math::ZAngle(t.Rotation()) * kDeg2Rad;
  const Vec2 d = Vec2(wp.x, wp.y) - rec.lastPos;
  const float cs = std::cos(-rec.lastAngle), sn = std::sin(-rec.lastAngle);
  p.position = Vec2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
  p.angle = std::remainder(wa - rec.lastAngle, kTwoPi);
  return p;
}

void WorldImpl::ComputeMass(Collider2D& c) {
  c._area = c._cx = c._cy = c._iOrigin = 0.0;
  if (c.isTrigger || c.density <= 0.0f) return;
  double area = 0.0, cx = 0.0, cy = 0.0, io = 0.0;
  for (const ShapeDesc& s : _shapes) {
    if (s.kind == ShapeDesc::Circle) {
      const double r = s.radius, a = kPi * r * r;
      const double px = s.v[0].x, py = s.v[0].y;
      area += a;
      cx += a * px;
      cy += a * py;
      io += a * (0.5 * r * r + px * px + py * py);
    } else if (s.kind == ShapeDesc::Polygon) {
      // Triangles fanned from the first corner, in double: slivers far from the origin lose their
      // inertia to rounding in float.
      const double sx = s.v[0].x, sy = s.v[0].y;
      double pa = 0.0, pcx = 0.0, pcy = 0.0, pi = 0.0;
      for (int i = 1; i + 1 < s.count; ++i) {
        const double e1x = s.v[i].x - sx, e1y = s.v[i].y - sy;
        const double e2x = s.v[i + 1].x - sx, e2y = s.v[i + 1].y - sy;
        const double d = e1x * e2y - e1y * e2x;
        const double ta = 0.5 * d;
        pa += ta;
        pcx += ta * (e1x + e2x) / 3.0;
        pcy += ta * (e1y + e2y) / 3.0;
        const double ix = e1x * e1x + e2x * e1x + e2x * e2x;
        const double iy = e1y * e1y + e2y * e1y + e2y * e2y;
        pi += (0.25 / 3.0 * d) * (ix + iy);
      }
      if (pa <= 0.0) continue;
      const double lcx = pcx / pa, lcy = pcy / pa;  // centroid relative to the first corner
      const double gx = lcx + sx, gy = lcy + sy;
      area += pa;
      cx += pa * gx;
      cy += pa * gy;
      io += pi - pa * (lcx * lcx + lcy * lcy) + pa * (gx * gx + gy * gy);
    }
  }
  const double rho = c.density;
  c._area = area * rho;
  c._cx = cx * rho;
  c._cy = cy * rho;
  c._iOrigin = io * rho;
}

void WorldImpl::ApplyMassData(BodyRec& rec) {
  rec.extent = 0.0f;
  for (const Collider2D* c : rec.colliders) rec.extent = std::max(rec.extent, c->_extent);
  if (!rec.owner || rec.body->GetType() != b2_dynamicBody) return;
  double m = 0.0, cx = 0.0, cy = 0.0, io = 0.0;
  for (const Collider2D* c : rec.colliders) {
    m += c->_area;
    cx += c->_cx;
    cy += c->_cy;
    io += c->_iOrigin;
  }
  const Body2D& body = *rec.owner;
  double mass, icom = 0.0, ccx = 0.0, ccy = 0.0;
  if (m > 0.0) {
    ccx = cx / m;
    ccy = cy / m;
    icom = io - m * (ccx * ccx + ccy * ccy);
  }
  if (body.useAutoMass) {
    mass = m > 0.0 ? m : 1.0;
  } else {
    mass = body.mass;
    if (m > 0.0) icom *= mass / m;
  }
  b2MassData md;
  md.mass = static_cast<float>(mass);
  md.center.Set(static_cast<float>(ccx), static_cast<float>(ccy));
  float ic = static_cast<float>(std::max(icom, 0.0));
  md.I = ic + md.mass * b2Dot(md.center, md.center);
  // Box2D takes the centre term off again in float and aborts when nothing is left: a sliver far
  // from the body's origin. Give such a body a little more inertia, or none (no rotation).
  if (ic > 0.0f) {
    for (int k = 0; k < 16 && md.I - md.mass * b2Dot(md.center, md.center) <= 0.0f; ++k) {
      ic = std::max(ic * 4.0f, md.mass * b2Dot(md.center, md.center) * 1e-6f + 1e-12f);
      md.I = ic + md.mass * b2Dot(md.center, md.center);
    }
    if (md.I - md.mass * b2Dot(md.center, md.center) <= 0.0f) md.I = 0.0f;
  }
  rec.body->SetMassData(&md);
}

bool WorldImpl::BuildFixtures(Collider2D& c) {
  bool shrank = false;
  BodyRec& rec = *c._rec;
  const ColliderPlacement placement = PlacementOf(c, rec);
  _shapes.clear();
  c.BuildShapes(placement, _shapes);
  c._built = placement;
  c._shapeDirty = false;
  ComputeMass(c);
  c._extent = 0.0f;
  for (const ShapeDesc& sd : _shapes) {
    const int n = sd.kind == ShapeDesc::Circle ? 1 : sd.count;
    for (int k = 0; k < n; ++k) c._extent = std::max(c._extent, glm::length(sd.v[k]) + sd.radius);
  }

  b2Body* body = rec.body;
  const b2Filter filter = FilterOf(c);
  auto& fixtures = c._fixtures;
  // Shapes are changed in place where the kind allows, so that contacts carry on without exit
  // and enter events (a ball shrinking in a compressor, a border growing while drawn).
  std::size_t i = 0;
  for (; i < _shapes.size(); ++i) {
    const ShapeDesc& s = _shapes[i];
    b2Fixture* f = i < fixtures.size() ? fixtures[i] : nullptr;
    const b2Shape::Type want = s.kind == ShapeDesc::Circle    ? b2Shape::e_circle
                               : s.kind == ShapeDesc::Polygon ? b2Shape::e_polygon
                                                              : b2Shape::e_edge;
    if (f && f->GetType() != want) {
      body->DestroyFixture(f);
      f = nullptr;
    }
    if (f) {
      b2Shape* shape = f->GetShape();
      b2Transform id;
      id.SetIdentity();
      b2AABB before;
      shape->ComputeAABB(&before, id, 0);
      if (s.kind == ShapeDesc::Circle) {
        auto* cs = static_cast<b2CircleShape*>(shape);
        cs->m_p = ToB2(s.v[0]);
        cs->m_radius = s.radius;
      } else if (s.kind == ShapeDesc::Polygon) {
        auto* ps = static_cast<b2PolygonShape*>(shape);
        b2Vec2 v[b2_maxPolygonVertices];
        for (int k = 0; k < s.count; ++k) v[k] = ToB2(s.v[k]);
        ps->Set(v, s.count);
        ps->m_radius = b2_polygonRadius + s.radius;
      } else {
        auto* es = static_cast<b2EdgeShape*>(shape);
        es->SetTwoSided(ToB2(s.v[0]), ToB2(s.v[1]));
        es->m_radius = b2_polygonRadius + s.radius;
      }
      f->SetFriction(c.friction);
      f->SetRestitution(c.bounciness);
      b2AABB after;
      shape->ComputeAABB(&after, id, 0);
      const b2Vec2 e0 = before.GetExtents(), e1 = after.GetExtents();
      shrank = shrank || e1.x < 0.9f * e0.x || e1.y < 0.9f * e0.y;
      continue;
    }
    b2CircleShape circle;
    b2PolygonShape poly;
    b2EdgeShape edge;
    b2FixtureDef def;
    if (s.kind == ShapeDesc::Circle) {
      circle.m_p = ToB2(s.v[0]);
      circle.m_radius = s.radius;
      def.shape = &circle;
    } else if (s.kind == ShapeDesc::Polygon) {
      b2Vec2 v[b2_maxPolygonVertices];
      for (int k = 0; k < s.count; ++k) v[k] = ToB2(s.v[k]);
      poly.Set(v, s.count);
      poly.m_radius = b2_polygonRadius + s.radius;
      def.shape = &poly;
    } else {
      edge.SetTwoSided(ToB2(s.v[0]), ToB2(s.v[1]));
      edge.m_radius = b2_polygonRadius + s.radius;
      def.shape = &edge;
    }
    def.friction = c.friction;
    def.restitution = c.bounciness;
    def.density = 0.0f;  // mass is ours (ApplyMassData), so Box2D's own never aborts on a sliver
    def.isSensor = c.isTrigger;
    def.filter = filter;
    def.userData.pointer = HandleOf(c._slot);
    f = body->CreateFixture(&def);
    if (i < fixtures.size())
      fixtures[i] = f;
    else
      fixtures.push_back(f);
  }
  for (std::size_t k = i; k < fixtures.size(); ++k) body->DestroyFixture(fixtures[k]);
  fixtures.resize(i);
  return shrank;
}

void WorldImpl::Refit(b2Body* b, b2Vec2 position, float angle) {
  // Box2D keeps a broad-phase box that still holds a shape that shrank, up to several times its
  // size: a ball made smaller in place would go on paying for the neighbours of its old size.
  // Moving the body out of every box and back makes Box2D fit new ones. (Only for shrinking: each
  // refit also reshuffles Box2D's tree of boxes.)
  b->SetTransform(position + b2Vec2(1e5f, 1e5f), angle);
  b->SetTransform(position, angle);
}

void WorldImpl::FlushDirtyShapes() {
  if (_dirty.empty()) return;
  for (std::size_t i = 0; i < _dirty.size(); ++i) {
    Collider2D* c = _dirty[i];
    c->_inDirtyList = false;
    if (!c->_rec || !c->_shapeDirty) continue;
    const bool shrank = BuildFixtures(*c);
    b2Body* b = c->_rec->body;
    ApplyMassData(*c->_rec);
    if (shrank)
      Refit(b, b->GetPosition(), b->GetAngle());
    else
      b->SetTransform(b->GetPosition(), b->GetAngle());  // new boxes for shapes that grew
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
    WakeContacts(b);
  }
  _dirty.clear();
}

void WorldImpl::SetBodyType(Body2D& body, BodyType2D type) {
  BodyRec* rec = body._rec;
  if (!rec) return;
  const b2BodyType t = type == BodyType2D::Dynamic     ? b2_dynamicBody
                       : type == BodyType2D::Kinematic ? b2_kinematicBody
                                                       : b2_staticBody;
  if (rec->body->GetType() == t) return;
  const std::size_t mark = _immediate.size();
  rec->body->SetType(t);  // ends its contacts; they start again at the next step
  ApplyMassData(*rec);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::SetSimulated(Body2D& body, bool on) {
  BodyRec* rec = body._rec;
  if (!rec || rec->body->IsEnabled() == on) return;
  const std::size_t mark = _immediate.size();
  rec->body->SetEnabled(on);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::RequestMove(BodyRec& rec) {
  if (rec.inMoveList) return;
  rec.inMoveList = true;
  _moving.push_back(&rec);
}

// ---- stepping ----

bool WorldImpl::Simulate(float dt) {
  if (!(dt > 0.0f) || !(dt <= 1.0f)) {
    Log::Error("Physics2D.Simulate: the step must be more than 0 and at most 1 second, got " +
               std::to_string(dt));
    return false;
  }
  if (_callbackDepth > 0 || _inStep) {
    Log::Error("Physics2D.Simulate: called from inside a contact callback; ignored");
    return false;
  }
  ++_stamp;
  ApplySettings();
  const std::size_t mark = _immediate.size();
  FlushDirtyShapes();
  float maxTravel = 0.0f;
  PushTransforms(dt, maxTravel);
  for (std::size_t i = 0; i < _joints.size(); ++i) SyncJoint(*_joints[i]);
  DeliverImmediate(mark, _cancelled.size());
  ApplyMoves(dt);
  for (BodyRec* r : _moving) maxTravel = std::max(maxTravel, glm::length(r->moveVelocity) * dt);

  const PhysicsSettings& s = PhysicsSettings::Current();
  const bool continuous = s.continuous == ContinuousMode::Always ||
                          (s.continuous == ContinuousMode::Adaptive && maxTravel > s.continuousThreshold);
  if (s.continuous == ContinuousMode::Guarded && maxTravel > s.continuousThreshold)
    Guard(dt, s.continuousThreshold);
  world.SetContinuousPhysics(continuous);
  stats.continuous = continuous;
  _stays.clear();
  _inStep = true;
  _collectStays = true;
  _sparingSweeps = continuous && s.continuous == ContinuousMode::Adaptive;
  _sweepThreshold = s.continuousThreshold;
  _stepDt = dt;
  world.Step(dt, s.velocityIterations, s.positionIterations);
  _collectStays = false;
  _inStep = false;
  // Box2D enables every contact again when it next updates it; contacts of bodies that fell
  // asleep in this step would wait for that, so they are enabled here.
  for (b2Contact* c : _unswept) c->SetEnabled(true);
  _unswept.clear();
  if (s.continuous == ContinuousMode::Guarded) CatchPassedWalls(s.continuousThreshold);
  for (const Held& h : _held) {
    // As after MovePosition: the body keeps its own velocity and what the step added to it.
    const b2Vec2 v = h.body->GetLinearVelocity();
    h.body->SetLinearVelocity(ToB2(h.saved + (FromB2(v) - h.used)));
  }
  _held.clear();
  RestoreMoves();
  ++stats.steps;

  WriteBack();
  CollectTriggerStays();
  stats.events = 0;
  for (const PendingEvent& e : _queue) stats.events += e.cancelled ? 0 : 1;
  stats.stays = static_cast<int>(_stays.size());
  stats.bodies = static_cast<int>(_bodies.size());
  stats.contacts = world.GetContactCount();
  DeliverQueue();
  DeliverStays();
  return true;
}

void WorldImpl::SyncTransforms() {
  if (_inStep) return;
  const std::size_t mark = _immediate.size();
  FlushDirtyShapes();
  float unused = 0.0f;
  PushTransforms(0.0f, unused);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::PrepareForQuery() {
  if (_dirty.empty() || _inStep) return;
  const std::size_t mark = _immediate.size();
  FlushDirtyShapes();
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::PushTransforms(float dt, float& maxTravel) {
  const float g = glm::length(_gravity);
  stats.pushed = 0;
  stats.caught = 0;
  for (std::size_t bi = 0; bi < _bodies.size(); ++bi) {
    BodyRec* rec = _bodies[bi];
    b2Body* b = rec->body;
    Transform& t = *rec->transform;
    const bool changed = t.HasChanged();
    bool poseChanged = false, shapeChanged = false, shrank = false;
    if (changed) {
      t.ClearChanged();
      const Vec3 p = t.Position();
      float angle = math::ZAngle(t.Rotation()) * kDeg2Rad;
      if (math::IsFinite(p) && math::IsFinite(angle)) {
        angle = Unwrap(angle, rec->lastAngle);
        const b2Vec2 cur = b->GetPosition();
        if (cur.x != p.x || cur.y != p.y || b->GetAngle() != angle) {
          rec->lastPos = Vec2(p.x, p.y);
          rec->lastAngle = angle;
          rec->lastRot.Set(angle);
          poseChanged = true;
        }
      } else if (!rec->reportedBadPose) {
        rec->reportedBadPose = true;
        Log::Error("Physics: \"" + rec->object->Name() +
                   "\" was moved to a non-finite pose; its body stays where it was");
      }
    }
    for (std::size_t ci = 0; (changed || rec->childColliders > 0) && ci < rec->colliders.size(); ++ci) {
      Collider2D* c = rec->colliders[ci];
      bool moved = changed;
      if (c->GetObject() != rec->object) {
        Transform& ct = c->GetTransform();
        moved = ct.HasChanged();
        ct.ClearChanged();
      }
      if (!moved) continue;
      const ColliderPlacement pl = PlacementOf(*c, *rec);
      if (pl == c->_built) continue;
      shrank = BuildFixtures(*c) || shrank;
      shapeChanged = true;
    }
    if (shapeChanged) ApplyMassData(*rec);
    if (poseChanged || shapeChanged) {
      ++stats.pushed;
      if (shrank)
        Refit(b, ToB2(rec->lastPos), rec->lastAngle);
      else
        b->SetTransform(ToB2(rec->lastPos), rec->lastAngle);
      if (b->GetType() != b2_staticBody) b->SetAwake(true);
      WakeContacts(b);
    }
    if (b->GetType() != b2_staticBody && b->IsAwake() && b->IsEnabled()) {
      float speed = b->GetLinearVelocity().Length();
      if (b->GetType() == b2_dynamicBody) speed += g * std::fabs(b->GetGravityScale()) * dt;
      maxTravel = std::max(maxTravel, speed * dt);
    }
  }
}

void WorldImpl::ApplyMoves(float dt) {
  for (BodyRec* r : _moving) {
    b2Body* b = r->body;
    r->moved = false;
    if (!r->hasMoveTarget && !r->hasRotationTarget) continue;
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) {
      r->hasMoveTarget = r->hasRotationTarget = false;
      continue;
    }
    r->savedVelocity = FromB2(b->GetLinearVelocity());
    r->savedAngular = b->GetAngularVelocity();
    r->moveVelocity = r->savedVelocity;
    r->moveAngular = r->savedAngular;
    if (r->hasMoveTarget) r->moveVelocity = (r->moveTarget - FromB2(b->GetPosition())) / dt;
    if (r->hasRotationTarget)
      r->moveAngular = (Unwrap(r->rotationTarget, b->GetAngle()) - b->GetAngle()) / dt;
    b->SetLinearVelocity(ToB2(r->moveVelocity));
    b->SetAngularVelocity(r->moveAngular);
    b->SetAwake(true);
    r->moved = true;
    r->hasMoveTarget = r->hasRotationTarget = false;
  }
}

namespace {

// The nearest wall along a ray that a body's shapes collide with: static or kinematic, solid,
// and on a layer the body's layer collides with.
struct WallRay final : b2RayCastCallback {
  const std::uint32_t* matrix = nullptr;
  int layer = 0;
  float fraction = 2.0f;
  b2Vec2 normal{0.0f, 0.0f};
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& n, float t) override {
    if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody) return -1.0f;
    if (!((matrix[static_cast<std::size_t>(layer)] >> f->GetFilterData().categoryBits) & 1u)) return -1.0f;
    if (t < fraction) {
      fraction = t;
      normal = n;
    }
    return t;
  }
};

}  // namespace

void WorldImpl::Guard(float dt, float threshold) {
  const b2Vec2 g = world.GetGravity();
  for (BodyRec* rec : _bodies) {
    b2Body* b = rec->body;
    if (b->GetType() != b2_dynamicBody || !b->IsAwake() || !b->IsEnabled() || b->IsBullet()) continue;
    if (rec->inMoveList || rec->extent <= 0.0f || rec->extent > 1.0f || !b->GetFixtureList()) continue;
    // Where the step will carry the centre: Box2D adds gravity to the velocity before moving.
    const b2Vec2 v0 = b->GetLinearVelocity();
    const b2Vec2 v = v0 + dt * b->GetGravityScale() * g;
    const float travel = v.Length() * dt;
    if (travel <= threshold) continue;
    const float radius = rec->extent;
    const b2Vec2 dir = (1.0f / v.Length()) * v;
    const b2Vec2 from = b->GetWorldCenter();
    WallRay ray;
    ray.matrix = _matrix;
    ray.layer = b->GetFixtureList()->GetFilterData().categoryBits;
    b2RayCastInput in;
    in.p1 = from;
    in.p2 = from + (travel + radius) * dir;
    in.maxFraction = 1.0f;
    if (travel <= 1.5f * rec->lastTravel + threshold) {
      // Box2D grows a moving body's broad-phase box ahead of it by several steps of its motion,
      // so every wall it can reach in this step already has a contact with it.
      for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
        b2Fixture* f =
            e->contact->GetFixtureA()->GetBody() == b ? e->contact->GetFixtureB() : e->contact->GetFixtureA();
        b2RayCastOutput out;
        if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody || !f->RayCast(&out, in, 0)) continue;
        if (out.fraction < ray.fraction) {
          ray.fraction = out.fraction;
          ray.normal = out.normal;
        }
      }
    } else {
      // Much faster than in the last step (an impulse, a teleport): look through the world.
      world.RayCast(&ray, in.p1, in.p2);
    }
    if (ray.fraction > 1.0f) continue;
    const float cosn = -b2Dot(dir, ray.normal);
    if (cosn <= 0.0f) continue;
    const float d = ray.fraction * (travel + radius);
    const float gap = d * cosn - radius;   // between the body's surface and the wall, across it
    if (gap < b2_polygonRadius) continue;  // already touching: the solver holds it this step
    const float depth = travel * cosn - gap;
    if (depth <= 0.5f * radius) continue;  // a shallow dip the solver pushes back out of
    // Stop the centre where the surface just meets the wall; the impact is solved next step, at
    // the full speed the body keeps.
    const float allowed = std::max(0.0f, (gap - 0.5f * b2_polygonRadius) / cosn);
    const b2Vec2 used = (allowed / dt) * dir - dt * b->GetGravityScale() * g;
    _held.push_back({b, FromB2(v0), FromB2(used)});
    b->SetLinearVelocity(used);
  }
}

void WorldImpl::CatchPassedWalls(float threshold) {
  // A body can still be sent fast at a wall inside the step (a ball knocked by another). If its
  // centre went into a wall on the way, it is put back on the near side, its motion into the wall
  // taken out: the sweep Box2D would have made, done only for the few that need it.
  for (BodyRec* rec : _bodies) {
    b2Body* b = rec->body;
    if (b->GetType() != b2_dynamicBody || !b->IsAwake() || !b->IsEnabled() || b->IsBullet()) continue;
    if (rec->extent <= 0.0f || rec->extent > 1.0f || !b->GetFixtureList()) continue;
    const b2Vec2 from = ToB2(rec->lastPos), to = b->GetPosition();
    if (b2DistanceSquared(from, to) <= threshold * threshold) continue;
    // Box2D has just grown the body's broad-phase box over the whole way it went, so every wall
    // on that way has a contact with it.
    b2RayCastInput in;
    in.p1 = from;
    in.p2 = to;
    in.maxFraction = 1.0f;
    WallRay ray;
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
      b2Fixture* f =
          e->contact->GetFixtureA()->GetBody() == b ? e->contact->GetFixtureB() : e->contact->GetFixtureA();
      b2RayCastOutput out;
      if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody || !f->RayCast(&out, in, 0)) continue;
      if (out.fraction < ray.fraction) {
        ray.fraction = out.fraction;
        ray.normal = out.normal;
      }
    }
    if (ray.fraction > 1.0f) continue;
    const b2Vec2 hit = from + ray.fraction * (to - from);
    b->SetTransform(hit + (rec->extent + 0.5f * b2_polygonRadius) * ray.normal, b->GetAngle());
    const b2Vec2 v = b->GetLinearVelocity();
    const float into = b2Dot(v, ray.normal);
    if (into < 0.0f) b->SetLinearVelocity(v - into * ray.normal);
    ++stats.caught;
  }
}

void WorldImpl::RestoreMoves() {
  for (BodyRec* r : _moving) {
    r->inMoveList = false;
    if (!r->moved) continue;
    r->moved = false;
    // The body's own velocity carries on, with whatever the step added to it (gravity, contacts).
    b2Body* b = r->body;
    const Vec2 v = r->savedVelocity + (FromB2(b->GetLinearVelocity()) - r->moveVelocity);
    const float w = r->savedAngular + (b->GetAngularVelocity() - r->moveAngular);
    b->SetLinearVelocity(ToB2(v));
    b->SetAngularVelocity(w);
  }
  _moving.clear();
}

void WorldImpl::WriteBack() {
  int awake = 0;
  for (std::size_t bi = 0; bi < _bodies.size(); ++bi) {
    BodyRec* rec = _bodies[bi];
    b2Body* b = rec->body;
    if (b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
    ++awake;
    const b2Vec2 p = b->GetPosition();
    const float a = b->GetAngle();
    if (p.x != rec->lastPos.x || p.y != rec->lastPos.y || a != rec->lastAngle) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(a)) {
        // Something Box2D was given went bad; put the body back before it spreads.
        b->SetTransform(ToB2(rec->lastPos), rec->lastAngle);
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->SetAngularVelocity(0.0f);
        if (!rec->reportedBadPose) {
          rec->reportedBadPose = true;
          Log::Error("Physics: the body of \"" + rec->object->Name() + "\" reached a non-finite pose; reset");
        }
      } else {
        Transform& t = *rec->transform;
        const bool root = t.Parent() == nullptr;
        Quat q = root ? t.LocalRotation() : t.Rotation();
        const b2Rot& r = b->GetTransform().q;
        if (a != rec->lastAngle) {
          // The turn since the last write-back, about z, from the two rotations Box2D already
          // holds: cos and sin of the turn, then its half-angle quaternion.
          const b2Rot& r0 = rec->lastRot;
          const float cd = r.c * r0.c + r.s * r0.s;
          const float sd = r.s * r0.c - r.c * r0.s;
          const float w = std::sqrt(std::max(0.0f, 0.5f * (1.0f + cd)));
          const Quat turn = w > 1e-3f ? Quat(w, 0.0f, 0.0f, 0.5f * sd / w)
                                      : glm::angleAxis(a - rec->lastAngle, Vec3(0.0f, 0.0f, 1.0f));
          q = turn * q;
        }
        const float z = root ? t.LocalPosition().z : t.Position().z;
        t.SetPoseFromSystem(Vec3(p.x, p.y, z), q);
        rec->lastTravel = glm::length(Vec2(p.x, p.y) - rec->lastPos);
        rec->lastPos = Vec2(p.x, p.y);
        rec->lastAngle = a;
        rec->lastRot = r;
      }
    }
  }
  stats.awakeBodies = awake;
}

void WorldImpl::CollectTriggerStays() {
  for (const TriggerPair& p : _pairs) {
    Collider2D* T = ResolveAs<Collider2D>(p.trigger);
    Collider2D* O = ResolveAs<Collider2D>(p.representative);
    if (!T || !O || !T->_rec || !O->_rec) continue;
    const b2Body* bt = T->_rec->body;
    const b2Body* bo = O->_rec->body;
    const bool activeT = bt->GetType() != b2_staticBody && bt->IsAwake();
    const bool activeO = bo->GetType() != b2_staticBody && bo->IsAwake();
    if (!activeT && !activeO) continue;
    if (!((ListenMask(*T) | ListenMask(*O)) & 8u)) continue;
    PendingEvent& e = _stays.emplace_back();
    e = PendingEvent();
    e.kind = PendingEvent::TriggerStay;
    SideOf(*T, e.a);
    SideOf(*O, e.b);
    e.otherBodyKey = p.otherBody;
    e.relativeVelocity = FromB2(bo->GetLinearVelocity() - bt->GetLinearVelocity());
  }
}

// ---- contact recording (inside the step, or while shapes are removed) ----

void WorldImpl::SideOf(const Collider2D& c, EventSide& side) const {
  side.collider = c.Id();
  const BodyRec* r = c._rec;
  side.body = r && r->owner ? r->owner->Id() : ObjectId{};
  side.bodyObject = r && r->object != c.GetObject() ? r->object->Id() : ObjectId{};
}

void WorldImpl::FillContact(b2Contact* c, PendingEvent& e) const {
  const b2Body* ba = c->GetFixtureA()->GetBody();
  const b2Body* bb = c->GetFixtureB()->GetBody();
  e.relativeVelocity = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
  const b2Manifold* m = c->GetManifold();
  e.pointCount = static_cast<std::uint8_t>(std::min(m->pointCount, 2));
  if (e.pointCount == 0) return;
  b2WorldManifold wm;
  c->GetWorldManifold(&wm);
  e.normal = FromB2(wm.normal);
  for (int i = 0; i < e.pointCount; ++i) {
    e.points[i] = FromB2(wm.points[i]);
    e.separations[i] = wm.separations[i];
    e.normalImpulses[i] = m->points[i].normalImpulse;
    e.tangentImpulses[i] = m->points[i].tangentImpulse;
  }
}

// Box2D calls PreSolve for every touching solid contact that has an awake body, first while it
// updates the contacts at the start of the step (with the contact's data at hand), and again for
// the few contacts that continuous collision revisits after the solver ran (PostSolve marks that
// point). The first round gives one stay per contact, in the world's contact order.
void WorldImpl::PreSolve(b2Contact* contact, const b2Manifold*) {
  if (!_collectStays) return;
  Collider2D* A = ColliderOf(contact->GetFixtureA());
  Collider2D* B = ColliderOf(contact->GetFixtureB());
  if (!A || !B || !((ListenMask(*A) | ListenMask(*B)) & 4u)) return;
  PendingEvent& e = _stays.emplace_back();
  e = PendingEvent();
  e.kind = PendingEvent::CollisionStay;
  SideOf(*A, e.a);
  SideOf(*B, e.b);
  FillContact(contact, e);
}

// After the solver, before continuous collision. Box2D sweeps every dynamic body against every
// wall it has a contact with, and a sweep that starts touching costs a sub-step of its own: a pile
// pressed against its walls, or balls rolling fast along a drawn line, pay that on every step.
// Such a contact has just been solved, so the body no longer moves into that wall; what it could
// still pass is a wall it has not reached, and those contacts are swept as before. A body that
// moves less than the threshold in the step cannot pass anything and is left out altogether.
void WorldImpl::PostSolve(b2Contact* c, const b2ContactImpulse*) {
  _collectStays = false;
  if (!_sparingSweeps) return;
  b2Body* a = c->GetFixtureA()->GetBody();
  b2Body* b = c->GetFixtureB()->GetBody();
  const bool dynA = a->GetType() == b2_dynamicBody, dynB = b->GetType() == b2_dynamicBody;
  if (dynA && dynB) {
    // Never swept (neither is a bullet), but Box2D still looks at each of them again for every
    // sweep it makes in the step; a disabled contact it passes over at once.
    if (!a->IsBullet() && !b->IsBullet()) {
      c->SetEnabled(false);
      _unswept.push_back(c);
    }
    return;
  }
  if (!dynA && !dynB) return;
  b2Body* body = dynA ? a : b;
  const b2Body* wall = dynA ? b : a;
  if (body->IsBullet()) return;
  if (wall->GetType() == b2_kinematicBody &&
      (wall->GetLinearVelocity().LengthSquared() > 0.0f || wall->GetAngularVelocity() != 0.0f))
    return;
  const BodyRec* rec = RecOf(body);
  const float extent = rec ? rec->extent : 0.0f;
  float travel =
      (body->GetLinearVelocity().Length() + std::fabs(body->GetAngularVelocity()) * extent) * _stepDt;
  if (travel >= _sweepThreshold && c->GetManifold()->pointCount > 0) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    const b2Vec2 towardsBody = dynA ? -wm.normal : wm.normal;
    float approach = 0.0f;
    for (int i = 0; i < c->GetManifold()->pointCount; ++i)
      approach = std::max(approach, -b2Dot(body->GetLinearVelocityFromWorldPoint(wm.points[i]), towardsBody));
    travel = approach * _stepDt;
  }
  if (travel >= _sweepThreshold) return;
  c->SetEnabled(false);
  _unswept.push_back(c);
}

void WorldImpl::Record(PendingEvent& e) {
  (_inStep ? _queue : _immediate).push_back(e);
}

// The solid-contact event that a contact beginning or ending records, with both sides filled in;
// false when there is none: a trigger overlap (counted per body instead), a collider already gone,
// or nobody on either side listening to collisions.
bool WorldImpl::StartContactEvent(b2Contact* contact, bool begins, PendingEvent& e) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  if (fa->IsSensor() || fb->IsSensor()) {
    b2Fixture* trigger = fa->IsSensor() ? fa : fb;
    b2Fixture* other = trigger == fa ? fb : fa;
    if (begins)
      TriggerBegin(trigger, other);
    else
      TriggerEnd(trigger, other);
    return false;
  }
  Collider2D* A = ColliderOf(fa);
  Collider2D* B = ColliderOf(fb);
  if (!A || !B) return false;
  if (_inStep && !((ListenMask(*A) | ListenMask(*B)) & 1u)) return false;
  e.kind = begins ? PendingEvent::CollisionEnter : PendingEvent::CollisionExit;
  SideOf(*A, e.a);
  SideOf(*B, e.b);
  return true;
}

void WorldImpl::BeginContact(b2Contact* contact) {
  PendingEvent e;
  if (!StartContactEvent(contact, true, e)) return;
  FillContact(contact, e);
  Record(e);
}

void WorldImpl::EndContact(b2Contact* contact) {
  PendingEvent e;
  if (!StartContactEvent(contact, false, e)) return;
  const b2Body* ba = contact->GetFixtureA()->GetBody();
  const b2Body* bb = contact->GetFixtureB()->GetBody();
  e.relativeVelocity = FromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
  Record(e);
}

void WorldImpl::TriggerBegin(b2Fixture* tf, b2Fixture* of) {
  Collider2D* T = ColliderOf(tf);
  Collider2D* O = ColliderOf(of);
  if (!T || !O || !O->_rec) return;
  const ObjectId bodyKey = O->_rec->ownerId;
  const std::uint64_t key = PairKey(T->Id(), bodyKey);
  const int idx = _pairIndex.Find(key, _pairs);
  if (idx >= 0) {
    ++_pairs[static_cast<std::size_t>(idx)].count;
    return;
  }
  TriggerPair p;
  p.trigger = T->Id();
  p.otherBody = bodyKey;
  p.representative = O->Id();
  p.count = 1;
  p.key = key;
  _pairs.push_back(p);
  _pairIndex.Insert(key, static_cast<int>(_pairs.size() - 1), _pairs);
  if (_inStep && !((ListenMask(*T) | ListenMask(*O)) & 2u)) return;
  PendingEvent e;
  e.kind = PendingEvent::TriggerEnter;
  SideOf(*T, e.a);
  SideOf(*O, e.b);
  e.otherBodyKey = bodyKey;
  e.relativeVelocity = FromB2(of->GetBody()->GetLinearVelocity() - tf->GetBody()->GetLinearVelocity());
  Record(e);
}

void WorldImpl::TriggerEnd(b2Fixture* tf, b2Fixture* of) {
  Collider2D* T = ColliderOf(tf);
  Collider2D* O = ColliderOf(of);
  if (!T || !O || !O->_rec) return;
  const ObjectId bodyKey = O->_rec->ownerId;
  const std::uint64_t key = PairKey(T->Id(), bodyKey);
  const int idx = _pairIndex.Find(key, _pairs);
  if (idx < 0) return;
  TriggerPair& p = _pairs[static_cast<std::size_t>(idx)];
  if (--p.count > 0) {
    if (p.representative == O->Id())
      for (Collider2D* c : O->_rec->colliders)
        if (c != O) {
          p.representative = c->Id();
          break;
        }
    return;
  }
  _pairIndex.Erase(key, _pairs);
  const std::size_t last = _pairs.size() - 1;
  if (static_cast<std::size_t>(idx) != last) {
    _pairs[static_cast<std::size_t>(idx)] = _pairs[last];
    _pairIndex.Replace(_pairs[static_cast<std::size_t>(idx)].key, idx, _pairs);
  }
  _pairs.pop_back();
  if (_inStep && !((ListenMask(*T) | ListenMask(*O)) & 2u)) return;
  PendingEvent e;
  e.kind = PendingEvent::TriggerExit;
  SideOf(*T, e.a);
  SideOf(*O, e.b);
  e.otherBodyKey = bodyKey;
  e.relativeVelocity = FromB2(of->GetBody()->GetLinearVelocity() - tf->GetBody()->GetLinearVelocity());
  Record(e);
}

void WorldImpl::SayGoodbye(b2Joint* joint) {
  const int slot = SlotOfHandle(joint->GetUserData().pointer);
  if (slot < 0 || slot >= static_cast<int>(_jointSlots.size())) return;
  if (Joint2D* j = _jointSlots[static_cast<std::size_t>(slot)]) {
    j->_joint = nullptr;
    j->_dirty = true;
  }
}

// ---- delivery ----

std::uint8_t WorldImpl::ScanListeners(const SceneObject* obj) {
  std::uint8_t m = 0;
  for (const auto& comp : obj->Components()) {
    const Component* k = comp.get();
    if (!k->Enabled() || k->IsDestroying()) continue;
    const std::uint32_t f = k->Type().callbacks;
    if (f & kCallbackCollision) m |= 1u;
    if (f & kCallbackTrigger) m |= 2u;
    if (f & kCallbackCollisionStay) m |= 4u;
    if (f & kCallbackTriggerStay) m |= 8u;
  }
  return m;
}

std::uint8_t WorldImpl::ListenMask(Collider2D& c) {
  if (c._listenStamp == _stamp) return c._listenMask;
  std::uint8_t m = ScanListeners(c.GetObject());
  if (c._rec && c._rec->object != c.GetObject()) m |= ScanListeners(c._rec->object);
  c._listenStamp = _stamp;
  c._listenMask = m;
  return m;
}

void WorldImpl::CollectRecipients(const Collider2D& c, const EventSide& side, std::uint32_t flag) {
  auto add = [&](const SceneObject* o) {
    // An object being destroyed hears nothing more, even from components not yet switched off.
    if (o->IsDestroying()) return;
    for (const auto& comp : o->Components()) {
      Component* k = comp.get();
      if ((k->Type().callbacks & flag) && k->IsActiveAndEnabled() && !k->IsDestroying())
        _recipients.push_back({k, k->Id()});
    }
  };
  add(c.GetObject());
  if (side.bodyObject.IsSet())
    if (auto* o = ResolveAs<SceneObject>(side.bodyObject)) add(o);
}

void WorldImpl::Deliver(const PendingEvent& e) {
  if (_tearingDown) return;
  const bool trigger = e.IsTrigger();
  const bool stay = e.kind == PendingEvent::CollisionStay || e.kind == PendingEvent::TriggerStay;
  const std::uint32_t flag = stay ? (trigger ? kCallbackTriggerStay : kCallbackCollisionStay)
                                  : (trigger ? kCallbackTrigger : kCallbackCollision);
  for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
    const bool sideA = sideIndex == 0;
    const EventSide& own = sideA ? e.a : e.b;
    const EventSide& oth = sideA ? e.b : e.a;
    Collider2D* ownC = ResolveAs<Collider2D>(own.collider);
    Collider2D* othC = ResolveAs<Collider2D>(oth.collider);
    if (!ownC || !othC) return;
    const std::size_t mark = _recipients.size();
    CollectRecipients(*ownC, own, flag);
    const std::size_t end = _recipients.size();
    if (end == mark) continue;
    Collision2D col;
    if (!trigger) {
      col.collider = othC;
      col.body = ResolveAs<Body2D>(oth.body);
      col.ownCollider = ownC;
      col.ownBody = ResolveAs<Body2D>(own.body);
      col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
      col.contactCount = e.pointCount;
      const Vec2 n = sideA ? -e.normal : e.normal;  // from the other collider towards ours
      for (int i = 0; i < e.pointCount; ++i) {
        ContactPoint2D& cp = col.contacts[i];
        cp.point = e.points[i];
        cp.normal = n;
        cp.separation = e.separations[i];
        cp.normalImpulse = e.normalImpulses[i];
        cp.tangentImpulse = e.tangentImpulses[i];
        cp.relativeVelocity = col.relativeVelocity;
        cp.collider = col.collider;
        cp.body = col.body;
        cp.ownCollider = col.ownCollider;
        cp.ownBody = col.ownBody;
      }
    }
    ++_callbackDepth;
    _frames.push_back({&e, sideIndex, mark, end});
    const std::size_t frame = _frames.size() - 1;
    for (std::size_t i = mark; i < end; ++i) {
      const Recipient r = _recipients[i];
      _frames[frame].called = i + 1;
      if (!IsAlive(own.collider) || !IsAlive(oth.collider)) break;
      if (!Resolve(r.id) || !r.component->IsActiveAndEnabled() || r.component->IsDestroying() ||
          r.component->GetObject()->IsDestroying())
        continue;
      if (e.IsExit() && NeverEntered(e, sideIndex, r.id)) continue;
      if (trigger) {
        if (e.kind == PendingEvent::TriggerEnter)
          r.component->OnTriggerEnter2D(othC);
        else if (e.kind == PendingEvent::TriggerExit)
          r.component->OnTriggerExit2D(othC);
        else
          r.component->OnTriggerStay2D(othC);
      } else {
        // A body destroyed by an earlier recipient must not be handed on.
        if (col.body && !IsAlive(oth.body)) col.body = nullptr;
        if (col.ownBody && !IsAlive(own.body)) col.ownBody = nullptr;
        for (int k = 0; k < col.contactCount; ++k) {
          col.contacts[k].body = col.body;
          col.contacts[k].ownBody = col.ownBody;
        }
        if (e.kind == PendingEvent::CollisionEnter)
          r.component->OnCollisionEnter2D(col);
        else if (e.kind == PendingEvent::CollisionExit)
          r.component->OnCollisionExit2D(col);
        else
          r.component->OnCollisionStay2D(col);
      }
    }
    _frames.pop_back();
    --_callbackDepth;
    _recipients.resize(mark);
  }
}

bool WorldImpl::NeverEntered(const PendingEvent& exit, int side, ObjectId recipient) const {
  // An exit can overtake its own enter: a recipient of the enter destroys one of the two
  // colliders at once, and the exit is delivered while the enter is still being handed out. Those
  // who have not had the enter yet do not get the exit either.
  for (const DeliveryFrame& f : _frames) {
    if (!f.event->IsEnter() || !f.event->SamePair(exit)) continue;
    if (side > f.side) return true;
    if (side < f.side) continue;
    for (std::size_t j = f.called; j < f.end && j < _recipients.size(); ++j)
      if (_recipients[j].id == recipient) return true;
  }
  return false;
}

void WorldImpl::DeliverQueue() {
  _queuePhase = true;
  for (_deliverIndex = 0; _deliverIndex < _queue.size(); ++_deliverIndex) {
    const PendingEvent e = _queue[_deliverIndex];
    if (!e.cancelled) Deliver(e);
  }
  _queue.clear();
  _queuePhase = false;
}

void WorldImpl::DeliverStays() {
  _stayPhase = true;
  for (_stayIndex = 0; _stayIndex < _stays.size(); ++_stayIndex) {
    const PendingEvent e = _stays[_stayIndex];
    if (!e.cancelled) Deliver(e);
  }
  _stays.clear();
  _stayPhase = false;
}

bool WorldImpl::WasCancelled(const PendingEvent& e, std::size_t from) const {
  for (std::size_t i = from; i < _cancelled.size(); ++i)
    if (_cancelled[i].SamePair(e)) return true;
  return false;
}

void WorldImpl::CancelPendingOf(const Collider2D& c) {
  // Runs while the collider still exists, just before its shapes go. Events of it that are still
  // waiting for delivery would otherwise reach nobody or name a freed collider: an enter is
  // withdrawn (with the exit that would follow it), an exit is delivered now.
  const ObjectId id = c.Id();
  const std::size_t from = _cancelled.size();
  if (_queuePhase)
    for (std::size_t i = _deliverIndex + 1; i < _queue.size(); ++i) {
      PendingEvent& e = _queue[i];
      if (e.cancelled || (e.a.collider != id && e.b.collider != id)) continue;
      e.cancelled = true;
      if (e.IsEnter()) {
        _cancelled.push_back(e);
      } else if (e.IsExit() && !WasCancelled(e, from)) {
        const PendingEvent copy = e;
        Deliver(copy);
      }
    }
  if (_stayPhase || _queuePhase)
    for (std::size_t i = _stayPhase ? _stayIndex + 1 : 0; i < _stays.size(); ++i) {
      PendingEvent& e = _stays[i];
      if (e.a.collider == id || e.b.collider == id) e.cancelled = true;
    }
}

void WorldImpl::DeliverImmediate(std::size_t mark, std::size_t cancelledFrom) {
  for (std::size_t i = mark; i < _immediate.size(); ++i) {
    const PendingEvent e = _immediate[i];
    if (e.IsExit() && WasCancelled(e, cancelledFrom)) continue;
    Deliver(e);
  }
  _immediate.resize(mark);
}

// ---- contacts of one body ----

void WorldImpl::ContactsOf(b2Body* body, const Collider2D* only, std::span<ContactPoint2D> out,
                           int& n) const {
  for (b2ContactEdge* ce = body->GetContactList(); ce && n < static_cast<int>(out.size()); ce = ce->next) {
    b2Contact* c = ce->contact;
    if (!c->IsTouching() || !c->IsEnabled()) continue;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    if (fa->IsSensor() || fb->IsSensor()) continue;
    const bool ownIsA = fa->GetBody() == body;
    Collider2D* own = ColliderOf(ownIsA ? fa : fb);
    Collider2D* oth = ColliderOf(ownIsA ? fb : fa);
    if (!own || !oth || (only && own != only)) continue;
    const b2Manifold* m = c->GetManifold();
    if (m->pointCount == 0) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    const Vec2 normal = ownIsA ? -FromB2(wm.normal) : FromB2(wm.normal);
    const b2Body* ob = ce->other;
    for (int i = 0; i < m->pointCount && n < static_cast<int>(out.size()); ++i) {
      ContactPoint2D& cp = out[static_cast<std::size_t>(n++)];
      cp.point = FromB2(wm.points[i]);
      cp.normal = normal;
      cp.separation = wm.separations[i];
      cp.normalImpulse = m->points[i].normalImpulse;
      cp.tangentImpulse = m->points[i].tangentImpulse;
      cp.relativeVelocity = FromB2(ob->GetLinearVelocityFromWorldPoint(wm.points[i]) -
                                   body->GetLinearVelocityFromWorldPoint(wm.points[i]));
      cp.collider = oth;
      cp.body = oth->_rec ? oth->_rec->owner : nullptr;
      cp.ownCollider = own;
      cp.ownBody = own->_rec ? own->_rec->owner : nullptr;
    }
  }
}

int WorldImpl::TouchingOf(b2Body* body, const Collider2D* only, std::span<Collider2D*> out) const {
  int n = 0;
  for (b2ContactEdge* ce = body->GetContactList(); ce && n < static_cast<int>(out.size()); ce = ce->next) {
    b2Contact* c = ce->contact;
    if (!c->IsTouching()) continue;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    const bool ownIsA = fa->GetBody() == body;
    Collider2D* own = ColliderOf(ownIsA ? fa : fb);
    Collider2D* oth = ColliderOf(ownIsA ? fb : fa);
    if (!own || !oth || (only && own != only)) continue;
    bool seen = false;
    for (int k = 0; k < n && !seen; ++k) seen = out[static_cast<std::size_t>(k)] == oth;
    if (!seen) out[static_cast<std::size_t>(n++)] = oth;
  }
  return n;
}

// ---- queries ----

bool WorldImpl::Accepts(const b2Fixture* f, std::uint32_t mask, bool triggers) const {
  const Collider2D* c = ColliderOf(f);
  if (!c || (f->IsSensor() && !triggers)) return false;
  return (mask >> math::Clamp(c->GetObject()->Layer(), 0, 31)) & 1u;
}

namespace {

bool ValidRay(Vec2 origin, Vec2 direction, float& distance, Vec2& dir) {
  if (!math::IsFinite(origin) || !math::IsFinite(direction) || std::isnan(distance)) {
    Log::Error("Physics2D ray cast with a non-finite origin, direction or distance; no hit");
    return false;
  }
  dir = math::SafeNormalize(direction);
  if (dir == Vec2(0.0f) || !(distance > 0.0f)) return false;
  distance = std::min(distance, 1e5f);  // "infinite" rays end well beyond any level
  return true;
}

struct RayCollector final : b2RayCastCallback {
  const WorldImpl* w = nullptr;
  std::uint32_t mask = 0;
  bool triggers = true;
  bool all = false;
  float length = 1.0f;
  std::vector<RaycastHit2D>* hits = nullptr;
  RaycastHit2D best;
  std::uint32_t bestSerial = 0;

  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    if (!w->Accepts(f, mask, triggers)) return -1.0f;
    Collider2D* c = w->ColliderOf(f);
    RaycastHit2D h;
    h.collider = c;
    h.body = c->AttachedBody();
    h.point = FromB2(point);
    h.normal = FromB2(normal);
    h.fraction = fraction;
    h.distance = fraction * length;
    if (all) {
      hits->push_back(h);
      return 1.0f;
    }
    if (!best || fraction < best.fraction ||
        (fraction == best.fraction && WorldImpl::SerialOf(*c) < bestSerial)) {
      best = h;
      bestSerial = WorldImpl::SerialOf(*c);
    }
    return fraction;
  }
};

}  // namespace

RaycastHit2D WorldImpl::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t mask,
                                bool triggers) {
  Vec2 dir;
  if (!ValidRay(origin, direction, distance, dir)) return {};
  PrepareForQuery();
  RayCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.length = distance;
  world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
  return cb.best;
}

int WorldImpl::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> out,
                          std::uint32_t mask, bool triggers) {
  Vec2 dir;
  if (out.empty() || !ValidRay(origin, direction, distance, dir)) return 0;
  PrepareForQuery();
  _hits.clear();
  RayCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = true;
  cb.length = distance;
  cb.hits = &_hits;
  world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
  std::sort(_hits.begin(), _hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return WorldImpl::SerialOf(*x.collider) < WorldImpl::SerialOf(*y.collider);
  });
  // A collider made of several pieces is hit once, at its nearest piece.
  _queryMarks.resize(_colliderSlots.size(), 0);
  const std::uint32_t stamp = ++_queryStamp;
  int n = 0;
  for (const RaycastHit2D& h : _hits) {
    std::uint32_t& mark = _queryMarks[static_cast<std::size_t>(WorldImpl::SlotOf(*h.collider))];
    if (mark == stamp) continue;
    mark = stamp;
    out[static_cast<std::size_t>(n++)] = h;
    if (n == static_cast<int>(out.size())) break;
  }
  return n;
}

namespace {

struct OverlapCollector final : b2QueryCallback {
  WorldImpl* w = nullptr;
  std::uint32_t mask = 0;
  bool triggers = true;
  const b2Shape* shape = nullptr;  // null: point test
  b2Transform xf;
  b2Vec2 point{0.0f, 0.0f};
  const Collider2D* skip = nullptr;
  std::span<Collider2D*> out;
  std::vector<std::uint32_t>* marks = nullptr;
  std::uint32_t stamp = 0;
  int n = 0;

  bool ReportFixture(b2Fixture* f) override {
    if (!w->Accepts(f, mask, triggers)) return true;
    Collider2D* c = w->ColliderOf(f);
    if (c == skip) return true;
    std::uint32_t& m = (*marks)[static_cast<std::size_t>(WorldImpl::SlotOf(*c))];
    if (m == stamp) return true;
    const bool hit = shape ? b2TestOverlap(shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())
                           : f->TestPoint(point);
    if (!hit) return true;
    m = stamp;
    out[static_cast<std::size_t>(n++)] = c;
    return n < static_cast<int>(out.size());
  }
};

}  // namespace

int WorldImpl::OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> out, std::uint32_t mask,
                             bool triggers) {
  if (out.empty()) return 0;
  if (!math::IsFinite(center) || !std::isfinite(radius) || radius < 0.0f) {
    Log::Error("Physics2D.OverlapCircle with a non-finite centre or a bad radius; nothing found");
    return 0;
  }
  PrepareForQuery();
  b2CircleShape circle;
  circle.m_p.Set(0.0f, 0.0f);
  circle.m_radius = radius;
  OverlapCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.shape = &circle;
  cb.xf.Set(ToB2(center), 0.0f);
  cb.out = out;
  _queryMarks.resize(_colliderSlots.size(), 0);
  cb.marks = &_queryMarks;
  cb.stamp = ++_queryStamp;
  b2AABB box;
  box.lowerBound.Set(center.x - radius, center.y - radius);
  box.upperBound.Set(center.x + radius, center.y + radius);
  world.QueryAABB(&cb, box);
  return cb.n;
}

int WorldImpl::OverlapPoint(Vec2 point, std::span<Collider2D*> out, std::uint32_t mask, bool triggers) {
  if (out.empty()) return 0;
  if (!math::IsFinite(point)) {
    Log::Error("Physics2D.OverlapPoint with a non-finite point; nothing found");
    return 0;
  }
  PrepareForQuery();
  OverlapCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.point = ToB2(point);
  cb.out = out;
  _queryMarks.resize(_colliderSlots.size(), 0);
  cb.marks = &_queryMarks;
  cb.stamp = ++_queryStamp;
  b2AABB box;
  box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
  box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
  world.QueryAABB(&cb, box);
  return cb.n;
}

int WorldImpl::OverlapCollider(const Collider2D& c, std::span<Collider2D*> out, std::uint32_t mask,
                               bool triggers) {
  if (out.empty()) return 0;
  PrepareForQuery();
  if (!c._rec) return 0;
  OverlapCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.skip = &c;
  cb.out = out;
  _queryMarks.resize(_colliderSlots.size(), 0);
  cb.marks = &_queryMarks;
  cb.stamp = ++_queryStamp;
  const b2Transform xf = c._rec->body->GetTransform();
  for (b2Fixture* f : c._fixtures) {
    if (cb.n >= static_cast<int>(out.size())) break;
    cb.shape = f->GetShape();
    cb.xf = xf;
    b2AABB box;
    cb.shape->ComputeAABB(&box, xf, 0);
    world.QueryAABB(&cb, box);
  }
  return cb.n;
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : _impl(std::make_unique<WorldImpl>(scene, *this)) {}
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
