// Bodies and colliders: creating and destroying Box2D bodies, building fixtures from collider
// shapes, placement relative to the body, mass, and the shapes rebuilt before a step.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {

namespace {

constexpr float kTwoPi = 2.0f * kPi;

}  // namespace

// Climbs from the collider's own object to the root and returns the first Body2D that has a record
// and is not being destroyed. Since _rec decides whether a body counts, setting or clearing it is
// what lets CreateBody and DestroyBody move colliders between bodies.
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
  // PlacementOf measures colliders against this remembered pose, so it must be set before any
  // fixture is built.
  rec->lastPos = Vec2(p.x, p.y);
  rec->lastZ = p.z;
  rec->lastAngle = angle;
  rec->lastRot.Set(angle);
  // Must precede the collider search below, because NearestBody skips a body without a record.
  body._rec = rec;

  // Colliders below that belonged to a body further up (or had a static body of their own) join.
  const std::size_t mark = _colliderScratch.size();
  // The scratch lists are shared, so this call works only above its marks and cuts back to them,
  // leaving a caller's entries alone.
  const std::size_t fmark = _foundScratch.size();
  rec->object->GetComponentsInChildren<Collider2D>(_foundScratch, false);
  for (std::size_t i = fmark; i < _foundScratch.size(); ++i) {
    Collider2D* c = _foundScratch[i];
    if (c->_rec && NearestBody(*c) == &body) _colliderScratch.push_back({c, c->Id()});
  }
  _foundScratch.resize(fmark);
  for (std::size_t i = mark; i < _colliderScratch.size(); ++i) {
    // Copied rather than referenced, as nested calls may grow the list and move its storage.
    auto [c, id] = _colliderScratch[i];
    if (!Resolve(id) || !c->_rec || !body._rec) continue;
    DetachCollider(*c);
    // The id is resolved again because DetachCollider can deliver events, after which the collider
    // may be gone.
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
  // Works on a copy, since DetachCollider erases from rec->colliders.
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

// Joins the collider to the nearest body or, without one, to a static body made just for it, then
// gives it a slot, fixtures and a share in the mass. An attached collider is left as it is, so a
// move to another body needs DetachCollider first.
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
    rec->lastZ = p.z;
    rec->lastAngle = angle;
    rec->lastRot.Set(angle);
    // Tells DetachCollider to destroy this body along with the collider.
    c._ownsRec = true;
  }
  c._rec = rec;
  rec->colliders.push_back(&c);
  if (c.GetObject() != rec->object) ++rec->childColliders;
  // _colliderSlots and _listenBySlot are parallel arrays: a new slot extends both, and a freed one
  // is reused in both.
  if (!_freeColliderSlots.empty()) {
    c._slot = _freeColliderSlots.back();
    _freeColliderSlots.pop_back();
    _colliderSlots[static_cast<std::size_t>(c._slot)] = &c;
  } else {
    c._slot = static_cast<int>(_colliderSlots.size());
    _colliderSlots.push_back(&c);
    _listenBySlot.push_back(kListenUnknown);
  }
  // A reused slot still holds the listen state of its previous collider.
  _listenBySlot[static_cast<std::size_t>(c._slot)] = kListenUnknown;
  c._serial = ++_serial;
  const std::size_t mark = _immediate.size();
  BuildFixtures(c);
  ApplyMassData(*rec);
  if (rec->body->GetType() == b2_dynamicBody) rec->body->SetAwake(true);
  // Delivered last, once fixtures, slot and mass agree, since handlers may change the scene.
  DeliverImmediate(mark, _cancelled.size());
}

// Undoes AttachCollider. Fixtures go while the body and slot are still valid, and events are
// delivered at the end, when the collider no longer refers to a record.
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
    // Box2D recomputes the mass from fixture densities when a fixture is destroyed, and those are
    // 0 here, so ours has to be set again.
    ApplyMassData(*rec);
    if (rec->body->GetType() == b2_dynamicBody) rec->body->SetAwake(true);
  }
  if (c.IsDestroying() && !ignoredPairs.Empty()) ignoredPairs.Forget(c.Id());
  c._rec = nullptr;
  // The entry is nulled, not erased, so that the other colliders' slot numbers stay valid.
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

// The flag is set even for an unattached collider, but only attached ones are queued, and only
// once. AttachCollider builds the shapes anyway.
void WorldImpl::MarkShapeDirty(Collider2D& c) {
  c._shapeDirty = true;
  if (c._inDirtyList || !c._rec) return;
  c._inDirtyList = true;
  _dirty.push_back(&c);
}

// Gives the collider's pose in body space: no offset on the body's own object, otherwise the world
// offset turned back by the body's last angle. With the body at (2, 0) turned 90 degrees and a
// child at (2, 3), d = (0, 3) becomes (3, 0).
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
  // Wraps to [-pi, pi]: a child at 170 degrees on a body at -170 gives -20, not 340.
  p.angle = std::remainder(wa - rec.lastAngle, kTwoPi);
  return p;
}

