// Polygon outlines split into pieces Box2D accepts: coverage of concave outlines, outlines that
// would make Box2D abort, and balls on drawn lines.
#include <random>

#include <fmt/core.h>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/ConvexDecomposition.h"

namespace cf::test {
namespace {

// The collision outline of a drawn line, as the border builds it: a band of half-width r, left
// side forward and right side back.
std::vector<Vec2> Band(const std::vector<Vec2>& line, float r) {
  const std::size_t n = line.size();
  // Both sides share one ring: the left point of i goes to slot i, the right one to 2n-1-i. For
  // (0,0), (1,0) and r 0.4 that gives (0,0.4), (1,0.4), (1,-0.4), (0,-0.4), which runs clockwise.
  std::vector<Vec2> out(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // A point takes the direction of the segment that leaves it, and the last point that of the
    // segment before it. The line therefore needs at least two points.
    Vec2 d = i + 1 < n ? line[i + 1] - line[i] : line[i] - line[i - 1];
    const float len = glm::length(d);
    // Two points in the same place have no direction. The zero vector puts both sides on the point
    // itself instead of dividing by zero.
    d = len > 0.00001f ? d / len : Vec2(0);
    out[i] = line[i] + Vec2(-d.y, d.x) * r;
    out[2 * n - 1 - i] = line[i] + Vec2(d.y, -d.x) * r;
  }
  return out;
}

// Samples y at n points from x = 0 to (n - 1) * step, so 81 points at 0.1 span 0 to 8. The plain
// function pointer takes only lambdas without captures.
std::vector<Vec2> Polyline(int n, float step, float (*y)(float)) {
  std::vector<Vec2> line;
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) * step;
    line.push_back({x, y(x)});
  }
  return line;
}

// Even-odd test: each edge that crosses p's height to the right of p flips the answer. In the unit
// square, (0.5, 0.5) has one such edge, x = 1, and is inside. A region covered twice counts as
// outside.
bool InsideOutline(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  // j trails i by one and starts at the last point, which brings in the closing edge. Comparing
  // both ends with the same strict > skips horizontal edges, so the division never sees a zero
  // height.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

// The point must not lie to the right of any edge, which holds only for pieces wound
// counter-clockwise. The small negative limit lets a point on an edge shared by two pieces count
// as inside.
bool InsidePiece(const ConvexPiece& c, Vec2 p) {
  for (int i = 0; i < c.count; ++i) {
    const Vec2 a = c.v[i], b = c.v[(i + 1) % c.count];
    if (math::Cross(b - a, p - a) < -1e-5f) return false;
  }
  return true;
}

// Keeps its sign, so a piece wound the wrong way lowers the sum and shows up in the area check.
float Area(const ConvexPiece& c) {
  return SignedArea(c.v, static_cast<std::size_t>(c.count));
}

struct OutlineCase {
  const char* name;
  std::vector<Vec2> outline;
};

std::vector<OutlineCase> SimpleOutlines() {
  std::vector<OutlineCase> cases;
  cases.push_back({"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  cases.push_back({"L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}});
  // Copies the case added last, so this has to follow the L directly. It checks that the winding
  // of the input makes no difference.
  std::vector<Vec2> cw = cases.back().outline;
  std::reverse(cw.begin(), cw.end());
  cases.push_back({"L clockwise", cw});
  std::vector<Vec2> star, circle;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart with radii 1 and 0.4 in turn: five tips with a concave notch
    // between neighbours.
    const float a = static_cast<float>(i) * kPi / 5.0f, r = i % 2 ? 0.4f : 1.0f;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  for (int i = 0; i < 40; ++i) {
    const float a = static_cast<float>(i) * kPi / 20.0f;
    circle.push_back({2 * std::cos(a), 2 * std::sin(a)});
  }
  cases.push_back({"star", star});
  cases.push_back({"circle of 40", circle});
  std::vector<Vec2> arc;
  for (int i = 0; i < 120; ++i) {
    // Points 0.1 apart on a circle of radius 5. The half-width of 0.4 is far below that radius, so
    // the inner side of the band doesn't fold over itself.
    const float a = static_cast<float>(i) * 0.02f;
    arc.push_back({5 * std::sin(a), 5 - 5 * std::cos(a)});
  }
  cases.push_back({"gently curved drawn line", Band(arc, 0.4f)});
  return cases;
}

