/*
 * Follows big balls from their start to their burst, stepping frames and reading scale, colour,
 * sounds and ball counts on the way. An ordinary big ball bursts on request through Explode, while
 * an inactive one is set off by the first small ball that touches it. Both swell first and then
 * hand over to the balls manager, whose active count shows how many balls came out. Weak
 * references tell when the big ball itself is gone.
 */
#include <gtest/gtest.h>

#include "BallsTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "game/balls/BigBall.h"
#include "game/balls/BigInactiveBall.h"
#include "game/balls/InactiveBallsGroup.h"
#include "game/balls/ObjectsSizeSettings.h"
#include "game/balls/SmallBallStyle.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
namespace {

using test::BallsWorld;

// Resets the random seed and the static ball capacity, and gives the game manager a sounds manager
// whose started count the tests read.
class BigBalls : public ::testing::Test {
 public:
  void SetUp() override {
    Random::InitState(9);
    BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;
    SceneObject* root = Instantiate(world.scene(), test::LoadTemplate("Sounds/SoundsManager"));
    sounds = root->GetComponent<SoundsManager>();
    world.gameManager->soundsManager = sounds;
    level = world.scene().CreateObject("Level");
  }
  BigBall* MakeBigBall(Vec3 pos) {
    SceneObject* o = Instantiate(world.scene(), test::LoadTemplate("Templates/Balls/BigBall"), pos,
                                 Quat(1, 0, 0, 0), &level->GetTransform());
    // Without gravity the ball stays where it was put, so positions can be compared after frames
    // have run.
    o->GetComponent<Body2D>()->SetGravityScale(0.0f);
    return o->GetComponent<BigBall>();
  }
  BallsWorld world;
  SoundsManager* sounds = nullptr;
  SceneObject* level = nullptr;
};

TEST_F(BigBalls, StartTakesTheLevelMaterialAndDepth) {
  BigBall* ball = MakeBigBall(Vec3(1, 2, 0));
  world.Frames(1);
  // Start moves the ball to depth 0.5 and leaves x and y alone.
  EXPECT_EQ(ball->GetTransform().LocalPosition(), Vec3(1, 2, 0.5f));
  ASSERT_NE(ball->GetBigBallMaterial().Material, nullptr);
  EXPECT_EQ(ball->GetBigBallMaterial().Material, world.looks->ObtainBigBallMaterial(0).Material);
  EXPECT_EQ(ball->meshRenderer->SharedMaterial(), ball->GetBigBallMaterial().Material);
}

// Level 7 leaves a remainder of 1 both over the 3 groups and over the 2 variants, which are the
// two indices expected here.
TEST_F(BigBalls, LevelSevenOfThreeGroupsOfTwoTakesGroupOneVariantOne) {
  const BigBallMaterial m = world.looks->ObtainBigBallMaterial(7);
  ASSERT_NE(m.Material, nullptr);
  EXPECT_EQ(m.Material, world.looks->bigBallMaterialGroups[1].materialVariants[1]);
}

TEST_F(BigBalls, FailureFlashTurnsRedTwiceAndSoundsAtOnePointTwoSeconds) {
  BigBall* ball = MakeBigBall(Vec3(0));
  world.Frames(1);
  int raised = 0;
  Subscription failureStateEventSub = ball->OnFailureStateEvent.Subscribe([&] { ++raised; });
  const double start = world.Now();
  const std::uint64_t before = sounds->gameStateAudioSource->StartedCount();
  ball->ShowFailureState(0.5f);
  // The event is raised inside the call, before a frame has run.
  EXPECT_EQ(raised, 1);
  Material* m = ball->meshRenderer->GetMaterial();
  const Color normal = ball->GetBigBallMaterial().Material->GetColor("_LightColor");
  double soundAt = -1;
  float reddest = 0.0f;
  // Stops at the first frame in which the sound has started, or after 90 frames (1.5 s). If it
  // never starts, soundAt stays -1 and the check below fails.
  for (int f = 0; f < 90 && soundAt < 0; ++f) {
    world.Frames(1);
    const Color c = m->GetColor("_LightColor");
    // Red minus green measures redness: it is 0 for white or grey and 1 for pure red.
    reddest = std::max(reddest, c.r - c.g);
    if (sounds->gameStateAudioSource->StartedCount() > before) soundAt = world.Now() - start;
  }
  // The start is seen only at the end of a frame, so it may be read up to one frame (1/60 s) late.
  EXPECT_NEAR(soundAt, 1.2, 1.0 / 60.0 + 1e-6);
  EXPECT_GT(reddest, 0.9f);
  // Read in the frame where the sound started, by which time the flash has faded back to the
  // normal colour.
  const Color end = m->GetColor("_LightColor");
  EXPECT_NEAR(end.r, normal.r, 1e-4f);
  EXPECT_NEAR(end.g, normal.g, 1e-4f);
}

TEST_F(BigBalls, SwellsToTwiceItsScaleWithAnUnchangedWorldColliderThenBursts) {
  BigBall* ball = MakeBigBall(Vec3(0, 3, 0));
  world.Frames(1);
  // The raw pointer dangles once the ball has burst, so later checks of its life go through this
  // reference.
  Ref<BigBall> ref(ball);
  const float s = ball->GetTransform().LocalScale().x;
  int finals = 0, listened = 0, ballsWhenListened = -1;
  Subscription finalEventSub = ball->OnFinalEvent.Subscribe([&] { ++finals; });
  ball->Explode([&] {
    ++listened;
    ballsWhenListened = world.balls->GetActiveBallsAmount();
  });
  ball->Explode(nullptr);  // a second request does not burst it twice
  EXPECT_EQ(finals, 1);
  for (int f = 0; f < 29; ++f) {
    world.Frames(1);
    ASSERT_TRUE(ref);
    const float scale = ball->GetTransform().LocalScale().x;
    // The collider shrinks as the ball grows, so neighbours are not pushed away by the swell. At
    // double the scale the radius has to be 0.25 instead of 0.5.
    EXPECT_NEAR(scale * ball->collider->Radius(), s * 0.5f, 1e-4f);
    EXPECT_EQ(listened, 0);
  }
  // The burst falls between frame 30 and frame 32, a margin for where the swell's end lands.
  world.Frames(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(listened, 1);
  // The callback runs before the small balls are created, so it must not count on finding them.
  EXPECT_EQ(ballsWhenListened, 0);
  ASSERT_EQ(world.balls->GetActiveBallsAmount(), 60);
  // Released at the spawn scale under the big ball's parent, flying outwards, growing.
  const auto& released = world.balls->GetActiveBalls();
  int outwards = 0;
  for (SmallBall* b : released) {
    EXPECT_TRUE(b->GetTransform().IsChildOf(&level->GetTransform()));
    const Vec3 p = b->GetTransform().Position();
    const Vec2 v = b->GetBody()->Velocity();
    // The burst centre is (0, 3). A positive dot product of the offset from it and the velocity
    // means that the ball is moving away.
    outwards += glm::dot(Vec2(p.x, p.y - 3.0f), v) > 0.0f ? 1 : 0;
  }
  // Leaves room for a few of the 60 balls that gravity or collisions have turned back.
  EXPECT_GT(outwards, 50);
  world.Seconds(1.0);
  for (SmallBall* b : world.balls->GetActiveBalls()) {
    EXPECT_GE(b->GetTransform().LocalScale().x, ObjectsSizeSettings::Default.SmallBallMinScale - 1e-4f);
    EXPECT_LE(b->GetTransform().LocalScale().x, ObjectsSizeSettings::Default.SmallBallMaxScale + 1e-4f);
  }
}

TEST_F(BigBalls, CapacityDecidesHowManyBallsABurstReleases) {
  BigBall::SmallBallsCapacity = 37;
  // Explode is called before the ball has had a first frame, and the burst must still work.
  MakeBigBall(Vec3(-4, 0, 0))->Explode(nullptr);
  MakeBigBall(Vec3(4, 0, 0))->Explode(nullptr);
  world.Seconds(0.7);
  // Two bursts of 37 balls each.
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 74);
  BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;
}

class BigInactive : public BigBalls {
 public:
  BigInactiveBall* MakeInactive(Vec3 pos, int amount) {
    SceneObject* o = Instantiate(world.scene(), test::LoadTemplate("Templates/Balls/BigInactiveBall"), pos,
                                 Quat(1, 0, 0, 0), &level->GetTransform());
    BigInactiveBall* b = o->GetComponent<BigInactiveBall>();
    // Set before the first frame, replacing the amount from the template.
    b->ballsAmount = amount;
    return b;
  }
};

// Contact with a small ball activates the big one. A second ball of another colour then lands
// during the swell, and must neither change the target colour nor cause another burst.
TEST_F(BigInactive, BurstsOnceInTheColourOfTheFirstBallThatTouchedIt) {
  BigInactiveBall* big = MakeInactive(Vec3(0, 0, 0), 30);
  world.Frames(1);
  Ref<BigInactiveBall> ref(big);
  int explosions = 0;
  Subscription explosionSub = big->OnExplosion.Subscribe([&](BigInactiveBall* b) {
    EXPECT_EQ(b, big);
    ++explosions;
  });
  const auto& styles = world.looks->GetSmallBallStyles();
  const SmallBallStyle* first = styles[2];   // blue
  const SmallBallStyle* second = styles[0];  // yellow
  world.MakeBall(Vec3(0, 2.5f, 0), SmallBall::BallState::Active, first);
  ASSERT_TRUE(world.rt.runtime.RunUntil([&] { return big->IsActivated(); }, 2.0));
  world.MakeBall(Vec3(0.3f, 3.5f, 0), SmallBall::BallState::Active, second);
  // Its colour heads for the first ball's, not the second's.
  Material* m = big->meshRenderer->GetMaterial();
  world.Seconds(0.5);
  ASSERT_TRUE(ref);
  const Color now = m->GetColor("_LightColor");
  const Color blue = first->ObtainColorForEffects();
  // Comparing blue with red is enough to tell the styles apart, since a turn towards yellow would
  // raise red above blue.
  EXPECT_GT(now.b, now.r);
  EXPECT_GT(blue.b, blue.r);
  // The reference turns false when the big ball is destroyed; the wait gives up after 2 s.
  ASSERT_TRUE(world.rt.runtime.RunUntil([&] { return !ref; }, 2.0));
  EXPECT_EQ(explosions, 1);
  // The two balls dropped on it are still there, besides the 30 released. The amount is the ball's
  // own and not BigBall's static capacity.
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 2 + 30);
}

