#include "engine/physics/ConvexDecomposition.h"

#include <algorithm>

namespace cf {
namespace {

inline float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
inline float DistSq(Vec2 a, Vec2 b) {
  Vec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}
constexpr float kWeldSq = ConvexDecomposer::kWeldDistance * ConvexDecomposer::kWeldDistance;
// sin of the smallest corner angle kept while cleaning (about 0.06 degrees).
constexpr float kCollinearSin = 1e-3f;

double PieceArea(const Vec2* v, int n) {
  double a = 0.0;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = v[i], q = v[(i + 1) % n];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return 0.5 * a;
}

}  // namespace

float SignedArea(const Vec2* points, std::size_t count) {
  double a = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 p = points[i], q = points[(i + 1) % count];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return static_cast<float>(0.5 * a);
}

bool ConvexDecomposer::IsAcceptable(const ConvexPiece& piece) {
  const int n = piece.count;
  if (n < 3 || n > ConvexPiece::kMaxVertices) return false;
  for (int i = 0; i < n; ++i) {
    if (!math::IsFinite(piece.v[i])) return false;
    for (int j = i + 1; j < n; ++j)
      if (DistSq(piece.v[i], piece.v[j]) < kWeldSq) return false;
  }
  // Every corner on the inner side of every edge: left turns alone would also pass a star.
  for (int i = 0; i < n; ++i) {
    const Vec2 a = piece.v[i], b = piece.v[(i + 1) % n];
    if (Cross(b - a, piece.v[(i + 2) % n] - b) <= 0.0f) return false;
    for (int k = 2; k < n; ++k)
      if (Cross(b - a, piece.v[(i + k) % n] - a) < 0.0f) return false;
  }
  return PieceArea(piece.v, n) >= kMinPieceArea;
}

void ConvexDecomposer::Clean(const Vec2* points, std::size_t count, DecompositionStats& stats) {
  _pts.clear();
  if (count > kMaxOutlinePoints) {
    stats.truncated = true;
    count = kMaxOutlinePoints;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 p = points[i];
    if (!math::IsFinite(p) || std::fabs(p.x) > 1e6f || std::fabs(p.y) > 1e6f) {
      stats.cleaned = true;
      continue;
    }
    if (!_pts.empty() && DistSq(_pts.back(), p) < kWeldSq) {
      stats.cleaned = true;
      continue;
    }
    _pts.push_back(p);
  }
  while (_pts.size() >= 2 && DistSq(_pts.front(), _pts.back()) < kWeldSq) _pts.pop_back();
  if (RemoveLocalLoops()) stats.cleaned = true;

  // Collinear points and spikes (the outline going straight back on itself) carry no area and
  // would give Box2D collinear or welded pieces. Removing one can expose another, so repeat.
  bool changed = true;
  while (changed && _pts.size() >= 3) {
    changed = false;
    std::size_t w = 0;
    const std::size_t n = _pts.size();
    for (std::size_t r = 0; r < n; ++r) {
      const Vec2 a = w > 0 ? _pts[w - 1] : _pts[n - 1];
      const Vec2 b = _pts[r];
      const Vec2 c = _pts[(r + 1) % n];
      const Vec2 e1 = b - a, e2 = c - b;
      const float l1 = glm::length(e1), l2 = glm::length(e2);
      if (l1 < kWeldDistance || std::fabs(Cross(e1, e2)) <= kCollinearSin * l1 * l2) {
        changed = true;
        continue;
      }
      _pts[w++] = b;
    }
    _pts.resize(w);
    if (changed) stats.cleaned = true;
  }
  if (_pts.size() < 3) {
    _pts.clear();
    return;
  }
  float area = SignedArea(_pts.data(), _pts.size());
  if (std::fabs(area) < kMinPieceArea) {
    _pts.clear();
    return;
  }
  if (area < 0.0f) std::reverse(_pts.begin(), _pts.end());

  Vec2 lo = _pts[0], hi = _pts[0];
  for (const Vec2& p : _pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const Vec2 ext = hi - lo;
  _areaEps = std::max(1e-9f * (ext.x * ext.x + ext.y * ext.y), 1e-12f);
}

bool ConvexDecomposer::RemoveLocalLoops() {
  // The band around a drawn line crosses itself on the inner side of every sharp turn: the
  // offset points of the two directions overlap in a small loop. Cutting each loop at its
  // crossing point leaves the outline the player sees. Only crossings within a short stretch
  // are cut; a line that crosses itself far along is left to the triangulation.
  constexpr std::size_t kWindow = 24;
  bool any = false;
  std::size_t guard = 0;
  for (std::size_t i = 0; i < _pts.size() && _pts.size() >= 4 && guard < 4 * kMaxOutlinePoints; ++guard) {
    const std::size_t n = _pts.size();
    const Vec2 a = _pts[i], b = _pts[(i + 1) % n];
    bool cut = false;
    for (std::size_t k = 2; k <= kWindow && k + 1 < n && !cut; ++k) {
      const std::size_t j = (i + k) % n;
      const Vec2 c = _pts[j], d = _pts[(j + 1) % n];
      const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
      if (!((d1 < 0.0f && d2 > 0.0f) || (d1 > 0.0f && d2 < 0.0f))) continue;
      const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
      if (!((d3 < 0.0f && d4 > 0.0f) || (d3 > 0.0f && d4 < 0.0f))) continue;
      const Vec2 x = a + (b - a) * (d1 / (d1 - d2));
      // Points i+1 .. i+k form the loop; the crossing point takes their place.
      if (i + k < n) {
        _pts.erase(_pts.begin() + static_cast<std::ptrdiff_t>(i + 1),
                   _pts.begin() + static_cast<std::ptrdiff_t>(i + k + 1));
        _pts.insert(_pts.begin() + static_cast<std::ptrdiff_t>(i + 1), x);
      } else {
        std::rotate(_pts.begin(), _pts.begin() + static_cast<std::ptrdiff_t>(i), _pts.end());
        _pts.erase(_pts.begin() + 1, _pts.begin() + static_cast<std::ptrdiff_t>(k + 1));
        _pts.insert(_pts.begin() + 1, x);
        i = 0;
      }
      cut = true;
      any = true;
    }
    if (!cut) ++i;
  }
  return any;
}

bool ConvexDecomposer::ConvexAt(int a, int b, int c) const {
  const Vec2 pa = _pts[static_cast<std::size_t>(a)], pb = _pts[static_cast<std::size_t>(b)],
             pc = _pts[static_cast<std::size_t>(c)];
  return Cross(pb - pa, pc - pb) > _areaEps;
}

bool ConvexDecomposer::IsEar(int i) const {
  const int a = _prev[static_cast<std::size_t>(i)], c = _next[static_cast<std::size_t>(i)];
  if (!ConvexAt(a, i, c)) return false;
  const Vec2 A = _pts[static_cast<std::size_t>(a)], B = _pts[static_cast<std::size_t>(i)],
             C = _pts[static_cast<std::size_t>(c)];
  const Vec2 lo = glm::min(A, glm::min(B, C)), hi = glm::max(A, glm::max(B, C));
  for (int j = _next[static_cast<std::size_t>(c)]; j != a; j = _next[static_cast<std::size_t>(j)]) {
    const Vec2 p = _pts[static_cast<std::size_t>(j)];
    if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y) continue;
    // A point of a self-touching outline that sits on a corner of the ear does not block it.
    if (DistSq(p, A) < kWeldSq || DistSq(p, B) < kWeldSq || DistSq(p, C) < kWeldSq) continue;
    if (Cross(B - A, p - A) >= -_areaEps && Cross(C - B, p - B) >= -_areaEps &&
        Cross(A - C, p - C) >= -_areaEps)
      return false;
  }
  return true;
}

void ConvexDecomposer::Triangulate() {
  const int n = static_cast<int>(_pts.size());
  _prev.resize(static_cast<std::size_t>(n));
  _next.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    _prev[static_cast<std::size_t>(i)] = (i + n - 1) % n;
    _next[static_cast<std::size_t>(i)] = (i + 1) % n;
  }
  auto unlink = [&](int i) {
    const int p = _prev[static_cast<std::size_t>(i)], q = _next[static_cast<std::size_t>(i)];
    _next[static_cast<std::size_t>(p)] = q;
    _prev[static_cast<std::size_t>(q)] = p;
  };
  int remaining = n;
  int i = 0;
  int stall = 0;
  while (remaining > 3) {
    if (IsEar(i)) {
      _tris.push_back({_prev[static_cast<std::size_t>(i)], i, _next[static_cast<std::size_t>(i)]});
      const int nxt = _next[static_cast<std::size_t>(i)];
      unlink(i);
      --remaining;
      i = nxt;
      stall = 0;
      continue;
    }
    i = _next[static_cast<std::size_t>(i)];
    if (++stall < remaining) continue;
    // A full turn without an ear: the outline crosses itself. Clip the most convex corner anyway
    // (its triangle may overlap another, which collision tolerates), or drop a flat corner.
    int best = -1;
    float bestCross = _areaEps;
    int flat = i;
    float flatCross = 3.4e38f;
    int j = i;
    do {
      const Vec2 A = _pts[static_cast<std::size_t>(_prev[static_cast<std::size_t>(j)])];
      const Vec2 B = _pts[static_cast<std::size_t>(j)];
      const Vec2 C = _pts[static_cast<std::size_t>(_next[static_cast<std::size_t>(j)])];
      const float cr = Cross(B - A, C - B);
      if (cr > bestCross) {
        bestCross = cr;
        best = j;
      }
      if (std::fabs(cr) < flatCross) {
        flatCross = std::fabs(cr);
        flat = j;
      }
      j = _next[static_cast<std::size_t>(j)];
    } while (j != i);
    const int cut = best >= 0 ? best : flat;
    if (best >= 0)
      _tris.push_back({_prev[static_cast<std::size_t>(cut)], cut, _next[static_cast<std::size_t>(cut)]});
    i = _next[static_cast<std::size_t>(cut)];
    unlink(cut);
    --remaining;
    stall = 0;
  }
  if (remaining == 3 && ConvexAt(_prev[static_cast<std::size_t>(i)], i, _next[static_cast<std::size_t>(i)]))
    _tris.push_back({_prev[static_cast<std::size_t>(i)], i, _next[static_cast<std::size_t>(i)]});
}