TEST(ConvexDecompositionTest, ConcaveOutlinesAreCoveredExactlyByAcceptablePieces) {
  ConvexDecomposer dec;
  // The fixed seed gives the same sample points on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const OutlineCase& c : SimpleOutlines()) {
    SCOPED_TRACE(c.name);
    std::vector<ConvexPiece> pieces;
    const DecompositionStats st = dec.Decompose(c.outline.data(), c.outline.size(), pieces);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(st.dropped, 0);
    float area = 0;
    for (const ConvexPiece& p : pieces) {
      EXPECT_TRUE(ConvexDecomposer::IsAcceptable(p));
      area += Area(p);
    }
    // Gaps lower the sum and overlaps raise it. The two could cancel out, which is why points are
    // sampled as well. The outline's own area needs fabs because a clockwise one is negative.
    EXPECT_NEAR(area, std::fabs(SignedArea(c.outline.data(), c.outline.size())), 1e-3f * area + 1e-4f);
    // Points inside the outline are inside some piece and points outside are in none.
    Vec2 lo = c.outline[0], hi = c.outline[0];
    for (Vec2 p : c.outline) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // Samples fill the outline's bounding box. The square fills its box entirely, so the samples
    // outside come from the other shapes, such as the L's missing corner.
    std::uniform_real_distribution<float> ux(lo.x, hi.x), uy(lo.y, hi.y);
    for (int k = 0; k < 400; ++k) {
      const Vec2 p(ux(rng), uy(rng));
      bool inPiece = false;
      for (const ConvexPiece& piece : pieces) inPiece = inPiece || InsidePiece(piece, p);
      EXPECT_EQ(inPiece, InsideOutline(c.outline, p)) << p.x << ", " << p.y;
    }
  }
}

float DistanceToPolyline(const std::vector<Vec2>& line, Vec2 p) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec2 a = line[i], d = line[i + 1] - a;
    // Projects p onto the segment and clamps to its ends. There is no guard for a segment of zero
    // length, so neighbouring points of the line must differ.
    const float t = math::Clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    best = std::min(best, glm::length(a + d * t - p));
  }
  return best;
}

float DistanceToOutline(const std::vector<Vec2>& poly, Vec2 p) {
  float best = 1e9f;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], d = poly[(i + 1) % poly.size()] - a;
    const float dd = glm::dot(d, d);
    // A repeated point makes an edge of zero length; t = 0 then measures the distance to that
    // point.
    const float t = dd > 0 ? math::Clamp(glm::dot(p - a, d) / dd, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::length(a + d * t - p));
  }
  return best;
}

// Winding number of the outline around p (a band that crosses itself covers its crossings twice).
int Winding(const std::vector<Vec2>& poly, Vec2 p) {
  // Counts upward edges with p on their left as +1 and downward edges with p on their right as -1.
  // Band runs clockwise for a line drawn towards +x, so its inside gives -1 and callers must
  // compare with != 0. InsideOutline would not do here, as it takes a doubly covered crossing for
  // outside.
  int w = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    if (a.y <= p.y) {
      if (b.y > p.y && math::Cross(b - a, p - a) > 0) ++w;
    } else if (b.y <= p.y && math::Cross(b - a, p - a) < 0) {
      --w;
    }
  }
  return w;
}

