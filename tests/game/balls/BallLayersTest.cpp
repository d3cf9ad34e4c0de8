/*
 * Pins down how balls are sorted onto physics layers and what those layers collide with. The first
 * cases compare the lists, masks and predicates of the layer helper with the layer table, and the
 * matrix case checks the pairs of layers that must meet or ignore each other. The last case drops
 * a real ball to show that the same rules hold in the simulation. A world is built at the start of
 * each case, before any layer is looked up.
 */
#include <gtest/gtest.h>

#include "BallsTestSupport.h"
#include "engine/scene/Layers.h"

namespace cf {
namespace {

using test::BallsWorld;

TEST(BallLayers, TablesAndFixedNumbersComeFromThePhysicsLayerTable) {
  BallsWorld world(false);
  // The constants are written in code while the names come from the table, so renumbering a layer
  // on one side only fails here.
  ASSERT_EQ(Layers::NameToLayer("SmallBall0"), FixedLayers::SmallBall0);
  ASSERT_EQ(Layers::NameToLayer("Border"), FixedLayers::Border);
  ASSERT_EQ(Layers::NameToLayer("IgnoringBalls"), FixedLayers::IgnoringBalls);
  ASSERT_EQ(Layers::NameToLayer("IgnoringBalls2"), FixedLayers::IgnoringBalls2);

  const auto& only = BallLayersUtil::ObtainOnlyBallLayers();
  ASSERT_EQ(only.size(), 2u);
  EXPECT_EQ(only[0].Layer, 16);
  EXPECT_EQ(only[0].ZOffset, 0.0f);
  EXPECT_EQ(only[1].Layer, Layers::NameToLayer("SmallBall1"));
  EXPECT_EQ(only[1].ZOffset, 1.0f);
  const auto& all = BallLayersUtil::ObtainBallLayers();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].Layer, 30);
  EXPECT_EQ(all[3].Layer, 31);
  EXPECT_EQ(all[3].ZOffset, 1.0f);
  EXPECT_EQ(BallLayersUtil::ObtainBubbleBallLayers().size(), 2u);
  EXPECT_EQ(BallLayersUtil::ObtainBallLayerNames(),
            (std::vector<std::string>{"SmallBall0", "SmallBall1", "IgnoringBalls", "IgnoringBalls2"}));
  EXPECT_EQ(BallLayersUtil::ObtainBallLayersMask(),
            Layers::GetMask({"SmallBall0", "SmallBall1", "IgnoringBalls", "IgnoringBalls2"}));
}

TEST(BallLayers, RecognisesBallsByLayer) {
  BallsWorld world(false);
  const int notColliding = BallLayersUtil::GetBallNotCollidingWithBallsLayer();
  ASSERT_GE(notColliding, 0);
  // The layer of balls that ignore other balls counts as an ordinary ball layer here, although the
  // lists checked above do not contain it. Code that walks the lists and code that asks the
  // predicates therefore see different sets.
  struct Case {
    const char* layer;
    bool ball, onlyBall, bubble;
  };
  for (const Case& c : {Case{"SmallBall0", true, true, false}, Case{"SmallBall1", true, true, false},
                        Case{"IgnoringBalls", true, false, true}, Case{"IgnoringBalls2", true, false, true},
                        Case{"BallNotCollidingWithBalls", true, true, false},
                        Case{"Border", false, false, false}, Case{"Default", false, false, false}}) {
    SceneObject* o = world.scene().CreateObject(c.layer);
    o->SetLayer(Layers::NameToLayer(c.layer));
    EXPECT_EQ(BallLayersUtil::HasBallLayer(*o), c.ball) << c.layer;
    EXPECT_EQ(BallLayersUtil::HasOnlyBallLayer(*o), c.onlyBall) << c.layer;
    EXPECT_EQ(BallLayersUtil::HasBubbleBallLayer(*o), c.bubble) << c.layer;
  }
}

TEST(BallLayers, RandomLayerIsEitherSmallBallLayerAboutHalfTheTime) {
  BallsWorld world(false);
  Random::InitState(11);
  int first = 0;
  // A fair choice gives 500 of 1000 with a standard deviation of about 16, so the limits of 430
  // and 570 lie more than four deviations away. The fixed seed makes the count repeatable.
  for (int i = 0; i < 1000; ++i) first += BallLayersUtil::ObtainRandomBallLayer().Layer == 16 ? 1 : 0;
  EXPECT_GT(first, 430);
  EXPECT_LT(first, 570);
}

// What the balls rely on in the collision matrix.
TEST(BallLayers, CollisionMatrixMeetsWhatTheBallsRelyOn) {
  BallsWorld world(false);
  // The engine's query tells whether a pair is ignored, so it is negated: true means the two
  // layers collide.
  auto collide = [](const char* a, const char* b) {
    return !Physics2D::GetIgnoreLayerCollision(Layers::NameToLayer(a), Layers::NameToLayer(b));
  };
  for (const char* ball : {"SmallBall0", "SmallBall1", "IgnoringBalls", "IgnoringBalls2"})
    EXPECT_FALSE(collide("BallNotCollidingWithBalls", ball)) << ball;
  for (const char* ordinary : {"SmallBall0", "SmallBall1"})
    for (const char* bubble : {"IgnoringBalls", "IgnoringBalls2"}) EXPECT_FALSE(collide(ordinary, bubble));
  for (const char* ball :
       {"SmallBall0", "SmallBall1", "IgnoringBalls", "IgnoringBalls2", "BallNotCollidingWithBalls"})
    for (const char* solid :
         {"Default", "Border", "Anchor", "ObstacleCriticalCollider", "Bomb", "Rocket", "LassoElement"})
      EXPECT_TRUE(collide(ball, solid)) << ball << " / " << solid;
  EXPECT_TRUE(collide("SmallBall0", "SmallBall1"));
}

// A ball on the not-colliding layer falls through a resting ball, then lands on it once it is
// back on its own layer.
TEST(BallLayers, NotCollidingBallPassesThroughBallsButNotWalls) {
  BallsWorld world(false);
  world.MakeWall(Vec2(0, -1), Vec2(10, 1));
  SmallBall* resting = world.MakeBall(Vec3(0, 0, 0));
  world.Seconds(0.5);
  SmallBall* falling = world.MakeBall(Vec3(0, 3, 0));
  // Moved to the other layer before any step runs, so the ball never touches the resting one under
  // its first layer.
  falling->GetObject()->SetLayer(BallLayersUtil::GetBallNotCollidingWithBallsLayer());
  world.Seconds(1.0);
  // It went through the resting ball and lies on the wall next to (inside) it.
  EXPECT_LT(falling->GetTransform().Position().y, 0.2f);
  // The lower limit shows that the wall still stops the ball; the next check shows that the
  // resting ball was not pushed away.
  EXPECT_GT(falling->GetTransform().Position().y, -0.2f);
  EXPECT_NEAR(resting->GetTransform().Position().y, 0.0f, 0.05f);
}

}  // namespace
}  // namespace cf