TEST_F(BigInactive, ColourBlendsFromGreyToTheActivatorsColourDuringTheSwell) {
  BigInactiveBall* big = MakeInactive(Vec3(0, 0, 0), 10);
  world.Frames(1);
  const SmallBallStyle* blue = world.looks->GetSmallBallStyles()[2];
  world.MakeBall(Vec3(0, 2.5f, 0), SmallBall::BallState::Active, blue);
  ASSERT_TRUE(world.rt.runtime.RunUntil([&] { return big->IsActivated(); }, 2.0));
  Material* m = big->meshRenderer->GetMaterial();
  const Color grey = world.looks->GetInactiveMaterial()->GetColor("_LightColor");
  const Color target = blue->ObtainColorForEffects();
  // Taken once the ball is activated, so sounds from before the swell are not counted.
  const std::uint64_t before = sounds->gameStateAudioSource->StartedCount();
  Color last = grey;
  float lastScale = big->GetTransform().LocalScale().x;
  const float s = lastScale;
  // 37 frames: the last one before the burst (0.625 s).
  for (int f = 0; f < 37; ++f) {
    world.Frames(1);
    const float scale = big->GetTransform().LocalScale().x;
    // The scale may pause but must not shrink between frames.
    EXPECT_GE(scale, lastScale);
    EXPECT_NEAR(scale * big->collider->Radius(), s * 0.5f, 1e-4f);
    lastScale = scale;
    last = m->GetColor("_LightColor");
  }
  // The colour is complete before the swell ends; the sound played once, past 70 %.
  EXPECT_NEAR(last.b, target.b, 1e-3f);
  EXPECT_NEAR(last.r, target.r, 1e-3f);
  EXPECT_EQ(sounds->gameStateAudioSource->StartedCount(), before + 1);
}