TEST(ConvexDecompositionTest, BandsOfDrawnLinesWithSharpTurnsHoldTheirLine) {
  // The band of a line with sharp turns crosses itself on the inside of each turn.
  struct Line {
    const char* name;
    std::vector<Vec2> points;
  };
  std::vector<Line> lines;
  // The height falls from 2 to 0 and climbs back over each 2 units of x, so the line turns sharply
  // at every whole x.
  lines.push_back(
      {"zigzag", Polyline(150, 0.1f, [](float x) { return std::fabs(std::fmod(x, 2.0f) - 1.0f) * 2.0f; })});
  lines.push_back({"wave", Polyline(200, 0.08f, [](float x) { return std::sin(x * 1.3f) * 1.5f; })});
  lines.push_back({"V", Polyline(81, 0.1f, [](float x) { return std::fabs(x - 4.0f) * 0.8f; })});
  // Each straight run is 0.4 long, no longer than the band's half-width, so the sides fold over at
  // both corners.
  lines.push_back({"right angles",
                   {{0, 0}, {0.2f, 0}, {0.4f, 0}, {0.4f, 0.2f}, {0.4f, 0.4f}, {0.6f, 0.4f}, {0.8f, 0.4f}}});
  ConvexDecomposer dec;
  std::mt19937 rng(11);
  for (const Line& l : lines) {
    SCOPED_TRACE(l.name);
    const std::vector<Vec2> band = Band(l.points, 0.4f);
    std::vector<ConvexPiece> pieces;
    dec.Decompose(band.data(), band.size(), pieces);
    Vec2 lo = l.points[0], hi = l.points[0];
    for (Vec2 p : l.points) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The box reaches 1 beyond the line, more than the 0.4 half-width, so that some samples fall
    // clear of the band.
    std::uniform_real_distribution<float> ux(lo.x - 1, hi.x + 1), uy(lo.y - 1, hi.y + 1);
    int checked = 0;
    for (int k = 0; k < 3000; ++k) {
      const Vec2 p(ux(rng), uy(rng));
      bool covered = false;
      for (const ConvexPiece& piece : pieces) covered = covered || InsidePiece(piece, p);
      // No hole where the band is (its own edge aside), and nothing far from the line, as the
      // convex hull of the band would give. Around the corners the band's outline is ragged and
      // the pieces may round it out.
      if (Winding(band, p) != 0 && DistanceToOutline(band, p) > 0.02f) {
        EXPECT_TRUE(covered) << p.x << ", " << p.y;
      }
      // The half-width of 0.4 plus 0.05 of slack for rounded corners.
      if (DistanceToPolyline(l.points, p) > 0.45f) {
        EXPECT_FALSE(covered) << p.x << ", " << p.y;
      }
      ++checked;
    }
    EXPECT_GT(checked, 500);
  }
}

