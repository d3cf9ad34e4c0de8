/*
 * Drives a LevelResultController over a small hand-built level and checks when it reports a win, a
 * solo lasso win or a fail, and how it changes the session's physics rate. Each test builds a
 * level, sets the win amount, creates the controller, and then moves the session's phase to switch
 * it on. Balls reach the cup by direct calls rather than by falling, and a scene component updates
 * the controller each frame. The reports end up in shared counters that the tests compare after a
 * set number of frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/scene/SceneObject.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/FinishCupTestWorld.h"
#include "game/core/FinishTrigger.h"
#include "game/core/LassoChunk.h"
#include "game/core/LevelResultController.h"

namespace cf {
namespace {

class LevelResultControllerTest : public ::testing::Test {
 protected:
  explicit LevelResultControllerTest(const std::string& settings = "{}") : world(settings) {}

  // A level of `borders` border chunks (or a lasso chunk alone), the last one with a finish at y -10.
  void MakeLevel(int borders, bool soloLasso = false) {
    Scene& s = world.scene();
    level = s.CreateObject("Level")->AddComponent<ChunkedLevel>();
    finish = world.Spawn("Templates/Finishes/CenterFinish", Vec3(0, -10, 0), &level->GetTransform())
                 ->GetComponent<FinishTrigger>();
    if (soloLasso) {
      LassoChunk* lasso = s.CreateObject("Lasso", &level->GetTransform())->AddComponent<LassoChunk>();
      level->SetLassoChunk(lasso);
      level->AddChunkInfo(ChunkInfo::Lasso(lasso, finish));
    }
    for (int i = 0; i < borders; ++i) {
      BorderChunk* b = s.CreateObject("Border", &level->GetTransform())->AddComponent<BorderChunk>();
      chunks.push_back(b);
      // The cast picks the connector overload of Border; a bare nullptr would fit the finish
      // overload as well.
      if (i + 1 < borders)
        level->AddChunkInfo(ChunkInfo::Border(b, nullptr, static_cast<ChunkConnector*>(nullptr)));
      else
        level->AddChunkInfo(ChunkInfo::Border(b, nullptr, finish));
    }
    world.session.SetCurrentLevel(level);
    // Clears the finish's own callbacks, so the counters hear only what the controller reports.
    finish->reports = {};
    finish->Init(world.session);
  }
  // Needs MakeLevel first, because the controller is given the level pointer. The driver reads the
  // member anew each frame, so its null check lets frames run on after the controller is reset.
  void MakeController() {
    controller = std::make_unique<LevelResultController>(world.balls, world.session, level);
    outcomes.Attach(controller->reports);
    auto* driver = world.scene().CreateObject("Driver")->AddComponent<test::EveryFrame>();
    driver->fn = [this] {
      if (controller) controller->Update();
    };
  }
  // Hands balls straight to the finish, so the count goes up without any physics step or contact.
  void Collect(int n) {
    for (int i = 0; i < n; ++i) finish->OnConsumeObject(world.MakeBall(Vec3(0, -9, 0))->GetObject());
  }
  // The world's physics stepping stays off in these tests, so a ball remains where it was put and
  // keeps this velocity. It counts as moving or resting for as long as the test needs.
  SmallBall* MovingBall(Vec3 pos, Vec2 velocity) {
    SmallBall* b = world.MakeBall(pos);
    b->GetBody()->SetGravityScale(0.0f);
    b->GetBody()->SetVelocity(velocity);
    return b;
  }
  // Makes room for another level within one test, and also works before the first one. The
  // controller goes first because it refers to the level and the balls.
  void ClearLevel() {
    controller.reset();
    for (auto* list : {&world.balls->GetActiveBalls(), &world.balls->GetInactiveBalls()}) {
      // Walks a copy, so the loop does not depend on a list that destroying balls may change.
      const std::vector<SmallBall*> copy = *list;
      for (SmallBall* b : copy) world.balls->DestroyBall(b);
    }
    if (level) Destroy(level->GetObject());
    world.Frames(1);
    chunks.clear();
    level = nullptr;
  }
  float Rate() const { return world.session.GetPhysicsDeltaTimeRate(); }

  test::FinishWorld world;
  test::Outcomes outcomes;
  ChunkedLevel* level = nullptr;
  FinishTrigger* finish = nullptr;
  std::vector<BorderChunk*> chunks;
  // Declared last so that it is destroyed first, while the world and the counters it refers to
  // still exist.
  std::unique_ptr<LevelResultController> controller;
};

TEST_F(LevelResultControllerTest, SpeedsPhysicsUpToTwiceFromTheGoalToTheWinThenBack) {
  MakeLevel(1);
  world.session.SetBallsToWinAmount(10);
  MakeController();
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  ASSERT_TRUE(controller->IsActive());
  MovingBall(Vec3(3, 0, 0), Vec2(0, -4));  // still rolling: the win waits for the delay
  Collect(10);
  world.Seconds(0.55);
  EXPECT_FLOAT_EQ(Rate(), 2.0f);
  EXPECT_EQ(outcomes.wins, 0);
  world.Seconds(0.4);  // 0.95 s
  EXPECT_EQ(outcomes.wins, 0);
  // The checks fall at 33, 57 and 63 frames of 1/60 s, which places the win between 0.95 and 1.05
  // s after the goal.
  world.Seconds(0.1);
  EXPECT_EQ(outcomes.wins, 1);
  EXPECT_FALSE(controller->IsActive());
  // The rate eases back instead of dropping at once, so Update has to keep running after the
  // controller has become inactive.
  EXPECT_GT(Rate(), 1.0f);
  world.Seconds(0.55);
  EXPECT_FLOAT_EQ(Rate(), 1.0f);
  world.Seconds(1.0);
  EXPECT_EQ(outcomes.wins, 1);
  EXPECT_EQ(outcomes.fails, 0);
}

TEST_F(LevelResultControllerTest, EverythingAtRestDeclaresTheWinAtOnce) {
  MakeLevel(1);
  world.session.SetBallsToWinAmount(10);
  MakeController();
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  // Moving, but more than 10 below the cup: it does not hold the win back.
  MovingBall(Vec3(0, -21, 0), Vec2(0, -6));
  Collect(10);
  world.Frames(1);
  EXPECT_EQ(outcomes.wins, 1);
  world.Seconds(0.6);
  EXPECT_FLOAT_EQ(Rate(), 1.0f);
}

class LevelResultControllerNoSpeedUpTest : public LevelResultControllerTest {
 protected:
  // The settings are read while the world is being constructed, so the switch has to be passed
  // through the constructor.
  LevelResultControllerNoSpeedUpTest() : LevelResultControllerTest(R"({"useFinishSpeedUp": 0})") {}
};

TEST_F(LevelResultControllerNoSpeedUpTest, WithTheSwitchOffPhysicsKeepsItsPace) {
  MakeLevel(1);
  world.session.SetBallsToWinAmount(5);
  MakeController();
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  MovingBall(Vec3(3, 0, 0), Vec2(0, -4));
  Collect(5);
  world.Seconds(0.5);
  EXPECT_FLOAT_EQ(Rate(), 1.0f);
  // 1.1 s in total: the win delay still runs out although the rate never rises.
  world.Seconds(0.6);
  EXPECT_EQ(outcomes.wins, 1);
  EXPECT_FLOAT_EQ(Rate(), 1.0f);
}

TEST_F(LevelResultControllerTest, FailsAfterThreeSecondsAtRestInARow) {
  MakeLevel(1);
  world.session.SetBallsToWinAmount(10);
  MakeController();
  std::vector<SmallBall*> resting;
  // Twenty resting balls against a goal of 10 keep the goal reachable, so only the rest timer can
  // cause the fail.
  for (int i = 0; i < 20; ++i) resting.push_back(MovingBall(Vec3(-5.0f + i * 0.5f, 2, 0), Vec2(0)));
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  world.Seconds(2.0);
  EXPECT_EQ(outcomes.fails, 0);
  // One ball moves for a moment: the count starts again.
  resting[3]->GetBody()->SetVelocity(Vec2(2, 0));
  world.Frames(1);
  resting[3]->GetBody()->SetVelocity(Vec2(0));
  world.Seconds(2.9);
  EXPECT_EQ(outcomes.fails, 0);
  // After the restart, 2.9 s is 174 frames and this adds 9, giving 183, just past the 180 frames
  // of three seconds.
  world.Seconds(0.15);
  // At least one, since nothing in this test moves the phase on to Fail after the report.
  EXPECT_GE(outcomes.fails, 1);
  EXPECT_EQ(outcomes.wins, 0);
}

TEST_F(LevelResultControllerTest, FailsAtOnceWhenTheBallsLeftCannotReachTheCup) {
  struct Case {
    int active, waiting, collected;
    float multiplier;  // 0: none
    bool impossible;
  };
  // Only active balls are multiplied. Against a goal of 10, the sums are 5 + 4 = 9, 5 + 4 + 1 =
  // 10, 5 x 2 = 10, 4 x 2 + 1 = 9 and 9 collected.
  const Case cases[] = {
      {5, 4, 0, 0, true}, {5, 4, 1, 0, false}, {5, 0, 0, 2, false}, {4, 1, 0, 2, true}, {0, 0, 9, 0, true}};
  for (const Case& c : cases) {
    ClearLevel();
    // Resets the counts in place; the callbacks hold this object's address, so it must stay the
    // same object.
    outcomes = {};
    MakeLevel(1);
    if (c.multiplier > 0) {
      chunks[0]->useBallsTargetMultiplier = true;
      chunks[0]->ballsTargetMultiplier = c.multiplier;
    }
    world.session.SetBallsToWinAmount(10);
    MakeController();
    Collect(c.collected);
    // These balls move, so a fail after one frame cannot come from the rest timer.
    for (int i = 0; i < c.active; ++i) MovingBall(Vec3(i, 5, 0), Vec2(0, -3));
    std::vector<SmallBall*> waiting;
    for (int i = 0; i < c.waiting; ++i)
      waiting.push_back(world.MakeBall(Vec3(i, 8, 0), SmallBall::BallState::Inactive));
    chunks[0]->AddInactiveBallsOnChunk(waiting);
    world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
    EXPECT_EQ(controller->IsImpossibleToComplete(), c.impossible)
        << c.active << " " << c.waiting << " " << c.collected << " x" << c.multiplier;
    world.Frames(1);
    EXPECT_EQ(outcomes.fails > 0, c.impossible);
    controller.reset();
  }
}

TEST_F(LevelResultControllerTest, ActiveOnlyWhileTheLastChunkFalls) {
  MakeLevel(2);
  world.session.SetBallsToWinAmount(7);
  MakeController();
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  EXPECT_FALSE(controller->IsActive());  // chunk 0 is not the last
  world.session.SetBorderPhaseState(BorderPhaseState::Success);
  world.session.IncCurrentChunkIndex();
  // Differs from the earlier 7 and is set before the balls fall, which shows that the amount is
  // taken on activation and not at construction.
  world.session.SetBallsToWinAmount(4);
  world.session.SetBorderPhaseState(BorderPhaseState::Draw);
  EXPECT_FALSE(controller->IsActive());
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  EXPECT_TRUE(controller->IsActive());
  EXPECT_EQ(controller->GetWinBallsAmount(), 4);  // copied when it became active
  world.session.SetBorderPhaseState(BorderPhaseState::Fail);
  EXPECT_FALSE(controller->IsActive());
}

TEST_F(LevelResultControllerTest, ALassoLevelAloneIsWonByItsCupAndFailsOnlyThroughTheLasso) {
  MakeLevel(0, true);
  world.session.SetBallsToWinAmount(3);
  MakeController();
  EXPECT_FALSE(controller->IsActive());
  world.session.SetLassoPhaseState(LassoPhaseState::Success);
  ASSERT_TRUE(controller->IsActive());
  // Longer than the three seconds at rest that fail a border chunk.
  world.Seconds(4.0);  // nothing moves, nothing can arrive: still no failure from here
  EXPECT_EQ(outcomes.fails, 0);
  Collect(3);
  world.Frames(1);
  EXPECT_EQ(outcomes.soloWins, 1);
  EXPECT_EQ(outcomes.wins, 0);
}

}  // namespace
}  // namespace cf
