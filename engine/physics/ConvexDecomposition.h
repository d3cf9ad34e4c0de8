#pragma once
// Splitting of polygon outlines into convex pieces that Box2D 2.4 accepts.
//
// Box2D takes the convex hull of whatever it is given (so a concave outline passed whole is
// silently wrong), and it aborts the process on fewer than 3 distinct points, points closer than
// its weld distance, more than 8 vertices, or an area too small to give a centroid. Every piece
// that leaves this file has passed those checks with margin; a piece that cannot is dropped and
// counted, never handed on.
#include <cstddef>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

struct ConvexPiece {
  static constexpr int kMaxVertices = 8;
  Vec2 v[kMaxVertices];
  int count = 0;  // 3..8, counter-clockwise, strictly convex
};

struct DecompositionStats {
  int pieces = 0;
  int dropped = 0;         // pieces refused by the checks (slivers, welded away)
  bool cleaned = false;    // the outline had duplicate, collinear, backtracking or non-finite points
  bool truncated = false;  // the outline had more than kMaxOutlinePoints points
};

class ConvexDecomposer {
 public:
  // Points closer than this are one point. Box2D welds below 0.0025 units and aborts on the
  // result; twice that leaves margin for rounding.
  static constexpr float kWeldDistance = 0.005f;
  // Smallest piece area kept, in square units. Smaller pieces are slivers that Box2D cannot give a
  // centroid or inertia; they are dropped.
  static constexpr float kMinPieceArea = 1e-4f;
  // Outlines longer than this are cut (a drawn line's band has a few hundred points).
  static constexpr std::size_t kMaxOutlinePoints = 4096;

  // Splits a simple polygon given in either winding (closing point optional) into convex pieces,
  // appended to `out`. Degenerate, self-touching or slightly self-crossing outlines are cleaned
  // and split as well as they allow; nothing here throws or aborts. Reuses internal buffers, so
  // repeated calls allocate nothing once the buffers have grown.
  DecompositionStats Decompose(const Vec2* points, std::size_t count, std::vector<ConvexPiece>& out);

  // True when Box2D will accept the piece as it is (the checks above).
  static bool IsAcceptable(const ConvexPiece& piece);

 private:
  struct Tri {
    int a, b, c;
  };
  struct Poly {
    int idx[ConvexPiece::kMaxVertices];
    int count;
  };
  void Clean(const Vec2* points, std::size_t count, DecompositionStats& stats);
  bool RemoveLocalLoops();
  bool IsEar(int i) const;
  void Triangulate();
  bool TryMerge(Poly& p, const Tri& t) const;
  bool ConvexAt(int a, int b, int c) const;
  void Emit(const Poly& p, std::vector<ConvexPiece>& out, DecompositionStats& stats) const;

  std::vector<Vec2> _pts;
  std::vector<int> _prev, _next;
  std::vector<Tri> _tris;
  std::vector<Poly> _polys;
  float _areaEps = 0.0f;
};

// Signed area (positive for counter-clockwise).
float SignedArea(const Vec2* points, std::size_t count);

}  // namespace cf