// The order matters: the collider test below picks the sliver by index 6 and the bowtie by index
// 9. Add new cases at the end.
std::vector<OutlineCase> BadOutlines() {
  const float nan = std::nanf("");
  std::vector<OutlineCase> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"two points", {{0, 0}, {1, 0}}});
  cases.push_back({"three collinear", {{0, 0}, {1, 0}, {2, 0}}});
  cases.push_back({"four collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}});
  cases.push_back({"all the same point", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}});
  cases.push_back({"closer than the weld distance", {{0, 0}, {0.001f, 0}, {0.001f, 0.001f}, {0, 0.001f}}});
  // Three distinct points that enclose an area of only 0.00005, so counting distinct points would
  // not catch it.
  cases.push_back({"sliver", {{0, 0}, {5, 0}, {10, 0.00002f}}});
  cases.push_back(
      {"duplicates and a spike", {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {3, 3}, {2, 2}, {0, 2}}});
  cases.push_back({"non-finite points", {{0, 0}, {nan, 1}, {2, 0}, {2, 2}, {INFINITY, 0}, {0, 2}}});
  // The diagonals cross at (1, 1) and the two halves wind in opposite directions, so the signed
  // area is exactly 0 although there is something to cover.
  cases.push_back({"bowtie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}});
  // The corner (2, 0) lies in the middle of the bottom edge from (0, 0) to (4, 0).
  cases.push_back({"touching itself", {{0, 0}, {4, 0}, {4, 2}, {2, 0}, {2, 2}, {0, 2}}});
  // A line that doubles back on itself: the inside of its band crosses over.
  cases.push_back({"hairpin line", Band({{0, 0}, {3, 0}, {3.05f, 0.05f}, {0, 0.1f}}, 0.4f)});
  std::vector<Vec2> scribble;
  // Seeded on each call, so every call returns the same scribble.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-3, 3);
  for (int i = 0; i < 60; ++i) scribble.push_back({u(rng), u(rng)});
  cases.push_back({"random scribble", scribble});
  // 3000 line points become an outline of 6000.
  std::vector<Vec2> longLine = Band(Polyline(3000, 0.01f, [](float x) { return std::sin(x); }), 0.4f);
  cases.push_back({"outline longer than the limit", longLine});
  return cases;
}

TEST(ConvexDecompositionTest, OutlinesThatWouldAbortBox2DGiveOnlyAcceptablePieces) {
  ConvexDecomposer dec;
  for (const OutlineCase& c : BadOutlines()) {
    SCOPED_TRACE(c.name);
    std::vector<ConvexPiece> pieces;
    dec.Decompose(c.outline.data(), c.outline.size(), pieces);
    // No pieces at all is a valid answer here; what counts is that none of those returned is
    // unacceptable.
    for (const ConvexPiece& p : pieces) EXPECT_TRUE(ConvexDecomposer::IsAcceptable(p));
  }
}

using PolygonColliderTest = PhysicsTest;

TEST_F(PolygonColliderTest, BadOutlinesNeverReachBox2DAndBallsStillCollide) {
  // Box2D aborts the process on a bad polygon, so reaching the end of this test is the check.
  LogCapture log;
  // Filled in the order of BadOutlines, so an index means the same case in both.
  std::vector<PolygonCollider2D*> polys;
  for (const OutlineCase& c : BadOutlines()) {
    SceneObject* o = Make(c.name, Vec2(0, 0));
    auto* p = o->AddComponent<PolygonCollider2D>();
    p->SetPoints(c.outline);
    polys.push_back(p);
  }
  SceneObject* body = Make("Falling", Vec2(0, 10));
  // Automatic mass makes the body derive its mass from its shapes, here from an outline with
  // almost no area.
  body->AddComponent<Body2D>()->SetUseAutoMass(true);
  body->AddComponent<PolygonCollider2D>()->SetPoints(BadOutlines()[6].outline);  // a sliver, dynamic
  Ball("Ball", Vec2(1, 4));
  Steps(50);
  EXPECT_TRUE(log.Contains("non-finite", LogLevel::Error));
  EXPECT_GT(polys[9]->ShapeCount(), 0) << "the bowtie keeps what it can";
}

TEST_F(PolygonColliderTest, EdgeRadiusOfBoxesAndEdgesRoundsTheShapeAndRefusesNonFiniteValues) {
  auto* box = Make("Box", Vec2(0, 0))->AddComponent<BoxCollider2D>();
  box->SetSize(Vec2(2, 2));
  auto* edge = Make("Edge", Vec2(10, 0))->AddComponent<EdgeCollider2D>();
  const Vec2 line[] = {{-1, 0}, {1, 0}};
  edge->SetPoints(line);
  // A generic lambda, since the box and the edge share these methods but are different types. The
  // bare half height is 1 for the box of height 2 and 0 for the flat edge.
  const auto check = [](auto* collider, float bareHalfHeight) {
    SCOPED_TRACE(collider->Type().name);
    const auto halfHeight = [&] {
      Vec2 lo, hi;
      collider->GetBounds(lo, hi);
      return 0.5f * (hi.y - lo.y);
    };
    // A negative radius is stored as 0, which also gives the bare shape to measure from.
    collider->SetEdgeRadius(-1.0f);
    EXPECT_EQ(collider->EdgeRadius(), 0.0f);
    const float bare = halfHeight();
    EXPECT_NEAR(bare, bareHalfHeight, 0.02f);
    collider->SetEdgeRadius(0.2f);
    // Measured against the bare height just read, so any margin already in the bounds cancels out
    // and the tolerance can be tight.
    EXPECT_NEAR(halfHeight(), bare + 0.2f, 1e-5f);
    LogCapture log;
    collider->SetEdgeRadius(std::nanf(""));
    EXPECT_TRUE(log.Contains(collider->Type().name + " on \"" + collider->GetObject()->Name() +
                                 "\": SetEdgeRadius got a non-finite value; ignored",
                             LogLevel::Error));
    EXPECT_EQ(collider->EdgeRadius(), 0.2f);
    EXPECT_NEAR(halfHeight(), bare + 0.2f, 1e-5f);
  };
  check(box, 1.0f);
  check(edge, 0.0f);
}

TEST_F(PolygonColliderTest, PolygonAndEdgeRefuseAWholeOutlineWithANonFinitePoint) {
  const Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Vec2 bad[] = {{0, 0}, {2, 0}, {2, std::nanf("")}, {0, 2}};
  const auto check = [&](auto* collider) {
    SCOPED_TRACE(collider->Type().name);
    // A good outline goes in first, so there is something to keep when the bad one is refused.
    collider->SetPoints(square);
    LogCapture log;
    collider->SetPoints(bad);
    EXPECT_TRUE(log.Contains(collider->Type().name + " on \"" + collider->GetObject()->Name() +
                                 "\": SetPoints got a non-finite value; ignored",
                             LogLevel::Error));
    // One error for the call, even though the outline has other points that are fine.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(collider->Points(), std::vector<Vec2>(std::begin(square), std::end(square)));
  };
  check(Make("Polygon", Vec2(0, 0))->AddComponent<PolygonCollider2D>());
  check(Make("Edge", Vec2(5, 0))->AddComponent<EdgeCollider2D>());
}

TEST_F(PolygonColliderTest, BallRestsOnADrawnConcaveBandAndDoesNotPassItAt20UnitsPerSecond) {
  // A V-shaped drawn line: a long concave band of 2 x 81 points.
  std::vector<Vec2> line;
  // x runs from -4 to 4 with the lowest point of the V at the origin.
  for (int i = 0; i <= 80; ++i) {
    const float x = -4.0f + 0.1f * static_cast<float>(i);
    line.push_back({x, std::fabs(x) * 0.8f});
  }
  const std::vector<Vec2> band = Band(line, 0.4f);
  SceneObject* border = Make("Border", Vec2(0, 0));
  border->SetLayer(Layers::NameToLayer("Border"));
  border->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
  auto* poly = border->AddComponent<PolygonCollider2D>();
  poly->SetPoints(band);
  // The V is concave, so a single convex piece would fill the space between its arms.
  EXPECT_GE(poly->ShapeCount(), 3);
  EXPECT_EQ(poly->DroppedPieces(), 0);

  std::vector<SceneObject*> balls;
  for (int i = 0; i < 5; ++i) {
    SceneObject* b = Ball(fmt::format("B{}", i), Vec2(-2.0f + static_cast<float>(i), 4.0f), 0.25f,
                          Layers::NameToLayer("SmallBall0"));
    // At 20 units per second a ball moves 0.4 in one Simulate call of 0.02 s, more than its radius
    // of 0.25.
    b->GetComponent<Body2D>()->SetVelocity(Vec2(0, -20));
    balls.push_back(b);
  }
  Steps(150);
  for (SceneObject* b : balls) {
    const Vec2 p = Pos(b);
    SCOPED_TRACE(b->Name());
    // Rests in the bottom of the V, on top of the band: its centre at least a radius above the
    // band's upper side there, and not below the line.
    EXPECT_LT(std::fabs(p.x), 1.0f);
    EXPECT_GT(p.y, std::fabs(p.x) * 0.8f + 0.4f);
    EXPECT_FALSE(InsideOutline(band, p));
  }
}

TEST_F(PolygonColliderTest, GrowingOutlineKeepsTheContactsItHas) {
  SceneObject* border = Make("Border", Vec2(0, 0));
  auto* poly = border->AddComponent<PolygonCollider2D>();
  auto* log = border->AddComponent<EventLog>();
  std::vector<Vec2> line = {{-3, 0}, {-2.9f, 0}};
  poly->SetPoints(Band(line, 0.4f));
  // The ball's underside starts at 0.66 - 0.25 = 0.41, just above the band's top at 0.4, so it
  // settles with hardly any fall.
  SceneObject* ball = Ball("Ball", Vec2(-2.95f, 0.66f));
  Steps(20);
  ASSERT_EQ(log->enters, 1);
  for (int i = 0; i < 50; ++i) {  // the line is drawn on, one point per step
    line.push_back({line.back().x + 0.12f, 0.0f});
    // Replaces the whole outline while the ball rests on its first part. If that contact were
    // dropped and made anew, the border would get an exit event.
    poly->SetPoints(Band(line, 0.4f));
    Steps(1);
  }
  EXPECT_EQ(log->exits, 0);
  EXPECT_NEAR(Pos(ball).y, 0.4f + 0.25f, 0.03f);
}

}  // namespace
}  // namespace cf::test
