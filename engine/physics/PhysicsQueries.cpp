// Queries: the contacts and touching colliders of one body, ray casts and overlaps into
// caller-owned buffers.

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/SceneObject.h"

namespace cf {

// ---- contacts of one body ----

void WorldImpl::ContactsOf(b2Body* body, const Collider2D* only, std::span<ContactPoint2D> out,
                           int& n) const {
  // Results are appended at n, which the caller sets and which is left advanced, so entries before
  // it survive. The walk stops as soon as the buffer is full, possibly partway through a contact's
  // points.
  for (b2ContactEdge* ce = body->GetContactList(); ce && n < static_cast<int>(out.size()); ce = ce->next) {
    b2Contact* c = ce->contact;
    // Box2D lists a contact as soon as the broad-phase boxes meet, so touching has to be checked.
    // A disabled contact is skipped because the solver applied nothing for it.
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
    // Box2D's normal runs from fixture A to B. It is flipped when this body owns A, so the
    // reported normal points from the other body towards this one in both cases.
    const Vec2 normal = ownIsA ? -FromB2(wm.normal) : FromB2(wm.normal);
    const b2Body* ob = ce->other;
    for (int i = 0; i < m->pointCount && n < static_cast<int>(out.size()); ++i) {
      ContactPoint2D& cp = out[static_cast<std::size_t>(n++)];
      cp.point = FromB2(wm.points[i]);
      cp.normal = normal;
      cp.separation = wm.separations[i];
      // Impulses come from the local manifold, which holds what the solver last accumulated. The
      // world manifold gives only positions, the normal and separations.
      cp.normalImpulse = m->points[i].normalImpulse;
      cp.tangentImpulse = m->points[i].tangentImpulse;
      // Velocity of the other body minus this one's, taken at the contact point so that spin
      // counts. With the other at rest and this body moving at (3, 0) without turning, it is (-3,
      // 0).
      cp.relativeVelocity = FromB2(ob->GetLinearVelocityFromWorldPoint(wm.points[i]) -
                                   body->GetLinearVelocityFromWorldPoint(wm.points[i]));
      cp.collider = oth;
      cp.body = oth->_rec ? oth->_rec->owner : nullptr;
      cp.ownCollider = own;
      cp.ownBody = own->_rec ? own->_rec->owner : nullptr;
    }
  }
}

// Unlike ContactsOf, this counts sensor contacts, which have no manifold points, and disabled ones
// too. It returns the number of distinct colliders written.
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
    // A collider built from several fixtures has one contact per fixture, so the entries already
    // written are searched before adding it again.
    for (int k = 0; k < n && !seen; ++k) seen = out[static_cast<std::size_t>(k)] == oth;
    if (!seen) out[static_cast<std::size_t>(n++)] = oth;
  }
  return n;
}

// ---- queries ----

bool WorldImpl::Accepts(const b2Fixture* f, std::uint32_t mask, bool triggers) const {
  // Shared filter of the ray and overlap collectors. A fixture whose handle yields no collider is
  // refused, so the callbacks may use ColliderOf without a null check once this has returned true.
  // The layer is clamped to keep the shift within 32 bits: layer 4 with mask 0x10 gives 1 and
  // passes.
  const Collider2D* c = ColliderOf(f);
  if (!c || (f->IsSensor() && !triggers)) return false;
  return (mask >> math::Clamp(c->GetObject()->Layer(), 0, 31)) & 1u;
}