bool ConvexDecomposer::TryMerge(Poly& p, const Tri& t) const {
  if (p.count >= ConvexPiece::kMaxVertices) return false;
  const int tv[3] = {t.a, t.b, t.c};
  for (int e = 0; e < 3; ++e) {
    const int x = tv[e], y = tv[(e + 1) % 3], z = tv[(e + 2) % 3];
    for (int k = 0; k < p.count; ++k) {
      if (p.idx[k] != y || p.idx[(k + 1) % p.count] != x) continue;
      const int before = p.idx[(k + p.count - 1) % p.count];
      const int after = p.idx[(k + 2) % p.count];
      if (!ConvexAt(before, y, z) || !ConvexAt(z, x, after)) return false;
      for (int m = p.count; m > k + 1; --m) p.idx[m] = p.idx[m - 1];
      p.idx[k + 1] = z;
      ++p.count;
      return true;
    }
  }
  return false;
}

void ConvexDecomposer::Emit(const Poly& p, std::vector<ConvexPiece>& out, DecompositionStats& stats) const {
  ConvexPiece piece;
  for (int k = 0; k < p.count; ++k) {
    const Vec2 v = _pts[static_cast<std::size_t>(p.idx[k])];
    bool welded = false;
    for (int m = 0; m < piece.count; ++m) welded = welded || DistSq(piece.v[m], v) < kWeldSq;
    if (!welded) piece.v[piece.count++] = v;
  }
  // Corners left flat by welding would reach Box2D as collinear points.
  bool changed = true;
  while (changed && piece.count >= 3) {
    changed = false;
    for (int k = 0; k < piece.count; ++k) {
      const Vec2 a = piece.v[(k + piece.count - 1) % piece.count], b = piece.v[k],
                 c = piece.v[(k + 1) % piece.count];
      if (Cross(b - a, c - b) <= _areaEps) {
        for (int m = k; m + 1 < piece.count; ++m) piece.v[m] = piece.v[m + 1];
        --piece.count;
        changed = true;
        break;
      }
    }
  }
  if (IsAcceptable(piece)) {
    out.push_back(piece);
    ++stats.pieces;
  } else {
    ++stats.dropped;
  }
}