// Six inactive balls, 1.05 apart, are nested in a group template. One frame is enough for the
// group to collect them and register them with the manager as inactive.
TEST_F(BigInactive, InactiveGroupRegistersItsBallsAsWaiting) {
  std::string children;
  for (int i = 0; i < 6; ++i)
    children += std::string(i ? "," : "") +
                R"({"template": "Templates/Balls/SmallBallInactive", "position": [)" +
                std::to_string(i * 1.05) + ", 0]}";
  const Template& t = test::TemplateFromText(
      "Tests/Balls/InactiveGroup",
      R"({"name": "Group", "components": [{"type": "InactiveBallsGroup"}], "children": [)" + children + "]}");
  SceneObject* group = Instantiate(world.scene(), t, Vec3(0, 0, 0), Quat(1, 0, 0, 0), &level->GetTransform());
  world.Frames(1);
  EXPECT_EQ(group->GetComponent<InactiveBallsGroup>()->balls.size(), 6u);
  EXPECT_EQ(world.balls->GetInactiveBallsAmount(), 6);
  for (SmallBall* b : world.balls->GetInactiveBalls()) {
    // Checks what the group has set up for each ball: a ball layer, a style and a scale from 0.78
    // to 1.3.
    EXPECT_TRUE(BallLayersUtil::HasOnlyBallLayer(*b->GetObject()));
    EXPECT_NE(b->GetStyle(), nullptr);
    EXPECT_GE(b->GetTransform().LocalScale().x, 0.78f);
    EXPECT_LE(b->GetTransform().LocalScale().x, 1.3f);
    // Waiting balls are kinematic, so gravity does not move them.
    EXPECT_TRUE(b->GetBody()->IsKinematic());
  }
}

}  // namespace
}  // namespace cf