// Sums the shapes BuildFixtures has just put in _shapes. Despite its name, _area ends up as mass;
// _cx and _cy are mass times centre, and _iOrigin is inertia about the body's origin. These add up
// across colliders, which ApplyMassData relies on. Triggers, non-positive densities and edge
// segments contribute nothing.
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
      // The disc's own inertia plus the shift to the body's origin: radius 1 at (3, 0) gives pi *
      // (0.5 + 9).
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
        // Inertia about the first corner. A unit square splits into two triangles of 1/3 each, 2/3
        // in total.
        pi += (0.25 / 3.0 * d) * (ix + iy);
      }
      // Skips flat or clockwise outlines, which also rules out dividing by zero.
      if (pa <= 0.0) continue;
      const double lcx = pcx / pa, lcy = pcy / pa;  // centroid relative to the first corner
      const double gx = lcx + sx, gy = lcy + sy;
      area += pa;
      cx += pa * gx;
      cy += pa * gy;
      // Shifts the inertia from the first corner to the centroid and from there to the body's
      // origin. For a unit square with its first corner at (2, 0): 2/3 - 0.5 + 6.5 = 6.67.
      io += pi - pa * (lcx * lcx + lcy * lcy) + pa * (gx * gx + gy * gy);
    }
  }
  const double rho = c.density;
  c._area = area * rho;
  c._cx = cx * rho;
  c._cy = cy * rho;
  c._iOrigin = io * rho;
}

// Adds up what ComputeMass stored per collider and hands it to Box2D, so it has to run after a
// change to the collider list, the fixtures or the body type. The extent is updated for static and
// kinematic bodies too, the mass only for dynamic ones with a Body2D.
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
    // Without mass from colliders the body weighs 1 and its inertia stays 0, so torques do not
    // turn it.
    mass = m > 0.0 ? m : 1.0;
  } else {
    mass = body.mass;
    // Keeps the distribution: colliders weighing 2 with a set mass of 6 triple the inertia.
    if (m > 0.0) icom *= mass / m;
  }
  b2MassData md;
  md.mass = static_cast<float>(mass);
  md.center.Set(static_cast<float>(ccx), static_cast<float>(ccy));
  float ic = static_cast<float>(std::max(icom, 0.0));
  // SetMassData expects inertia about the body's origin, hence the centre term.
  md.I = ic + md.mass * b2Dot(md.center, md.center);
  // Box2D takes the centre term off again in float and aborts when nothing is left: a sliver far
  // from the body's origin. Give such a body a little more inertia, or none (no rotation).
  if (ic > 0.0f) {
    for (int k = 0; k < 16 && md.I - md.mass * b2Dot(md.center, md.center) <= 0.0f; ++k) {
      // Each try at least quadruples the inertia and lifts it to a millionth of the centre term,
      // roughly where float starts to keep the difference.
      ic = std::max(ic * 4.0f, md.mass * b2Dot(md.center, md.center) * 1e-6f + 1e-12f);
      md.I = ic + md.mass * b2Dot(md.center, md.center);
    }
    if (md.I - md.mass * b2Dot(md.center, md.center) <= 0.0f) md.I = 0.0f;
  }
  rec.body->SetMassData(&md);
}

// Rebuilds the collider's fixtures for its current placement, pairing shape i with fixture i. The
// result is true if an existing shape shrank in place, which FlushDirtyShapes answers with a
// Refit; AttachCollider can ignore it because its fixtures are new. Mass is only computed per
// collider here, so callers follow up with ApplyMassData.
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
    // Farthest reach from the body's origin: a circle at (3, 4) with radius 1 gives 6.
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
      // Extents are half sizes. Going from 1.0 to 0.85 on either axis counts as shrinking, 0.95
      // does not, which spares small changes a refit.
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
  // Removes leftovers when there are fewer shapes than before: from 5 down to 3, fixtures 3 and 4
  // go.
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
  // Sets the given pose again instead of subtracting the offset, so no rounding error stays
  // behind.
  b->SetTransform(position, angle);
}

void WorldImpl::FlushDirtyShapes() {
  if (_dirty.empty()) return;
  for (std::size_t i = 0; i < _dirty.size(); ++i) {
    Collider2D* c = _dirty[i];
    // Cleared before the rebuild, so a collider marked again meanwhile is queued anew and reached
    // by this same loop.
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

// Does nothing before the body exists, as CreateBody reads the type itself, or when the type is
// unchanged, which keeps contacts alive.
void WorldImpl::SetBodyType(Body2D& body, BodyType2D type) {
  BodyRec* rec = body._rec;
  if (!rec) return;
  const b2BodyType t = type == BodyType2D::Dynamic     ? b2_dynamicBody
                       : type == BodyType2D::Kinematic ? b2_kinematicBody
                                                       : b2_staticBody;
  if (rec->body->GetType() == t) return;
  const std::size_t mark = _immediate.size();
  rec->body->SetType(t);  // ends its contacts; they start again at the next step
  // Box2D's SetType resets the mass from the fixtures, whose density is 0.
  ApplyMassData(*rec);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::SetSimulated(Body2D& body, bool on) {
  BodyRec* rec = body._rec;
  if (!rec || rec->body->IsEnabled() == on) return;
  const std::size_t mark = _immediate.size();
  // Disabling ends the body's contacts, so the events this causes are delivered right after the
  // switch.
  rec->body->SetEnabled(on);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::RequestMove(BodyRec& rec) {
  // The flag keeps a record from being queued twice without searching _moving.
  if (rec.inMoveList) return;
  rec.inMoveList = true;
  _moving.push_back(&rec);
}

}  // namespace cf
