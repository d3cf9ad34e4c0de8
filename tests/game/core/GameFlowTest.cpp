#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BigBall.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/ui/LevelEnd.h"

namespace cf {
namespace {

using Lines = std::vector<std::string>;

class GameFlowTest : public test::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Define("Levels/Chunked/Lasso/TL5",
           R"({"name": "TL5", "components": [{"type": "LassoChunk"}], "children": [
        {"name": "B0", "components": [{"type": "BigBall"}]}, {"name": "B1", "components": [{"type": "BigBall"}]},
        {"name": "B2", "components": [{"type": "BigBall"}]}, {"name": "B3", "components": [{"type": "BigBall"}]},
        {"name": "B4", "components": [{"type": "BigBall"}]}]})");
    Define("Levels/Chunked/Border/TBig230", R"({"name": "TBig230", "components": [{"type": "BorderChunk"}],
        "children": [{"name": "Big", "components": [{"type": "BigInactiveBall", "ballsAmount": 230}]}]})");
    Define("Levels/Chunked/Border/TMul2", BorderChunkText("TMul2", "Center", "Center", 1,
                                                          R"(, "useBallsTargetMultiplier": true,
                                                             "ballsTargetMultiplier": 2)"));
    Define("Levels/Chunked/Border/TMul2Group",
           R"({"name": "TMul2Group", "components": [{"type": "BorderChunk",
        "useBallsTargetMultiplier": true, "ballsTargetMultiplier": 2}], "children": [{"name": "Group",
        "components": [{"type": "InactiveBallsGroup", "balls": ["S0", "S1", "S2", "S3"]}], "children": [
          {"name": "S0", "components": [{"type": "SmallBall"}]}, {"name": "S1", "components": [{"type": "SmallBall"}]},
          {"name": "S2", "components": [{"type": "SmallBall"}]}, {"name": "S3", "components": [{"type": "SmallBall"}]}
        ]}]})");
    Define("Levels/Chunked/Border/TZeroLines", BorderChunkText("TZeroLines", "Center", "Center", 0));
    Define("Levels/Chunked/Border/TThreeLines", BorderChunkText("TThreeLines", "Center", "Center", 3));
  }

  // A game scene playing entry `levelIndex` of `levels`, started (its first frame has run).
  GameManager* StartGame(const std::string& levels, int levelIndex = 0, int checkpoint = 0) {
    UseLevels(levels);
    GameData::Inst().SetCurrentLevelIndex(levelIndex);
    GameData::Inst().SetStageIndexToStartLevel(checkpoint);
    LevelsManager* lm = MakeLevelsManager();
    auto* balls = rt.scene().CreateObject("BallsManager")->AddComponent<BallsManager>();
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->ballsManager = balls;
    rt.Frames(1);
    session = gm->GetSessionData();
    return gm;
  }
  Lines TakeAnalytics() { return std::exchange(analytics->lines, {}); }

  GameManager* gm = nullptr;
  SessionData* session = nullptr;
};

TEST_F(GameFlowTest, BallCapacityAndFirstWinAmount) {
  struct Case {
    const char* levels;
    int bigBalls, capacity, winAmount;
  };
  const Case cases[] = {
      // No lasso: always three big balls' worth, whatever the level holds.
      {R"({"levels":[{"borders":["TCC"]}]})", 3, 60, 144},
      // A lasso chunk without big balls still counts one; capacity never passes 60.
      {R"({"levels":[{"lasso":"TL","borders":["TCC"]}]})", 1, 60, 48},
      {R"({"levels":[{"lasso":"TL5","borders":["TCC"]}]})", 5, 48, 192},
      // Inactive balls eat the budget down to 10, but the budget used is at least 30.
      {R"({"levels":[{"borders":["TBig230"]}]})", 3, 10, 208},
      // A target multiplier below divides the budget of everything above.
      {R"({"levels":[{"borders":["TCC","TMul2"]}]})", 3, 40, 96},
      // The chunk's own multiplier and waiting balls count in its win amount: (4 + 2 * 117) * 0.8.
      {R"({"levels":[{"borders":["TMul2Group"]}]})", 3, 39, 190},
      // A lasso chunk alone keeps the whole budget.
      {R"({"levels":[{"lasso":"TL5"}]})", 5, 48, 192},
  };
  for (const Case& c : cases) {
    rt.runtime.NewScene("Test");
    analytics->lines.clear();
    StartGame(c.levels);
    EXPECT_EQ(session->GetBigBallsOnStartAmount(), c.bigBalls) << c.levels;
    EXPECT_EQ(BigBall::SmallBallsCapacity, c.capacity) << c.levels;
    EXPECT_EQ(session->GetBallsToWinAmount(), c.winAmount) << c.levels;
  }
}

