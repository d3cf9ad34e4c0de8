// Ray casts and overlaps into caller-owned buffers, with layer masks and triggers.
#include <array>
#include <cmath>
#include <vector>

#include <fmt/core.h>

#include "PhysicsFixture.h"

namespace cf::test {
namespace {

using QueriesTest = PhysicsTest;

TEST_F(QueriesTest, RaycastAllReportsTriggersAndSolidsNearestFirstAndStopsAtAFullBuffer) {
  // Along +x: trigger at 2, solid at 4, trigger at 6, solid at 8, each 1 wide.
  Trigger("T2", Vec2(2, 0), Vec2(1, 1));
  Wall("S4", Vec2(4, 0), Vec2(1, 1));
  Trigger("T6", Vec2(6, 0), Vec2(1, 1));
  Wall("S8", Vec2(8, 0), Vec2(1, 1));
  std::array<RaycastHit2D, 4> all;
  ASSERT_EQ(Physics2D::RaycastAll(Vec2(0, 0), Vec2(1, 0), 20.0f, all, Physics2D::kAllLayers, true), 4);
  const char* order[] = {"T2", "S4", "T6", "S8"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(all[static_cast<std::size_t>(i)].collider->GetObject()->Name(), order[i]);
    EXPECT_NEAR(all[static_cast<std::size_t>(i)].distance, 1.5f + 2.0f * static_cast<float>(i), 1e-3f);
    EXPECT_NEAR(all[static_cast<std::size_t>(i)].normal.x, -1.0f, 1e-3f);
  }
  // A buffer of 2 keeps the 2 nearest, whatever order Box2D found them in.
  std::array<RaycastHit2D, 2> two;
  ASSERT_EQ(Physics2D::RaycastAll(Vec2(0, 0), Vec2(1, 0), 20.0f, two, Physics2D::kAllLayers, true), 2);
  EXPECT_EQ(two[0].collider->GetObject()->Name(), "T2");
  EXPECT_EQ(two[1].collider->GetObject()->Name(), "S4");
  // Without triggers, and the nearest-only form.
  ASSERT_EQ(Physics2D::RaycastAll(Vec2(0, 0), Vec2(1, 0), 20.0f, two, Physics2D::kAllLayers, false), 2);
  EXPECT_EQ(two[0].collider->GetObject()->Name(), "S4");
  EXPECT_EQ(two[1].collider->GetObject()->Name(), "S8");
  const RaycastHit2D first = Physics2D::Raycast(Vec2(0, 0), Vec2(1, 0), 20.0f, Physics2D::kAllLayers, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.collider->GetObject()->Name(), "S4");
  EXPECT_FALSE(Physics2D::Raycast(Vec2(0, 0), Vec2(1, 0), 1.0f)) << "too short";
  EXPECT_FALSE(Physics2D::Raycast(Vec2(0, 0), Vec2(0, 0), 10.0f)) << "no direction";
}

TEST_F(QueriesTest, LayerMasksFilterQueries) {
  const int border = Layers::NameToLayer("Border");
  SceneObject* a = Wall("A", Vec2(0, 0), Vec2(1, 1));
  SceneObject* b = Wall("B", Vec2(0, 0), Vec2(2, 2));
  b->SetLayer(border);
  std::array<Collider2D*, 8> found{};
  EXPECT_EQ(Physics2D::OverlapPoint(Vec2(0.1f, 0.1f), found), 2);
  ASSERT_EQ(Physics2D::OverlapPoint(Vec2(0.1f, 0.1f), found, Layers::Mask(border)), 1);
  EXPECT_EQ(found[0]->GetObject(), b);
  ASSERT_EQ(Physics2D::OverlapCircle(Vec2(3, 0), 2.6f, found, ~Layers::Mask(border)), 1);
  EXPECT_EQ(found[0]->GetObject(), a);
  // "Ignore Raycast" is left out of the default ray mask.
  a->SetLayer(2);
  const RaycastHit2D hit = Physics2D::Raycast(Vec2(-5, 0), Vec2(1, 0), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider->GetObject(), b);
}

TEST_F(QueriesTest, OverlapsFillTheBufferOnceEachAndSeeShapeChangesAtOnce) {
  for (int i = 0; i < 10; ++i) Wall(fmt::format("W{}", i), Vec2(static_cast<float>(i), 0), Vec2(0.5f, 0.5f));
  std::array<Collider2D*, 4> small{};
  EXPECT_EQ(Physics2D::OverlapCircle(Vec2(4.5f, 0), 20.0f, small), 4);
  std::array<Collider2D*, 16> big{};
  EXPECT_EQ(Physics2D::OverlapCircle(Vec2(4.5f, 0), 20.0f, big), 10);
  EXPECT_EQ(Physics2D::OverlapCircle(Vec2(0, 1), 0.7f, big), 0);
  // A polygon set and queried in the same frame, as the lasso does with its outline.
  SceneObject* loop = Make("Loop", Vec2(0, 0));
  auto* poly = loop->AddComponent<PolygonCollider2D>();
  poly->SetTrigger(true);
  const Vec2 outline[] = {{-0.2f, -1}, {3.2f, -1}, {3.2f, 1}, {2.8f, 1}, {2.8f, -0.6f}, {-0.2f, -0.6f}};
  poly->SetPoints(outline);
  std::array<Collider2D*, 16> inside{};
  // Its convex hull would also take in W1 and W2; the L itself reaches W3 only.
  ASSERT_EQ(Physics2D::OverlapCollider(*poly, inside), 1);
  EXPECT_EQ(inside[0]->GetObject()->Name(), "W3");
}

TEST_F(QueriesTest, DebugShapesAreTheWorldsShapesInWorldUnitsWithTheirBodyState) {
  SceneObject* wall = Wall("Wall", Vec2(4, 0), Vec2(2, 1), 90.0f);
  Trigger("Zone", Vec2(-4, 0), Vec2(1, 1));
  SceneObject* ball = Ball("Ball", Vec2(0, 5), 0.5f);
  auto* edge = Make("Edge", Vec2(0, -3))->AddComponent<EdgeCollider2D>();
  const Vec2 line[] = {{-1, 0}, {1, 0}, {2, 1}};
  edge->SetPoints(line);
  edge->SetEdgeRadius(0.2f);
  Steps(1);
  std::vector<DebugShape2D> shapes(3);  // stale entries are cleared
  Physics2D::CollectDebugShapes(shapes);
  int circles = 0, polygons = 0, segments = 0, triggers = 0;
  for (const DebugShape2D& s : shapes) {
    triggers += s.trigger ? 1 : 0;
    if (s.kind == DebugShape2D::Kind::Circle) {
      ++circles;
      EXPECT_EQ(s.state, DebugShape2D::State::Awake);
      EXPECT_NEAR(s.radius, 0.5f, 1e-4f);
      EXPECT_NEAR(s.v[0].x, ball->GetTransform().Position().x, 1e-4f);
      EXPECT_NEAR(s.v[0].y, ball->GetTransform().Position().y, 1e-4f);
    } else if (s.kind == DebugShape2D::Kind::Segment) {
      ++segments;
      EXPECT_EQ(s.state, DebugShape2D::State::Static);
      EXPECT_NEAR(s.radius, 0.2f, 0.02f);
      EXPECT_NEAR(s.v[0].y, -3.0f, 0.3f);
    } else if (!s.trigger) {
      ++polygons;
      ASSERT_EQ(s.count, 4);
      // Turned a quarter: 1 wide along x and 2 tall, round x 4.
      for (int i = 0; i < s.count; ++i) {
        EXPECT_NEAR(std::abs(s.v[i].x - 4.0f), 0.5f, 0.02f);
        EXPECT_NEAR(std::abs(s.v[i].y), 1.0f, 0.02f);
      }
    }
  }
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(polygons, 1);
  EXPECT_EQ(segments, 2);
  EXPECT_EQ(triggers, 1);
  // A destroyed object's shapes go with it.
  Destroy(wall);
  Steps(1);
  Physics2D::CollectDebugShapes(shapes);
  EXPECT_EQ(shapes.size(), 4u);
}

}  // namespace
}  // namespace cf::test
