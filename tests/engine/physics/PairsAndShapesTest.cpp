// Pair-wise collision ignore, and overlap queries by a polygon given in world space.
#include <algorithm>
#include <array>
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsInternal.h"

namespace cf::test {
namespace {

using PairsAndShapesTest = PhysicsTest;

CircleCollider2D* CircleOf(SceneObject* o) {
  return o->GetComponent<CircleCollider2D>();
}
BoxCollider2D* BoxOf(SceneObject* o) {
  return o->GetComponent<BoxCollider2D>();
}

TEST_F(PairsAndShapesTest, AnIgnoredPairPassesThroughWhileOthersOfTheSameLayersStillCollide) {
  SceneObject* floor = Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  floor->AddComponent<EventLog>();
  SceneObject* ghost = Ball("Ghost", Vec2(-2, 2));
  SceneObject* solid = Ball("Solid", Vec2(2, 2));
  Physics2D::IgnoreCollision(*CircleOf(ghost), *BoxOf(floor));
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(*BoxOf(floor), *CircleOf(ghost))) << "either order";
  EXPECT_FALSE(Physics2D::GetIgnoreCollision(*BoxOf(floor), *CircleOf(solid)));
  Steps(60);
  EXPECT_LT(Pos(ghost).y, -3.0f) << "fell through the floor";
  EXPECT_NEAR(Pos(solid).y, 0.75f, 0.05f) << "rests on it";
  EXPECT_EQ((std::vector<std::string>{"Floor.Enter(Solid)"}), EventLog::Lines());
}

TEST_F(PairsAndShapesTest, IgnoringAPairInContactEndsTheContactAndUnignoringRestoresIt) {
  SceneObject* floor = Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  floor->AddComponent<EventLog>();
  SceneObject* ball = Ball("Ball", Vec2(0, 0.76f));
  Steps(20);
  ASSERT_EQ((std::vector<std::string>{"Floor.Enter(Ball)"}), EventLog::Lines());
  Physics2D::IgnoreCollision(*CircleOf(ball), *BoxOf(floor));
  Steps(1);
  EXPECT_EQ((std::vector<std::string>{"Floor.Enter(Ball)", "Floor.Exit(Ball)"}), EventLog::Lines());
  Steps(3);
  EXPECT_LT(Pos(ball).y, 0.7f) << "sinking into the floor";
  // Unignored while it overlaps the floor: the contact comes back and the solver pushes it out.
  Physics2D::IgnoreCollision(*CircleOf(ball), *BoxOf(floor), false);
  EXPECT_FALSE(Physics2D::GetIgnoreCollision(*CircleOf(ball), *BoxOf(floor)));
  Steps(1);
  EXPECT_EQ(EventLog::Lines().back(), "Floor.Enter(Ball)");
}

TEST_F(PairsAndShapesTest, TriggersIgnoreTheirPairToo) {
  SceneObject* zone = Trigger("Zone", Vec2(0, 0), Vec2(4, 4));
  zone->AddComponent<EventLog>();
  SceneObject* a = Ball("A", Vec2(-1, 0));
  SceneObject* b = Ball("B", Vec2(1, 0));
  a->GetComponent<Body2D>()->SetGravityScale(0.0f);
  b->GetComponent<Body2D>()->SetGravityScale(0.0f);
  Physics2D::IgnoreCollision(*BoxOf(zone), *CircleOf(a));
  Steps(2);
  EXPECT_EQ((std::vector<std::string>{"Zone.TriggerEnter(B)"}), EventLog::Lines());
}

TEST_F(PairsAndShapesTest, APairIsUndoneWhenEitherColliderIsDestroyedButKeptWhileOneIsDisabled) {
  SceneObject* floor = Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  SceneObject* first = Ball("First", Vec2(0, 3));
  Physics2D::IgnoreCollision(*CircleOf(first), *BoxOf(floor));
  // Disabled and enabled again: still ignored.
  CircleOf(first)->SetEnabled(false);
  CircleOf(first)->SetEnabled(true);
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(*CircleOf(first), *BoxOf(floor)));
  const ObjectId firstId = CircleOf(first)->Id();
  EXPECT_EQ(World().Impl().ignoredPairs.Count(), 1u);
  Destroy(first);
  S().FlushDestroyed();
  EXPECT_EQ(World().Impl().ignoredPairs.Count(), 0u) << "forgotten with the collider";
  // A new collider (it may reuse the registry slot of the old one) is not ignored.
  SceneObject* second = Ball("Second", Vec2(0, 3));
  EXPECT_NE(CircleOf(second)->Id(), firstId);
  EXPECT_FALSE(Physics2D::GetIgnoreCollision(*CircleOf(second), *BoxOf(floor)));
  Steps(60);
  EXPECT_NEAR(Pos(second).y, 0.75f, 0.05f);
}

