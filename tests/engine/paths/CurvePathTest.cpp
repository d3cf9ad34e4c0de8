#include <gtest/gtest.h>

#include <string>

#include "engine/paths/CurvePath.h"
#include "engine/paths/PathTween.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(PathTest, PolylineEndRules) {
  const Path p({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, PathType::Polyline);
  EXPECT_FLOAT_EQ(p.Length(), 7.0f);
  struct Case {
    float d;
    EndOfPath end;
    Vec3 expected;
  } cases[] = {
      {5, EndOfPath::Loop, {3, 2, 0}},  {9, EndOfPath::Loop, {2, 0, 0}},  {9, EndOfPath::Reverse, {3, 2, 0}},
      {9, EndOfPath::Stop, {3, 4, 0}},  {-1, EndOfPath::Loop, {3, 3, 0}}, {-1, EndOfPath::Reverse, {1, 0, 0}},
      {-1, EndOfPath::Stop, {0, 0, 0}}, {7, EndOfPath::Stop, {3, 4, 0}},  {0, EndOfPath::Loop, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d=" << c.d << " end=" << static_cast<int>(c.end));
    ExpectNear(p.PointAtDistance(c.d, c.end), c.expected);
  }
  ExpectNear(p.DirectionAtDistance(1), {1, 0, 0});
  ExpectNear(p.DirectionAtDistance(9, EndOfPath::Reverse), {0, -1, 0});

  // Closed: the way back to the start counts.
  const Path sq({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, PathType::Polyline, true);
  EXPECT_FLOAT_EQ(sq.Length(), 4.0f);
  ExpectNear(sq.PointAtDistance(3.5f), {0, 0.5f, 0});
  ExpectNear(sq.PointAtDistance(4.5f), {0.5f, 0, 0});
}

TEST(PathTest, CatmullRomPointsAtADistance) {
  // Evenly spaced points on a line: the curve is the line itself, at constant speed.
  const Path line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, PathType::CatmullRom);
  EXPECT_NEAR(line.Length(), 2.0f, 1e-5f);
  ExpectNear(line.PointAtDistance(0.5f), {0.5f, 0, 0});
  ExpectNear(line.PointAtDistance(1.25f), {1.25f, 0, 0});

  // A bend in 3D, 10 samples per segment: the curve passes through every point, a point at a
  // distance lies between the two samples around it, and equal steps give equal chords.
  const std::vector<Vec3> pts = {{0, 0, 0}, {2, 0, 1}, {2, 3, 0}, {-1, 3, -1}};
  const Path c(pts, PathType::CatmullRom, false, 10);
  ASSERT_EQ(c.VertexCount(), 31);
  for (int i = 0; i < 4; ++i) ExpectNear(c.Vertex(i * 10), pts[static_cast<std::size_t>(i)], 1e-5f);
  // The mid-sample of the first segment, by the formula with the mirrored neighbour (-2, 0, -1).
  const Vec3 mid = CatmullRom({-2, 0, -1}, pts[0], pts[1], pts[2], 0.5f);
  ExpectNear(c.Vertex(5), mid, 1e-5f);
  ExpectNear(c.PointAtDistance(c.VertexDistance(5)), mid, 1e-5f);
  const float d = 0.5f * (c.VertexDistance(12) + c.VertexDistance(13));
  ExpectNear(c.PointAtDistance(d), 0.5f * (c.Vertex(12) + c.Vertex(13)), 1e-4f);
  const float step = c.Length() / 50.0f;
  for (int i = 0; i < 50; ++i) {
    const float chord = glm::length(c.PointAtDistance(step * (i + 1), EndOfPath::Stop) -
                                    c.PointAtDistance(step * i, EndOfPath::Stop));
    EXPECT_LE(chord, step + 1e-4f);
    EXPECT_GT(chord, step * 0.9f);
  }
  ExpectNear(c.PointAtDistance(c.Length() + 1.0f, EndOfPath::Stop), pts.back());
  EXPECT_GT(c.Length(), 2.2f + 3.0f + 3.3f);  // longer than the straight chords between points
}

TEST(PathTest, DegeneratePathsAreSafe) {
  const Path none({}, PathType::CatmullRom);
  EXPECT_EQ(none.Length(), 0.0f);
  ExpectNear(none.PointAtDistance(3), {0, 0, 0});
  const Path one({{1, 2, 3}}, PathType::CatmullRom);
  ExpectNear(one.PointAtDistance(3), {1, 2, 3});
  ExpectNear(one.DirectionAtDistance(3), {0, 0, 0});
  const Path same({{1, 1, 0}, {1, 1, 0}}, PathType::Polyline);
  ExpectNear(same.PointAtDistance(0.5f, EndOfPath::Reverse), {1, 1, 0});
}

TEST(PathTest, CurvePathFromDataFollowsItsObject) {
  test::TestRuntime rt;
  std::string err;
  const Template* t = TemplateLibrary::LoadFromText("Test/Mover", R"({
    "name": "Mover", "position": [10, 0],
    "components": [{"type": "CurvePath", "points": [[0, 0], [0, 4]], "pathType": "Polyline"}]
  })",
                                                    &err);
  ASSERT_NE(t, nullptr) << err;
  SceneObject* o = Instantiate(rt.scene(), *t);
  auto* path = o->GetComponent<CurvePath>();
  ASSERT_NE(path, nullptr);
  EXPECT_FLOAT_EQ(path->Length(), 4.0f);
  ExpectNear(path->PointAtDistance(1.0f), {10, 1, 0});
  o->GetTransform().SetLocalScale(Vec3(2.0f));
  EXPECT_FLOAT_EQ(path->Length(), 8.0f);
  ExpectNear(path->PointAtDistance(4.0f), {10, 4, 0});
}

// The tutorial hand: a trace along a Catmull-Rom curve at constant speed, dying with the hand.
TEST(PathTest, TransformTracesAPathAtConstantSpeed) {
  test::TestRuntime rt;
  const Path path({{0, 0, 0}, {4, 2, 0}, {8, 0, 0}, {12, 3, 0}}, PathType::CatmullRom, false, 10);
  SceneObject* hand = rt.scene().CreateObject("Hand");
  Tween t = MoveAlongPath(hand->GetTransform(), path, 2.0f);
  rt.Frames(30);  // a quarter of the way
  ExpectNear(hand->GetTransform().Position(), path.PointAtDistance(path.Length() * 0.25f), 1e-3f);
  rt.Frames(90);
  ExpectNear(hand->GetTransform().Position(), {12, 3, 0});
  EXPECT_FALSE(t.IsActive());
  Tween again = MoveAlongPath(hand->GetTransform(), path, 2.0f).SetLoops(-1);
  Destroy(hand);
  rt.Frames(2);
  EXPECT_FALSE(again.IsActive());
}

}  // namespace
}  // namespace cf