TEST_F(GameFlowTest, TheFirstChunkGetsAtLeastOneLine) {
  StartGame(R"({"levels":[{"borders":["TZeroLines"]},{"borders":["TThreeLines"]}]})");
  EXPECT_EQ(session->GetLevelLinesCount(), 1);
  rt.runtime.NewScene("Test");
  StartGame(R"({"levels":[{"borders":["TZeroLines"]},{"borders":["TThreeLines"]}]})", 1);
  EXPECT_EQ(session->GetLevelLinesCount(), 3);
}

TEST_F(GameFlowTest, ALassoLevelStartsInTheLassoPhaseWithFinePhysics) {
  LogCapture log;
  StartGame(R"({"levels":[{"lasso":"TL","borders":["TCC"]}]})");
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Draw));
  EXPECT_EQ(Physics2D::PositionIterations(), 8);
  EXPECT_EQ(Physics2D::GetGravity(), Vec2(0.0f, -8.0f));
  EXPECT_EQ(TakeAnalytics(), (Lines{"LevelStart 1", "ChunkStart 1_1 1"}));
  EXPECT_TRUE(log.Contains("no lasso changer", LogLevel::Error));
}

TEST_F(GameFlowTest, AStartAtACheckpointReportsTheStagesBeforeItAsCompleted) {
  StartGame(R"({"levels":[{"borders":["TCC"]},{"borders":["TCC"]},{"borders":["TCC","TCC","TCC"]}]})", 2, 2);
  EXPECT_EQ(TakeAnalytics(), (Lines{"LevelStart 3", "ChunkStart 3_1 1", "ChunkComplete 1", "ChunkComplete 2",
                                    "ChunkStart 3_3 3"}));
  EXPECT_EQ(session->GetCurrentChunkIndex(), 2);
  EXPECT_EQ(session->GetStageNumber(), 3);
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  EXPECT_EQ(Physics2D::PositionIterations(), 3);
  // The balls of a mid-level start are spawned in the connector into the chunk, which counts them.
  ChunkConnector* in = session->GetCurrentChunkInfo()->ConnectorIn.Get();
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->safeTopColliders->ActiveSelf());
  EXPECT_EQ(in->GetBallsCollected(), 0);  // no balls are made yet
}

TEST_F(GameFlowTest, ARetryAfterTheLassoChunkSkipsItOneWayOrTheOther) {
  // Immediate transfer: the balls appear in chunk 1 and stage 1 already counts as completed.
  UseRemoteSettings(R"({"immediateTransferToSecondPart": 1})");
  StartGame(R"({"levels":[{"lasso":"TL5","borders":["TCC"]}]})", 0, 1);
  EXPECT_EQ(TakeAnalytics(),
            (Lines{"LevelStart 1", "ChunkStart 1_1 1", "ChunkComplete 1", "ChunkStart 1_2 2"}));
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  EXPECT_EQ(session->GetCurrentChunkIndex(), 1);
  EXPECT_EQ(session->GetBallsToWinAmount(), 192);  // the lasso chunk's balls: 5 * 48 * 0.8

  // Without it the big balls burst again in the lasso chunk and the camera is sent down.
  rt.runtime.NewScene("Test");
  UseRemoteSettings(R"({"immediateTransferToSecondPart": 0})");
  StartGame(R"({"levels":[{"lasso":"TL5","borders":["TCC"]}]})", 0, 1);
  EXPECT_EQ(TakeAnalytics(), (Lines{"LevelStart 1", "ChunkStart 1_1 1", "ChunkComplete 1"}));
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
  EXPECT_EQ(session->GetStageNumber(), 2);
  EXPECT_EQ(GameData::Inst().GetStageIndexToStartLevel(), 1);
  // Every big ball swells and bursts (and is gone) within a second.
  rt.Frames(60);
  std::vector<BigBall*> left;
  gm->GetLevelInfo()->GetObject()->GetComponentsInChildren<BigBall>(left, true);
  EXPECT_TRUE(left.empty());
}