TEST_F(PairsAndShapesTest, BadPairsAreRefused) {
  SceneObject* a = Ball("A", Vec2(0, 3));
  Physics2D::IgnoreCollision(*CircleOf(a), *CircleOf(a));
  EXPECT_FALSE(Physics2D::GetIgnoreCollision(*CircleOf(a), *CircleOf(a)));
  EXPECT_EQ(World().Impl().ignoredPairs.Count(), 0u);
}

TEST_F(PairsAndShapesTest, APolygonOverlapFindsWhatIsInsideAConcaveOutlineOnceEach) {
  // A U open at the top: arms x -3..-1 and 1..3, floor y 0..1, arms up to y 4.
  const std::array<Vec2, 8> u = {Vec2(-3, 0), Vec2(3, 0),  Vec2(3, 4),  Vec2(1, 4),
                                 Vec2(1, 1),  Vec2(-1, 1), Vec2(-1, 4), Vec2(-3, 4)};
  Wall("InNotch", Vec2(0, 3), Vec2(1.2f, 1.2f));          // between the arms: outside the outline
  Wall("OnArm", Vec2(-2, 3), Vec2(0.5f, 0.5f));           // inside the left arm
  Wall("Across", Vec2(0, 0.5f), Vec2(5.0f, 0.4f));        // along the floor, over several pieces
  Trigger("TriggerOnArm", Vec2(2, 3), Vec2(0.5f, 0.5f));  // a trigger in the right arm
  Wall("Away", Vec2(10, 10), Vec2(1, 1));
  std::array<Collider2D*, 8> found{};
  std::vector<std::string> names;
  auto collect = [&](int n) {
    names.clear();
    for (int i = 0; i < n; ++i) names.push_back(found[static_cast<std::size_t>(i)]->GetObject()->Name());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ((std::vector<std::string>{"Across", "OnArm", "TriggerOnArm"}),
            collect(Physics2D::OverlapPolygon(u, found, Physics2D::kAllLayers, true)));
  EXPECT_EQ((std::vector<std::string>{"Across", "OnArm"}),
            collect(Physics2D::OverlapPolygon(u, found, Physics2D::kAllLayers, false)));
  // Clockwise, with the closing point repeated: the same.
  std::vector<Vec2> cw(u.rbegin(), u.rend());
  cw.push_back(cw.front());
  EXPECT_EQ((std::vector<std::string>{"Across", "OnArm"}),
            collect(Physics2D::OverlapPolygon(cw, found, Physics2D::kAllLayers, false)));
  // A buffer of one stops at one.
  std::array<Collider2D*, 1> one{};
  EXPECT_EQ(Physics2D::OverlapPolygon(u, one, Physics2D::kAllLayers, true), 1);
  // Degenerate outlines find nothing; nothing is left in the scene by any of these queries.
  const std::size_t objects = S().ObjectCount();
  const std::array<Vec2, 2> two = {Vec2(0, 0), Vec2(1, 1)};
  const std::array<Vec2, 3> flat = {Vec2(-5, 0.5f), Vec2(0, 0.5f), Vec2(5, 0.5f)};
  const std::array<Vec2, 3> nan = {Vec2(0, 0), Vec2(std::nanf(""), 1), Vec2(1, 0)};
  EXPECT_EQ(Physics2D::OverlapPolygon(two, found), 0);
  EXPECT_EQ(Physics2D::OverlapPolygon(flat, found), 0);
  EXPECT_EQ(Physics2D::OverlapPolygon(nan, found), 0);
  EXPECT_EQ(S().ObjectCount(), objects);
}

}  // namespace
}  // namespace cf::test
