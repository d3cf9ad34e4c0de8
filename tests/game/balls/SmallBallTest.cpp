/*
 * Runs small balls in simulated game time and checks how they wake, switch collision layers, fly
 * into a black hole, make sounds and leave the game. A BallsWorld is built first and balls are
 * placed in it; the tests then advance by frames or seconds and read the outcome from the balls
 * manager's lists and event, from audio start counts or from a probe that samples in the fixed
 * step. Many checks sit just before or just after a delay ends, so drop heights, frame counts and
 * expected values have to change together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BallsTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/time/Time.h"
#include "game/feedback/BallsSoundManager.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
namespace {

using BallState = SmallBall::BallState;
using test::BallsWorld;

bool InList(const std::vector<SmallBall*>& list, const SmallBall* b) {
  return std::find(list.begin(), list.end(), b) != list.end();
}

// A row of inactive balls resting on a floor, and an active ball dropped onto the first one.
class WakingChain : public ::testing::Test {
 public:
  // Neighbours stand 0.98 apart while a ball's radius is 0.5, so they overlap by 0.02 and touch
  // from the start. That contact is what lets one woken ball wake the next. The listener is in
  // place before the activator exists, so the first wake-up is recorded too.
  void SetUp() override {
    Random::InitState(3);
    world.MakeWall(Vec2(0, -1), Vec2(20, 1));
    for (int i = 0; i < 4; ++i) row.push_back(world.MakeBall(Vec3(0.98f * i, 0, 0), BallState::Inactive));
    wokenSub = world.balls->OnBallBecameActive.Subscribe([this](SmallBall* b) {
      woken.push_back(b);
      wokenAt.push_back(world.Now());
    });
    world.Frames(1);
    activator = world.MakeBall(Vec3(0, 2.0f, 0));
  }
  bool RunUntil(const std::function<bool()>& pred, double seconds = 2.0) {
    return world.rt.runtime.RunUntil(pred, seconds);
  }
  BallsWorld world;
  std::vector<SmallBall*> row;
  SmallBall* activator = nullptr;
  // Declared after world, so it is destroyed before the balls manager whose event it listens to.
  Subscription wokenSub;
  std::vector<SmallBall*> woken;
  std::vector<double> wokenAt;
};

TEST_F(WakingChain, InactiveBallsWaitInPlaceAndInTheInactiveList) {
  // The activator starts at y 2 and meets the first ball at about y 1, where two radii of 0.5 add
  // up. The wait has to end before that one unit of fall is done.
  world.Seconds(0.15);  // the active ball is still falling
  for (SmallBall* b : row) {
    EXPECT_EQ(b->GetState(), BallState::Inactive);
    EXPECT_TRUE(b->GetBody()->IsKinematic());
    EXPECT_NEAR(b->GetTransform().Position().y, 0.0f, 1e-4f);
    EXPECT_TRUE(InList(world.balls->GetInactiveBalls(), b));
  }
  EXPECT_EQ(world.balls->GetInactiveBallsAmount(), 4);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 1);
}

TEST_F(WakingChain, TouchedBallCountsAsActiveFromActivatingAndWakesOthersOnlyOnceActive) {
  // Stops at the first frame where the ball is no longer Inactive, which makes the short
  // Activating state visible to the checks below.
  ASSERT_TRUE(RunUntil([&] { return row[0]->GetState() != BallState::Inactive; }));
  SmallBall* first = row[0];
  EXPECT_EQ(first->GetState(), BallState::Activating);
  EXPECT_TRUE(first->GetBody()->IsKinematic()) << "not dynamic before the 0.05 s are over";
  EXPECT_TRUE(InList(world.balls->GetActiveBalls(), first));
  EXPECT_FALSE(InList(world.balls->GetInactiveBalls(), first));

  // An activating ball does not wake what it touches.
  first->ProcessCollision(row[1]->GetObject());
  EXPECT_EQ(row[1]->GetState(), BallState::Inactive);

  // The delay ends here: the ball turns from kinematic to dynamic as its state becomes Active, and
  // from then on its contacts can wake the next one.
  ASSERT_TRUE(RunUntil([&] { return first->GetState() == BallState::Active; }));
  EXPECT_TRUE(first->GetBody()->IsDynamic());
  // The rest of the row wakes as a chain, one link after the other.
  ASSERT_TRUE(RunUntil([&] { return row[3]->GetState() == BallState::Active; }));
  // Compares order as well as content. It also guarantees four entries in wokenAt, so the loop
  // below really checks three gaps.
  ASSERT_EQ(woken, row);
  // The event comes when a ball leaves Inactive, and that ball must finish its 0.05 s of
  // Activating before it can wake its neighbour. Successive times are therefore at least 0.05 s
  // apart; the 1e-6 absorbs rounding in the clock.
  for (std::size_t i = 1; i < wokenAt.size(); ++i) EXPECT_GE(wokenAt[i] - wokenAt[i - 1], 0.05 - 1e-6);
  EXPECT_EQ(world.balls->GetInactiveBallsAmount(), 0);
  // Four woken balls plus the activator.
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 5);
  // Each ball was announced once.
  world.Seconds(0.5);
  EXPECT_EQ(woken.size(), 4u);
}

TEST_F(WakingChain, BallDestroyedWhileActivatingLeavesTheActiveList) {
  ASSERT_TRUE(RunUntil([&] { return row[0]->GetState() == BallState::Activating; }));
  // The ref is taken before the ball is destroyed and turns empty once it is gone. After that
  // point row[0] may serve as an address to compare, but must not be dereferenced.
  Ref<SmallBall> first(row[0]);
  world.balls->DestroyBall(row[0]);
  EXPECT_FALSE(InList(world.balls->GetActiveBalls(), row[0]));
  // Four times the 0.05 s activation delay, so an activation still pending for the destroyed ball
  // would have come due and shown up in the counts below.
  world.Seconds(0.2);
  EXPECT_FALSE(first);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 1);
  // The other three balls of the row still sleep, because the destroyed ball did not reach Active
  // and so woke nobody.
  EXPECT_EQ(world.balls->GetInactiveBallsAmount(), 3);
}

TEST(SmallBallState, OnlyLeavingInactiveRaisesTheEventAndUnchangedStatesRaiseNothing) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(0), BallState::Inactive);
  int raised = 0;
  Subscription ballBecameActiveSub = world.balls->OnBallBecameActive.Subscribe([&](SmallBall* b) {
    EXPECT_EQ(b, ball);
    ++raised;
  });
  ball->SetState(BallState::Inactive);
  EXPECT_EQ(raised, 0);
  ball->SetState(BallState::Activating);
  // Repeating a state does nothing, and the later step to Active does not start from Inactive, so
  // the three changes after the first check add up to one event.
  ball->SetState(BallState::Activating);
  ball->SetState(BallState::Active);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(InList(world.balls->GetActiveBalls(), ball));
  EXPECT_EQ(world.balls->GetInactiveBallsAmount(), 0);
}

TEST(SmallBallCollisions, SecondDisableCallRestartsTheTime) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(0));
  const int own = ball->GetObject()->Layer();
  const int passing = BallLayersUtil::GetBallNotCollidingWithBallsLayer();
  ball->TemporaryDisableCollisionWithBalls();
  EXPECT_EQ(ball->GetObject()->Layer(), passing);
  world.Frames(3);  // 0.05 s
  ASSERT_EQ(ball->GetObject()->Layer(), passing);
  ball->TemporaryDisableCollisionWithBalls();
  // Eight frames, 0.133 s, have now passed since the first call. The layer is back 0.117 s after
  // the second call, so a timer still running from the first would have ended by now; the passing
  // layer shows that the second call restarted it.
  world.Frames(5);  // 0.083 s after the second call
  EXPECT_EQ(ball->GetObject()->Layer(), passing);
  world.Frames(2);  // 0.117 s
  EXPECT_EQ(ball->GetObject()->Layer(), own);
  // The remaining time ends at exactly zero and not at a small negative rest.
  EXPECT_EQ(ball->GetDisableCollisionDuration(), 0.0f);
}

TEST(SmallBallCollisions, InitGivesLayerAndDepthAndScaleReachesCollider) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(2, 3, 0));
  const auto& layer1 = BallLayersUtil::ObtainOnlyBallLayers()[1];
  ball->Init(world.looks->GetSmallBallStyles()[1], layer1);
  EXPECT_EQ(ball->GetObject()->Layer(), layer1.Layer);
  EXPECT_EQ(ball->GetDefaultLayer(), layer1.Layer);
  // Init keeps x and y and sets the depth alone, to 1 for the second ball layer.
  EXPECT_EQ(ball->GetTransform().LocalPosition(), Vec3(2, 3, 1));
  ball->SetBallScale(1.2f);
  EXPECT_EQ(ball->GetTransform().LocalScale(), Vec3(1.2f));
  // The factor applies to the normal radius: 0.5 * 0.6 = 0.3. The ball's scale of 1.2 does not
  // enter into the collider's own radius value.
  ball->ScaleColliderRadius(0.6f);
  EXPECT_FLOAT_EQ(ball->Collider()->Radius(), 0.3f);
  ball->ResetColliderRadius();
  EXPECT_FLOAT_EQ(ball->Collider()->Radius(), 0.5f);
  EXPECT_EQ(ball->GetPointsOnBalkHit(), 1);
}

// Records, per fixed step, whether the ball is still there and its scale.
class StepProbe final : public Component {
 public:
  void FixedUpdate() override {
    if (SmallBall* b = ball.Get())
      scales.push_back(b->GetTransform().LocalScale().x);
    else
      ++stepsGone;
  }
  Ref<SmallBall> ball;
  std::vector<float> scales;
  int stepsGone = 0;
};

TEST(BlackHole, BallAtTheHoleStandsStillShrinksAndGoesAfterFiftyPhysicsSteps) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(1, 4, 0));
  ball->SetBallScale(1.2f);
  world.Frames(2);
  StepProbe* probe = world.scene().CreateObject("Probe")->AddComponent<StepProbe>();
  world.Frames(1);
  probe->ball = ball;
  // The hole is put exactly where the ball is, so there is no distance to fly and the velocity
  // must be zero. Gravity and collider are switched off so that nothing else moves the ball while
  // it shrinks.
  ball->SetBlackHoleTrigger(ball->GetTransform().Position(), 5.0f);
  EXPECT_EQ(ball->GetBody()->Velocity(), Vec2(0.0f));
  EXPECT_EQ(ball->GetBody()->GravityScale(), 0.0f);
  EXPECT_FALSE(ball->Collider()->Enabled());
  world.Seconds(1.3);
  ASSERT_EQ(probe->scales.size(), 50u);
  EXPECT_FLOAT_EQ(probe->scales.front(), 1.2f);
  // The ball loses one fiftieth of its starting scale per physics step. Sample k is 1.2 * (1 - k /
  // 50): the first, k = 0, is the full 1.2 and the fiftieth, k = 49, is 0.024.
  EXPECT_NEAR(probe->scales.back(), 1.2f * (1.0f - 49.0f / 50.0f), 1e-5f);
  EXPECT_GT(probe->stepsGone, 0);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 0);
}

TEST(BlackHole, BallFliesStraightAtTheHole) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(-3, 0, 0));
  // Gives the ball some damping beforehand, so that the zero checked below proves the trigger
  // cleared it.
  ball->GetBody()->SetLinearDamping(0.5f);
  ball->SetBlackHoleTrigger(Vec3(0, 4, 0), 2.5f);
  const Vec2 v = ball->GetBody()->Velocity();
  // From (-3, 0) to (0, 4) the offset is (3, 4) with length 5, so the direction is (0.6, 0.8). At
  // speed 2.5 that gives a velocity of (1.5, 2.0).
  EXPECT_NEAR(v.x, 2.5f * 0.6f, 1e-5f);
  EXPECT_NEAR(v.y, 2.5f * 0.8f, 1e-5f);
  EXPECT_EQ(ball->GetBody()->LinearDamping(), 0.0f);
  world.Seconds(0.2);
  const Vec3 p = ball->GetTransform().Position();
  // Still on the straight line from where it started to the hole.
  EXPECT_NEAR((p.y - 0.0f) / (p.x + 3.0f), 4.0f / 3.0f, 1e-3f);
}

// Ball sounds and removal: a sounds manager from the shipped template, wired to the game manager.
class BallSounds : public ::testing::Test {
 public:
  void SetUp() override {
    SceneObject* root = Instantiate(world.scene(), test::LoadTemplate("Sounds/SoundsManager"));
    sounds = root->GetComponent<SoundsManager>();
    world.gameManager->soundsManager = sounds;
    floor = world.MakeWall(Vec2(0, -1), Vec2(30, 1));
  }
  // Adds up the starts of the three sources, since a contact sound may play on one or another of
  // them. The counts only grow, so a zero means no contact has sounded since the world was made.
  std::uint64_t Clatter() const {
    std::uint64_t n = 0;
    BallsSoundManager* b = sounds->ballsSoundManager.Get();
    for (const Ref<AudioSource>* s : {&b->firstAudioSource, &b->secondAudioSource, &b->thirdAudioSource})
      n += (*s)->StartedCount();
    return n;
  }
  BallsWorld world;
  SoundsManager* sounds = nullptr;
  SceneObject* floor = nullptr;
};

TEST_F(BallSounds, OnlyFastContactsClatter) {
  world.MakeBall(Vec3(0, 0.3f, 0));  // lands at about 2.4 units per second
  world.Seconds(1.0);
  EXPECT_EQ(Clatter(), 0u);
  // Dropped five units to the side, clear of the first ball, so that it hits the floor at full
  // speed.
  world.MakeBall(Vec3(5, 4.5f, 0));  // about 8 units per second
  world.Seconds(1.5);
  EXPECT_GE(Clatter(), 1u);
}

TEST_F(BallSounds, TaggedObjectsNeverClatter) {
  // The tag goes on the floor, the other party of the contact. The drop height is the one that
  // does clatter in the test before, so the tag is what makes the difference.
  floor->SetTag("IgnoreBallCollisionSound");
  world.MakeBall(Vec3(0, 4.5f, 0));
  world.Seconds(1.5);
  EXPECT_EQ(Clatter(), 0u);
}

TEST_F(BallSounds, PopMakesItsEffectAndSoundAndRemovalIsQuiet) {
  SmallBall* a = world.MakeBall(Vec3(0, 0, 0));
  SmallBall* b = world.MakeBall(Vec3(3, 0, 0));
  world.Frames(1);
  // Both counts are baselines taken with the two balls in the scene, so the checks below measure
  // differences and do not depend on what the templates contain.
  const std::size_t objects = world.scene().ObjectCount();
  const std::uint64_t pops = sounds->defaultAudioSource->StartedCount();
  a->OnBombExplosion(Vec2(-1, 0));
  EXPECT_EQ(sounds->defaultAudioSource->StartedCount(), pops + 1);
  // The two splashes of the pop.
  EXPECT_EQ(world.scene().ObjectCount(), objects + 2);
  b->RemoveBall();
  // RemoveBall takes the ball away without the pop sound, so the count stays where the pop of the
  // other ball left it.
  EXPECT_EQ(sounds->defaultAudioSource->StartedCount(), pops + 1);
  world.Frames(1);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 0);
  // The baseline included both balls. Two splashes came and two balls went, which brings the
  // number of objects back to the same value.
  EXPECT_EQ(world.scene().ObjectCount(), objects);
}

}  // namespace
}  // namespace cf