TEST_F(GameFlowTest, LassoOutcomes) {
  StartGame(R"({"levels":[{"lasso":"TL","borders":["TCC"]}]})");
  TakeAnalytics();
  gm->OnLassoSqueeze();
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Squeeze));
  gm->OnLassoFail();
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
  EXPECT_EQ(Physics2D::PositionIterations(), 3);

  rt.runtime.NewScene("Test");
  StartGame(R"({"levels":[{"lasso":"TL","borders":["TCC"]}]})");
  TakeAnalytics();
  gm->OnLassoSqueeze();
  gm->OnLassoSuccess();
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkComplete 1"}));
  EXPECT_EQ(session->GetStageNumber(), 2);
  EXPECT_EQ(GameData::Inst().GetStageIndexToStartLevel(), 1);
  // The camera's arrival moves the run on to the first border chunk.
  gm->TranslationToNextBorderStageFinished();
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  EXPECT_EQ(session->GetCurrentChunkIndex(), 1);
  EXPECT_EQ(session->GetBallsToWinAmount(), 48);
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkStart 1_2 2"}));

  // A lasso chunk alone: the stage stays and no checkpoint is set; the level result ends it.
  rt.runtime.NewScene("Test");
  GameData::Inst().ResetStageIndexToStartLevel();
  StartGame(R"({"levels":[{"lasso":"TL"}]})");
  TakeAnalytics();
  gm->OnLassoSuccess();
  EXPECT_EQ(session->GetStageNumber(), 1);
  EXPECT_EQ(GameData::Inst().GetStageIndexToStartLevel(), 0);
}

TEST_F(GameFlowTest, AChunkIsWonOrLostOnceAndOnlyWhileItsBallsFall) {
  StartGame(R"({"levels":[{"borders":["TCC","TCC"]}]})");
  TakeAnalytics();
  gm->OnBorderChunkWinConditionReached();  // still drawing: ignored
  gm->OnBorderFailConditionReached();
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  gm->OnLatchRemoval();
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::BallsFalling));
  gm->OnBorderChunkWinConditionReached();
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Success));
  EXPECT_EQ(session->GetStageNumber(), 2);
  EXPECT_EQ(GameData::Inst().GetStageIndexToStartLevel(), 1);
  gm->OnBorderChunkWinConditionReached();
  gm->OnBorderFailConditionReached();
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Success));
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkComplete 1"}));
}

// Which outgoing connectors have their dead zone on, as a string of 0/1 per border chunk.
std::string DeadZones(const ChunkedLevel& level) {
  std::string on;
  for (const ChunkInfo& info : level.GetChunksInfo()) {
    if (!info.IsBorder()) continue;
    const ChunkConnector* out = info.ConnectorOut.Get();
    on += out && out->IsDeadZoneActive() ? '1' : '0';
  }
  return on;
}

TEST_F(GameFlowTest, EachDeadZoneIsOnExactlyWhileTheChunkAboveItIsPlayed) {
  // Three border chunks: the middle one replaces the first one's result controller, which must
  // not leave the first connector's dead zone on.
  for (const char* levels : {R"({"levels":[{"borders":["TCC","TCC","TCC"]}]})",
                             R"({"levels":[{"lasso":"TL","borders":["TCC","TCC","TCC"]}]})"}) {
    rt.runtime.NewScene("Test");
    StartGame(levels);
    const ChunkedLevel& level = *gm->GetLevelInfo();
    const bool lasso = level.HasLassoChunk();
    if (lasso) {
      EXPECT_EQ(DeadZones(level), "000") << "lasso phase";
      gm->OnLassoSqueeze();
      gm->OnLassoSuccess();
      EXPECT_EQ(DeadZones(level), "000") << "lasso success";
      gm->TranslationToNextBorderStageFinished();
    }
    // The last chunk ends in the cup: it has no outgoing connector.
    const char* expected[] = {"100", "010", "000"};
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(session->GetCurrentChunkIndex(), k + (lasso ? 1 : 0)) << levels;
      EXPECT_EQ(DeadZones(level), expected[k]) << levels << " chunk " << k << " Draw";
      gm->OnLatchRemoval();
      EXPECT_EQ(DeadZones(level), expected[k]) << levels << " chunk " << k << " BallsFalling";
      gm->OnBorderChunkWinConditionReached();
      EXPECT_EQ(DeadZones(level), expected[k]) << levels << " chunk " << k << " Success";
      if (k < 2) gm->TranslationToNextBorderStageFinished();
    }
  }
}

