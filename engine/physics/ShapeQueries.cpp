// Overlap queries by a shape given in world space, with no collider made for them.
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace cf {
namespace {

// Serves all convex pieces of one query: the count, marks and stamp carry over from piece to
// piece, and only the piece pointer changes.
struct PieceCollector final : b2QueryCallback {
  WorldImpl* w = nullptr;
  std::uint32_t mask = 0;
  bool triggers = true;
  const b2PolygonShape* piece = nullptr;
  b2Transform identity;
  std::span<Collider2D*> out;
  std::vector<std::uint32_t>* marks = nullptr;
  std::uint32_t stamp = 0;
  int n = 0;

  bool ReportFixture(b2Fixture* f) override {
    if (!w->Accepts(f, mask, triggers)) return true;
    Collider2D* c = w->ColliderOf(f);
    std::uint32_t& m = (*marks)[static_cast<std::size_t>(WorldImpl::SlotOf(*c))];
    if (m == stamp) return true;  // a collider is reported once, whichever pieces it touches
    // QueryAABB matches bounding boxes only, so the shapes are tested exactly here. The mark is
    // set after a hit, not before, so that a miss leaves the collider's other fixtures and the
    // later pieces a chance.
    if (!b2TestOverlap(piece, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) return true;
    m = stamp;
    out[static_cast<std::size_t>(n++)] = c;
    // Returning false ends the current QueryAABB once the output is full.
    return n < static_cast<int>(out.size());
  }
};

// Main thread only, like every query: the buffers are kept so that a query allocates nothing once
// they have grown.
ConvexDecomposer& Decomposer() {
  static ConvexDecomposer d;
  return d;
}
std::vector<ConvexPiece>& Pieces() {
  static std::vector<ConvexPiece> pieces;
  return pieces;
}

}  // namespace

// Splits the outline into convex pieces, as Box2D polygons must be convex, and queries each in
// turn. Returns how many colliders were written, at most out.size(); fewer than three points or an
// empty output give 0.
int WorldImpl::OverlapPolygon(std::span<const Vec2> points, std::span<Collider2D*> out, std::uint32_t mask,
                              bool triggers) {
  if (out.empty() || points.size() < 3) return 0;
  for (const Vec2& p : points)
    if (!math::IsFinite(p)) {
      Log::Error("Physics2D.OverlapPolygon with a non-finite point; nothing found");
      return 0;
    }
  PrepareForQuery();
  std::vector<ConvexPiece>& pieces = Pieces();
  pieces.clear();
  Decomposer().Decompose(points.data(), points.size(), pieces);
  if (pieces.empty()) return 0;

  PieceCollector cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.identity.SetIdentity();
  cb.out = out;
  // One mark per collider slot, so the index used in ReportFixture is in range.
  _queryMarks.resize(_colliderSlots.size(), 0);
  cb.marks = &_queryMarks;
  // A new stamp makes the marks of earlier queries stale without clearing them.
  cb.stamp = ++_queryStamp;
  b2Vec2 v[ConvexPiece::kMaxVertices];
  for (const ConvexPiece& p : pieces) {
    // A false return stops only one piece's query; without this check the next piece could write
    // past the end of out.
    if (cb.n >= static_cast<int>(out.size())) break;
    for (int i = 0; i < p.count; ++i) v[i] = ToB2(p.v[i]);
    b2PolygonShape shape;
    shape.Set(v, p.count);
    cb.piece = &shape;
    b2AABB box;
    // The points are already in world space, hence the identity transform.
    shape.ComputeAABB(&box, cb.identity, 0);
    world.QueryAABB(&cb, box);
  }
  return cb.n;
}

// Reads the trigger setting at the time of the call.
int Physics2D::OverlapPolygon(std::span<const Vec2> points, std::span<Collider2D*> results,
                              std::uint32_t layerMask) {
  return OverlapPolygon(points, results, layerMask, QueriesHitTriggers());
}

int Physics2D::OverlapPolygon(std::span<const Vec2> points, std::span<Collider2D*> results,
                              std::uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld* w = World();
  // With no world the result is 0, the same as finding nothing.
  return w ? w->Impl().OverlapPolygon(points, results, layerMask, includeTriggers) : 0;
}

}  // namespace cf