namespace {

// Checks a ray and normalises its direction. Non-finite input logs an error, while a zero
// direction or a distance of zero or less is silently no hit. The distance is also an output:
// callers must use the shortened value, because hit distances are scaled from it.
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

// The value returned to Box2D steers the cast: -1 ignores the fixture, 1 carries on at full
// length, and a fraction clips the ray there so that farther fixtures drop out. With a length of
// 10, a fraction of 0.4 is reported as distance 4.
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
    // Box2D reports fixtures in tree order, not by distance. Equal fractions are settled by the
    // lower collider serial, which keeps the answer independent of the tree's layout.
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
  // Rebuilds shapes waiting in _dirty, but does not push moved transforms. The cast therefore sees
  // bodies at the poses Box2D holds now.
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
  // Shared scratch is touched only after PrepareForQuery, which may deliver events and so let game
  // callbacks run queries of their own.
  _hits.clear();
  RayCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = true;
  cb.length = distance;
  cb.hits = &_hits;
  world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
  // All hits are gathered and sorted before any are copied, so a small buffer receives the nearest
  // colliders rather than the first ones found.
  std::sort(_hits.begin(), _hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return WorldImpl::SerialOf(*x.collider) < WorldImpl::SerialOf(*y.collider);
  });
  // A collider made of several pieces is hit once, at its nearest piece.
  _queryMarks.resize(_colliderSlots.size(), 0);
  // A fresh stamp makes all earlier marks stale without clearing the vector. If one collider is
  // hit at 0.2 and 0.5 and another at 0.3, the output is the first at 0.2, then the second at 0.3.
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

// Box2D offers fixtures whose enlarged broad-phase boxes meet the query box, so each still needs
// the exact test here. Returning true continues the query and false ends it. The buffer must have
// room on entry, since a hit is written before the size is compared.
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
    // Marked only on a hit: a collider whose first piece misses can still be found through another
    // piece.
    m = stamp;
    out[static_cast<std::size_t>(n++)] = c;
    return n < static_cast<int>(out.size());
  }
};

}  // namespace

int WorldImpl::OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> out, std::uint32_t mask,
                             bool triggers) {
  if (out.empty()) return 0;
  // A radius of zero is accepted and tests a circle shrunk to its centre.
  if (!math::IsFinite(center) || !std::isfinite(radius) || radius < 0.0f) {
    Log::Error("Physics2D.OverlapCircle with a non-finite centre or a bad radius; nothing found");
    return 0;
  }
  PrepareForQuery();
  b2CircleShape circle;
  // The circle sits at its local origin and the transform carries the centre; setting both would
  // offset it twice.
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
  // Slots added since the last query start at mark 0, while the first stamp handed out is 2, so
  // they do not read as already found.
  _queryMarks.resize(_colliderSlots.size(), 0);
  cb.marks = &_queryMarks;
  cb.stamp = ++_queryStamp;
  b2AABB box;
  // The tiny box only selects candidates; TestPoint decides. For x = 3 it spans about 2.9999 to
  // 3.0001.
  box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
  box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
  world.QueryAABB(&cb, box);
  return cb.n;
}

int WorldImpl::OverlapCollider(const Collider2D& c, std::span<Collider2D*> out, std::uint32_t mask,
                               bool triggers) {
  if (out.empty()) return 0;
  PrepareForQuery();
  // Checked after the flush, whose callbacks may have changed the collider. Without a body record
  // there is nothing to test.
  if (!c._rec) return 0;
  OverlapCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  // Only the collider itself is left out; others on the same body can be reported. The layer
  // collision matrix plays no part, just the mask and the trigger flag.
  cb.skip = &c;
  cb.out = out;
  _queryMarks.resize(_colliderSlots.size(), 0);
  cb.marks = &_queryMarks;
  cb.stamp = ++_queryStamp;
  const b2Transform xf = c._rec->body->GetTransform();
  for (b2Fixture* f : c._fixtures) {
    // Returning false from the collector ends one QueryAABB, not this loop. Without this check the
    // next piece could write past the end of the buffer.
    if (cb.n >= static_cast<int>(out.size())) break;
    // Each piece runs its own query, but all share one stamp and one count, so a neighbour
    // overlapping two pieces is listed once.
    cb.shape = f->GetShape();
    cb.xf = xf;
    b2AABB box;
    cb.shape->ComputeAABB(&box, xf, 0);
    world.QueryAABB(&cb, box);
  }
  return cb.n;
}

}  // namespace cf