TEST_F(GameFlowTest, TheLastChunkEndsTheLevelWonOrLost) {
  StartGame(R"({"levels":[{"borders":["TCC"]}]})");
  TakeAnalytics();
  std::vector<LevelEnd::Outcome> outcomes;
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome o) { outcomes.push_back(o); });
  int savedIndexWhenReported = -1;
  analytics->onLevelComplete = [&] { savedIndexWhenReported = GameData::Inst().GetCurrentLevelIndex(); };
  gm->OnLatchRemoval();
  gm->OnBorderChunkWinConditionReached();
  // The level just won is reported by its number, once the saved progress has moved on.
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkComplete 1", "LevelComplete 1"}));
  EXPECT_EQ(savedIndexWhenReported, 1);
  EXPECT_EQ(session->GetStageNumber(), 1);
  EXPECT_EQ(outcomes, (std::vector<LevelEnd::Outcome>{LevelEnd::Outcome::Win}));
  EXPECT_EQ(GameData::Inst().GetCurrentLevelIndex(), 1) << "a won level moves the progress on";

  rt.runtime.NewScene("Test");
  StartGame(R"({"levels":[{"borders":["TCC"]}]})");
  TakeAnalytics();
  gm->OnLatchRemoval();
  gm->OnBorderFailConditionReached();
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Fail));
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
  sub.Reset();
}

TEST_F(GameFlowTest, SkipReportsTheSkippedLevelTwiceAndMovesOn) {
  StartGame(R"({"levels":[{"borders":["TCC"]},{"borders":["TCC"]}]})");
  GameData::Inst().SetStageIndexToStartLevel(1);
  TakeAnalytics();
  gm->SkipLevel();
  EXPECT_EQ(TakeAnalytics(), (Lines{"LevelSkip 1", "LevelRestart 1"}));
  EXPECT_EQ(GameData::Inst().GetCurrentLevelIndex(), 1);
  EXPECT_EQ(GameData::Inst().GetStageIndexToStartLevel(), 0);
}

TEST_F(GameFlowTest, PhysicsStepsTwicePerFixedStepAtTheSessionRate) {
  StartGame(R"({"levels":[{"borders":["TCC"]}]})");
  SceneObject* probe = rt.scene().CreateObject("Probe");
  auto* body = probe->AddComponent<Body2D>();
  probe->AddComponent<CircleCollider2D>();
  rt.Frames(1);
  for (float rate : {1.0f, 0.5f, 2.0f}) {
    session->SetPhysicsDeltaTimeRate(rate);
    const auto steps = rt.runtime.GetClock().fixedStepCount;
    const float v0 = body->Velocity().y;
    rt.Frames(6);
    const auto fixedSteps = static_cast<float>(rt.runtime.GetClock().fixedStepCount - steps);
    ASSERT_GT(fixedSteps, 0.0f);
    // Gravity -8 over two simulated steps of 0.02 s x rate per fixed step.
    EXPECT_NEAR(body->Velocity().y - v0, -8.0f * 0.02f * rate * 2.0f * fixedSteps, 1e-3f) << rate;
  }
}

TEST_F(GameFlowTest, ASecondManagerReplacesTheFirst) {
  StartGame(R"({"levels":[{"borders":["TCC"]}]})");
  GameManager* first = gm;
  SceneObject* firstObject = first->GetObject();
  auto* second = rt.scene().CreateObject("GameManager2")->AddComponent<GameManager>();
  EXPECT_EQ(GameManager::Instance(), second);
  EXPECT_EQ(rt.scene().Find("GameManager"), nullptr);
  (void)firstObject;
}

}  // namespace
}  // namespace cf