DecompositionStats ConvexDecomposer::Decompose(const Vec2* points, std::size_t count,
                                               std::vector<ConvexPiece>& out) {
  DecompositionStats stats;
  Clean(points, count, stats);
  if (_pts.empty()) {
    if (count > 0) stats.cleaned = true;
    return stats;
  }
  const int n = static_cast<int>(_pts.size());

  bool convex = n <= ConvexPiece::kMaxVertices;
  for (int i = 0; convex && i < n; ++i) {
    convex = ConvexAt((i + n - 1) % n, i, (i + 1) % n);
    const Vec2 a = _pts[static_cast<std::size_t>(i)], b = _pts[static_cast<std::size_t>((i + 1) % n)];
    for (int k = 2; convex && k < n; ++k)
      convex = Cross(b - a, _pts[static_cast<std::size_t>((i + k) % n)] - a) >= 0.0f;
  }
  if (convex) {
    Poly p;
    p.count = n;
    for (int i = 0; i < n; ++i) p.idx[i] = i;
    Emit(p, out, stats);
    return stats;
  }

  _tris.clear();
  _polys.clear();
  Triangulate();
  // Ears come off in order around the outline, so a triangle usually shares an edge with one of
  // the last few pieces; growing those while they stay convex gives pieces of up to 8 corners.
  constexpr std::size_t kLookBack = 4;
  for (const Tri& t : _tris) {
    bool merged = false;
    for (std::size_t k = 0; k < kLookBack && k < _polys.size() && !merged; ++k)
      merged = TryMerge(_polys[_polys.size() - 1 - k], t);
    if (!merged) _polys.push_back(Poly{{t.a, t.b, t.c}, 3});
  }
  for (const Poly& p : _polys) Emit(p, out, stats);
  return stats;
}

}  // namespace cf
