/*
 * Holds a collider's settings, checks values as they come in and turns them into the shape
 * descriptions Box2D is given. Setters that alter geometry or density store the value and mark the
 * collider dirty, while friction and bounciness go straight to the live fixtures. On enable the
 * collider is handed to the physics world; the body record and fixture list it shares with that
 * world then answer the queries. Each concrete collider's BuildShapes places its local outline
 * through a ColliderPlacement and appends to the caller's list. ShapeCount, GetBounds and
 * OverlapPoint have the world apply pending changes before they read the fixtures.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/FieldChecks.h"

namespace cf {
namespace {

// Smallest circle radius and box half-size handed to Box2D (world units); a collider scaled to
// nothing keeps this much rather than reaching Box2D with a degenerate shape.
constexpr float kMinRadius = 0.001f;
constexpr float kMinHalfExtent = 0.005f;

// The tolerance is absolute up to magnitude 1 and relative above it: 1e-6 around 0.5, but 1e-3
// around 1000, where a float can no longer resolve 1e-6. A NaN on either side compares as
// different.
bool Near(float a, float b) {
  return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

// ---- placement ----

Vec2 ColliderPlacement::Apply(Vec2 local) const {
  // Scale comes first, in the collider's own axes, then rotation, then translation; another order
  // would skew or misplace a rotated shape. With scale (2,1), a quarter turn and position (5,0),
  // local (1,0) becomes (2,0), then (0,2), then (5,2).
  const Vec2 s = local * scale;
  const float c = std::cos(angle), n = std::sin(angle);
  return position + Vec2(c * s.x - n * s.y, n * s.x + c * s.y);
}

// Equality within rounding, so it is not transitive: many tiny steps can each compare equal.
// Angles are compared as plain numbers, so 0 and a full turn count as different.
bool ColliderPlacement::operator==(const ColliderPlacement& o) const {
  return Near(position.x, o.position.x) && Near(position.y, o.position.y) && Near(angle, o.angle) &&
         Near(scale.x, o.scale.x) && Near(scale.y, o.scale.y);
}

// ---- Collider2D ----

void Collider2D::Describe(Fields<Collider2D>& f) {
  f.Field("isTrigger", &Collider2D::isTrigger)
      .Field("offset", &Collider2D::offset)
      .Check<Vec2>(EachWithin<Vec2>(kMaxExtent), EachWithinText(kMaxExtent))
      .Field("friction", &Collider2D::friction)
      .Range(0.0f, 1000.0f)
      .Field("bounciness", &Collider2D::bounciness)
      .Range(0.0f, 1.0f)
      .Field("density", &Collider2D::density)
      .Range(0.0f, 1.0e6f);
}

Collider2D::~Collider2D() = default;

PhysicsWorld* Collider2D::World() const {
  Scene* s = GetScene();
  return s ? s->FindSystem<PhysicsWorld>() : nullptr;
}

// The limit itself is accepted. Finiteness is tested separately so that the log can tell a NaN or
// infinity from a number that is merely too large.
bool Collider2D::CheckFinite(float v, const char* what, float limit) {
  const bool finite = std::isfinite(v);
  if (finite && std::fabs(v) <= limit) return true;
  Log::Error(Type().name + " on \"" + GetObject()->Name() + "\": " + what +
             (finite ? " got " + std::to_string(v) + ", beyond the " + std::to_string(limit) + " it can take"
                     : std::string(" got a non-finite value")) +
             "; ignored");
  return false;
}

bool Collider2D::CheckFinite(Vec2 v, const char* what, float limit) {
  // Stops at the first bad component, so a vector with two bad values logs one error.
  return CheckFinite(v.x, what, limit) && CheckFinite(v.y, what, limit);
}

namespace {
// An outline from data: enough points, each within reach, and (for a polygon) some area.
bool ReadOutline(const nlohmann::json& j, std::vector<Vec2>& out, std::size_t minPoints, bool needsArea,
                 FieldContext& ctx) {
  std::vector<Vec2> pts;
  if (!FieldCodec<std::vector<Vec2>>::Read(j, pts, ctx)) return false;
  if (pts.size() < minPoints || pts.size() > Collider2D::kMaxOutlinePoints) {
    ctx.Fail("expected " + std::to_string(minPoints) + " to " +
             std::to_string(Collider2D::kMaxOutlinePoints) + " points, got " + std::to_string(pts.size()));
    return false;
  }
  const auto reach = EachWithin<Vec2>(Collider2D::kMaxExtent);
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (std::string message = reach(pts[i]); !message.empty()) {
      ctx.Fail(std::move(message));
      codec::PrefixElement(i, ctx);
      return false;
    }
  if (needsArea) {
    // Shoelace sum, which gives twice the signed area: 2 for a unit square, negative when wound
    // clockwise. The absolute value is tested, so either winding passes. Doubles keep the
    // cancelling products of far-out coordinates from drowning a small area.
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
      twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (std::fabs(twiceArea) < 1e-6) {
      ctx.Fail("the outline has no area (its points are on one line or repeated)");
      return false;
    }
  }
  // Reached only after each check has passed, so a refused outline leaves the caller's points as
  // they were.
  out = std::move(pts);
  return true;
}
}  // namespace

// A negative radius within the limit is not refused but becomes 0: -3 is stored as 0, while a NaN
// is logged and the old radius stays.
void Collider2D::AssignEdgeRadius(float& edgeRadius, float r) {
  if (!CheckFinite(r, "SetEdgeRadius")) return;
  edgeRadius = std::max(0.0f, r);
  MarkShapeDirty();
}

void Collider2D::AssignPoints(std::vector<Vec2>& points, std::span<const Vec2> pts) {
  for (const Vec2& p : pts)
    if (!math::IsFinite(p) || std::fabs(p.x) > kMaxExtent || std::fabs(p.y) > kMaxExtent) {
      // Called for its log message alone; the loop has already found the point bad. Nothing has
      // been written to the outline yet, so returning here keeps the old one whole.
      CheckFinite(p, "SetPoints");
      return;
    }
  // A line grows a point at a time: grow the room by doubling, not to the exact size each time.
  if (points.capacity() < pts.size()) points.reserve(std::max(pts.size(), points.capacity() * 2));
  // The span must not view this same vector, because the reserve above may move its storage. With
  // room for 100 points, a 101st raises the capacity to 200, and the following additions reuse it.
  points.assign(pts.begin(), pts.end());
  MarkShapeDirty();
}

void Collider2D::OnEnable() {
  // Written as a negated comparison so that a NaN, for which every ordered comparison is false,
  // also becomes 0.
  if (!(friction >= 0.0f)) friction = 0.0f;
  bounciness = math::Clamp(bounciness, 0.0f, 1.0f);
  if (!(density >= 0.0f)) density = 0.0f;
  GetScene()->System<PhysicsWorld>().Impl().AttachCollider(*this);
}

void Collider2D::OnDisable() {
  if (PhysicsWorld* w = World()) w->Impl().DetachCollider(*this);
}

// Without a world there is nobody to queue the rebuild with, so the flag on the collider remembers
// the change.
void Collider2D::MarkShapeDirty() {
  if (PhysicsWorld* w = World())
    w->Impl().MarkShapeDirty(*this);
  else
    _shapeDirty = true;
}

void Collider2D::SetTrigger(bool trigger) {
  if (trigger == isTrigger) return;
  isTrigger = trigger;
  // Reattached rather than marked dirty: a rebuilt shape keeps its contacts, whereas this change
  // has to end them and begin them again as the other kind.
  if (PhysicsWorld* w = World()) w->Impl().ReattachCollider(*this);
}

void Collider2D::SetOffset(Vec2 o) {
  if (!CheckFinite(o, "SetOffset")) return;
  offset = o;
  MarkShapeDirty();
}

void Collider2D::SetFriction(float f) {
  if (!CheckFinite(f, "SetFriction", 1000.0f)) return;
  friction = std::max(0.0f, f);
  // While unattached, the stored field is all there is to update.
  if (!_rec) return;
  for (b2Fixture* fx : _fixtures) fx->SetFriction(friction);
  // Box2D mixes the two frictions once per contact; contacts already open take the new value too.
  for (b2ContactEdge* e = _rec->body->GetContactList(); e; e = e->next) e->contact->ResetFriction();
}

void Collider2D::SetBounciness(float b) {
  if (!CheckFinite(b, "SetBounciness")) return;
  bounciness = math::Clamp(b, 0.0f, 1.0f);
  if (!_rec) return;
  for (b2Fixture* fx : _fixtures) fx->SetRestitution(bounciness);
  // The list belongs to the whole body, so contacts of sibling colliders are visited too; for
  // those the reset just mixes the same two values again.
  for (b2ContactEdge* e = _rec->body->GetContactList(); e; e = e->next) e->contact->ResetRestitution();
}

void Collider2D::SetDensity(float d) {
  if (!CheckFinite(d, "SetDensity", 1.0e6f)) return;
  density = std::max(0.0f, d);
  // Density feeds the body's mass, so it takes the rebuild path instead of being set on the
  // fixtures as friction is.
  MarkShapeDirty();
}

Body2D* Collider2D::AttachedBody() const {
  return _rec ? _rec->owner : nullptr;
}

SceneObject* Collider2D::BodyObject() const {
  return _rec ? _rec->object : GetObject();
}

int Collider2D::ShapeCount() const {
  // Pending shape changes are applied first, otherwise the count would describe the previous
  // shape. PolygonCollider2D::DroppedPieces calls this method for that effect.
  if (PhysicsWorld* w = World()) w->Impl().PrepareForQuery();
  return static_cast<int>(_fixtures.size());
}

void Collider2D::GetBounds(Vec2& min, Vec2& max) const {
  min = max = Vec2(0.0f);
  if (PhysicsWorld* w = World()) w->Impl().PrepareForQuery();
  if (!_rec || _fixtures.empty()) return;
  const b2Transform xf = _rec->body->GetTransform();
  // The first box replaces the zero box instead of being merged with it; otherwise bounds spanning
  // 10 to 11 would come out as 0 to 11.
  bool first = true;
  for (const b2Fixture* f : _fixtures) {
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, xf, 0);
    if (first) {
      min = FromB2(box.lowerBound);
      max = FromB2(box.upperBound);
      first = false;
    } else {
      min = glm::min(min, FromB2(box.lowerBound));
      max = glm::max(max, FromB2(box.upperBound));
    }
  }
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (PhysicsWorld* w = World()) w->Impl().PrepareForQuery();
  if (!math::IsFinite(worldPoint)) return false;
  for (const b2Fixture* f : _fixtures)
    if (f->TestPoint(ToB2(worldPoint))) return true;
  return false;
}

int Collider2D::GetContacts(std::span<ContactPoint2D> results) const {
  PhysicsWorld* w = World();
  if (!_rec || !w) return 0;
  int n = 0;
  // The contact list is the whole body's, so this collider is passed along as the filter; n comes
  // back as the number of entries written.
  w->Impl().ContactsOf(_rec->body, this, results, n);
  return n;
}

int Collider2D::GetContacts(std::span<Collider2D*> results) const {
  PhysicsWorld* w = World();
  if (!_rec || !w) return 0;
  return w->Impl().TouchingOf(_rec->body, this, results);
}

bool Collider2D::IsTouching(const Collider2D& other) const {
  PhysicsWorld* w = World();
  if (!_rec || !w) return false;
  for (b2ContactEdge* e = _rec->body->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    // Box2D lists a contact as soon as two bounding boxes overlap, so being in the list does not
    // yet mean the shapes touch.
    if (!c->IsTouching()) continue;
    const Collider2D* a = w->Impl().ColliderOf(c->GetFixtureA());
    const Collider2D* b = w->Impl().ColliderOf(c->GetFixtureB());
    // Box2D decides which fixture is A and which is B, so both orders are tested.
    if ((a == this && b == &other) || (b == this && a == &other)) return true;
  }
  return false;
}

bool Collider2D::IsTouchingLayers(std::uint32_t layerMask) const {
  PhysicsWorld* w = World();
  if (!_rec || !w) return false;
  for (b2ContactEdge* e = _rec->body->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (!c->IsTouching()) continue;
    const Collider2D* a = w->Impl().ColliderOf(c->GetFixtureA());
    const Collider2D* b = w->Impl().ColliderOf(c->GetFixtureB());
    // Null when the contact belongs to a sibling collider on the same body, which must not count
    // as this one's.
    const Collider2D* other = a == this ? b : b == this ? a : nullptr;
    // Layer 3 against mask 8 gives 8 >> 3 = 1, a match. The clamp keeps the shift within 0 to 31,
    // since shifting a 32-bit value by 32 or more is undefined.
    if (other && ((layerMask >> math::Clamp(other->GetObject()->Layer(), 0, 31)) & 1u)) return true;
  }
  return false;
}

// ---- shapes ----

void CircleCollider2D::Describe(Fields<CircleCollider2D>& f) {
  f.Inherit<Collider2D>()
      .Field("radius", &CircleCollider2D::radius)
      .Check<float>(AboveUpTo(0.0f, kMaxExtent), AboveUpToText(0, kMaxExtent));
}

void CircleCollider2D::SetRadius(float r) {
  if (!CheckFinite(r, "SetRadius")) return;
  radius = std::max(0.0f, r);
  MarkShapeDirty();
}

void CircleCollider2D::BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) {
  ShapeDesc s;
  s.kind = ShapeDesc::Circle;
  s.v[0] = placement.Apply(offset);
  // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2,-3) gives
  // 1.5. The negated test below also replaces a NaN with the minimum.
  s.radius = radius * std::max(std::fabs(placement.scale.x), std::fabs(placement.scale.y));
  if (!(s.radius >= kMinRadius)) s.radius = kMinRadius;
  out.push_back(s);
}

void BoxCollider2D::Describe(Fields<BoxCollider2D>& f) {
  f.Inherit<Collider2D>()
      .Field("size", &BoxCollider2D::size)
      .Check<Vec2>(EachWithin<Vec2>(kMaxExtent, true), EachWithinText(kMaxExtent, true))
      .Field("edgeRadius", &BoxCollider2D::edgeRadius)
      .Range(0.0f, kMaxExtent);
}

void BoxCollider2D::SetSize(Vec2 s) {
  if (!CheckFinite(s, "SetSize")) return;
  // A negative width or height is taken as its magnitude, not refused.
  size = glm::abs(s);
  MarkShapeDirty();
}

void BoxCollider2D::SetEdgeRadius(float r) {
  AssignEdgeRadius(edgeRadius, r);
}

void BoxCollider2D::BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) {
  // Absolute values keep the half-sizes positive under a mirroring scale, so the corners below
  // stay counter-clockwise: size 2 at scale -3 gives 3. The minimum applies after scaling, which
  // covers a scale of zero.
  const float hx = std::max(std::fabs(size.x * placement.scale.x) * 0.5f, kMinHalfExtent);
  const float hy = std::max(std::fabs(size.y * placement.scale.y) * 0.5f, kMinHalfExtent);
  const Vec2 c = placement.Apply(offset);
  const float cs = std::cos(placement.angle), sn = std::sin(placement.angle);
  const Vec2 ux(cs, sn), uy(-sn, cs);
  ShapeDesc s;
  s.kind = ShapeDesc::Polygon;
  s.count = 4;
  s.v[0] = c - ux * hx - uy * hy;
  s.v[1] = c + ux * hx - uy * hy;
  s.v[2] = c + ux * hx + uy * hy;
  s.v[3] = c - ux * hx + uy * hy;
  // Passed on without the placement's scale, since the radius is in world units.
  s.radius = edgeRadius;
  out.push_back(s);
}

void PolygonCollider2D::Describe(Fields<PolygonCollider2D>& f) {
  f.Inherit<Collider2D>().Custom("points",
                                 [](PolygonCollider2D& c, const nlohmann::json& j, FieldContext& ctx) {
                                   return ReadOutline(j, c.points, 3, true, ctx);
                                 });
}

void PolygonCollider2D::SetPoints(std::span<const Vec2> pts) {
  AssignPoints(points, pts);
}

void PolygonCollider2D::BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) {
  _scratch.clear();
  // The outline is placed and scaled before it is split, so the decomposer judges thin pieces at
  // the size Box2D will see. The offset is added first and is therefore scaled and rotated with
  // the points.
  for (const Vec2& p : points) _scratch.push_back(placement.Apply(p + offset));
  _pieces.clear();
  static thread_local ConvexDecomposer decomposer;
  const DecompositionStats st = decomposer.Decompose(_scratch.data(), _scratch.size(), _pieces);
  _dropped = st.dropped;
  for (const ConvexPiece& piece : _pieces) {
    ShapeDesc s;
    s.kind = ShapeDesc::Polygon;
    s.count = piece.count;
    for (int i = 0; i < piece.count; ++i) s.v[i] = piece.v[i];
    out.push_back(s);
  }
  // Warn once per change, not on every rebuild of a line that is being drawn.
  const int report = st.dropped + (points.size() >= 3 && _pieces.empty() ? 1000 : 0);
  // The 1000 added for an outline with no pieces left keeps that case apart from a plain drop
  // count: 2 dropped gives 2, or 1002 if nothing remains. A clean build stores 0, so the same
  // trouble coming back later warns again.
  if (report != _reportedDropped) {
    _reportedDropped = report;
    if (points.size() >= 3 && _pieces.empty())
      Log::Warning("PolygonCollider2D on \"" + GetObject()->Name() + "\": its outline of " +
                   std::to_string(points.size()) +
                   " points has no area left after cleaning; it has no shape");
    else if (st.dropped > 0)
      Log::Warning("PolygonCollider2D on \"" + GetObject()->Name() + "\": " + std::to_string(st.dropped) +
                   " pieces of its outline were too thin for Box2D and were dropped");
  }
}

void EdgeCollider2D::Describe(Fields<EdgeCollider2D>& f) {
  f.Inherit<Collider2D>()
      .Custom("points", [](EdgeCollider2D& c, const nlohmann::json& j,
                           FieldContext& ctx) { return ReadOutline(j, c.points, 2, false, ctx); })
      .Field("edgeRadius", &EdgeCollider2D::edgeRadius)
      .Range(0.0f, kMaxExtent);
}

void EdgeCollider2D::SetPoints(std::span<const Vec2> pts) {
  AssignPoints(points, pts);
}

void EdgeCollider2D::SetEdgeRadius(float r) {
  AssignEdgeRadius(edgeRadius, r);
}

void EdgeCollider2D::BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) {
  bool have = false;
  Vec2 prev(0.0f);
  for (const Vec2& p : points) {
    const Vec2 q = placement.Apply(p + offset);
    // Box2D's edge collision divides by the edge's length.
    if (have && glm::length(q - prev) >= ConvexDecomposer::kWeldDistance) {
      ShapeDesc s;
      s.kind = ShapeDesc::Edge;
      s.count = 2;
      s.v[0] = prev;
      s.v[1] = q;
      s.radius = edgeRadius;
      out.push_back(s);
    }
    // The previous point moves on only when an edge was long enough, so short steps add up instead
    // of vanishing. With points 0.4 weld distances apart on a line, the second and third are
    // skipped and the fourth, 1.2 away, closes an edge from the first.
    if (!have || glm::length(q - prev) >= ConvexDecomposer::kWeldDistance) prev = q;
    have = true;
  }
}

}  // namespace cf
