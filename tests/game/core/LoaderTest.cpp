#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/PersistentData.h"
#include "game/balls/BallsManager.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/core/LoaderController.h"
#include "game/core/SessionData.h"

namespace cf {
namespace {

class LoaderTest : public test::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // The loader sets analytics up itself.
    AnalyticsService::ResetForTests();
  }
  void TearDown() override {
    CoreFixture::TearDown();
    PersistentData::SetPath("");
  }
  std::string SceneName() { return rt.runtime.ActiveScene()->Name(); }
};

TEST_F(LoaderTest, AKitThatIsReadyAtOnceStillShowsTheLoaderForAFifthOfASecond) {
  Pluvio::init(PluvioConfig{"test-key", nullptr});
  Pluvio::CompleteInitialization();
  ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
  rt.Frames(1);
  ASSERT_NE(LoaderController::instance(), nullptr);
  EXPECT_EQ(LoaderController::instance()->GetPercentText(), "0%");
  const double shownAt = rt.runtime.GetClock().time;
  ASSERT_TRUE(rt.runtime.RunUntil([&] { return SceneName() == "Game"; }, 2.0));
  EXPECT_GE(rt.runtime.GetClock().time - shownAt, 0.2 - 1e-9);
  EXPECT_LT(rt.runtime.GetClock().time - shownAt, 0.2 + 2.0 / 60.0);
  EXPECT_TRUE(GameData::HasInst());
  EXPECT_TRUE(AnalyticsService::IsInitialized());
}

TEST_F(LoaderTest, AKitStuckBelowFullKeepsTheLoaderAndItsDisplayUnderSeventyPercent) {
  ASSERT_TRUE(Pluvio::LoadConfigText(R"({"appKey": "k", "initialization": {"seconds": 100}})"));
  Pluvio::init(PluvioConfig{"k", nullptr});
  Pluvio::AttachToRuntime(rt.runtime);
  ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
  rt.Frames(30);  // past the first check
  std::vector<std::string> texts;
  for (int i = 0; i < 120; ++i) {
    rt.Frames(1);
    ASSERT_EQ(SceneName(), "Loader");
    const float fill = LoaderController::instance()->GetFill();
    EXPECT_LE(fill, 0.7f);
    EXPECT_NEAR(fill, Pluvio::initializedProgress() * 0.7f, 0.7f / 100.0f * 2.0f);
    texts.push_back(LoaderController::instance()->GetPercentText());
  }
  EXPECT_NE(texts.front(), texts.back());  // it kept updating
  EXPECT_FALSE(GameData::HasInst());
}

// What a player's first launch does headless: the loader waits for the kit, the game scene
// builds the first level of the kit's level list, and the events log tells the story.
TEST_F(LoaderTest, AHeadlessRunGoesFromTheLoaderToTheFirstShippedLevel) {
  const std::string profile = ::testing::TempDir() + "cupfall-headless-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(profile);
  PersistentData::SetPath(profile);
  Pluvio::Reset(PVStorage::PersistentFolder);  // the shipped data/Kit/config.json
  Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
  Pluvio::AttachToRuntime(rt.runtime);

  ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
  ASSERT_TRUE(rt.runtime.RunUntil([&] { return SceneName() == "Game"; }, 10.0));
  rt.Frames(2);

  // The first entry of the shipped list: lasso "L1" above border "B1".
  const std::vector<LevelConfig>& levels = GameData::Inst().GetLevelConfigs();
  ASSERT_FALSE(levels.empty());
  auto* level = rt.scene().FindComponentOfType<ChunkedLevel>();
  ASSERT_NE(level, nullptr);
  const int expectedChunks = static_cast<int>(levels[0].borders.size()) + (levels[0].lasso.empty() ? 0 : 1);
  EXPECT_EQ(level->GetChunksAmount(), expectedChunks);
  if (!levels[0].lasso.empty()) {
    EXPECT_EQ(level->GetLassoChunk()->GetObject()->Name(), levels[0].lasso);
  }
  EXPECT_EQ(level->GetLastChunkInfo()->GetChunk()->GetBehaviour()->GetObject()->Name(),
            levels[0].borders.back());

  ASSERT_NE(GameManager::Instance(), nullptr);
  const ObjectId first = GameManager::Instance()->Id();
  GameManager::Instance()->Restart(true);
  // The restart fades the screen out first (half a second), then reloads the scene.
  ASSERT_TRUE(rt.runtime.RunUntil(
      [&] { return GameManager::Instance() && GameManager::Instance()->Id() != first; }, 3.0));
  rt.Frames(2);
  ASSERT_NE(GameManager::Instance(), nullptr);
  EXPECT_NE(GameManager::Instance()->Id(), first);  // a fresh scene, a fresh manager

  // Every tracking call is one JSON line of the events log.
  std::vector<nlohmann::json> lines;
  std::ifstream in(Pluvio::EventsLogPath());
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  std::vector<std::string> calls;
  for (const auto& e : lines) calls.push_back(e.value("call", ""));
  const std::vector<std::string> expected{"trackLevelStarted", "trackChunkStarted", "trackApplicationLoaded",
                                          "trackLevelFailed",  "trackLevelStarted", "trackChunkStarted"};
  EXPECT_EQ(calls, expected);
  ASSERT_EQ(lines.size(), expected.size());
  EXPECT_EQ(lines[0]["level"], 1);
  EXPECT_EQ(lines[1]["name"], "1_1");
  EXPECT_EQ(lines[1]["sequenceNumber"], 1);
  EXPECT_EQ(lines[3]["level"], 1);  // a restart is reported to the kit as a failed attempt
  std::filesystem::remove_all(profile);
}

// A returning player on the shipped borders-only level: the balls of three big balls arrive in the
// first chunk's connector and the run waits for the first line.
TEST_F(LoaderTest, ABordersOnlyLevelStartsWithItsBallsInTheFirstConnector) {
  SettingsStore::Instance().SetInt("LevelIndex", 1);
  Pluvio::Reset(PVStorage::Memory);
  Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
  Pluvio::CompleteInitialization();
  ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
  ASSERT_TRUE(rt.runtime.RunUntil([&] { return SceneName() == "Game"; }, 2.0));
  rt.Frames(2);
  ASSERT_TRUE(GameData::Inst().GetLevelConfigs().size() > 1);
  ASSERT_TRUE(GameData::Inst().GetLevelConfigs()[1].lasso.empty());
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(gm->GetBallsManager(), nullptr);
  EXPECT_EQ(gm->GetBallsManager()->GetActiveBallsAmount(), 3 * 60);
  EXPECT_TRUE(gm->GetSessionData()->IsBorderPhaseState(BorderPhaseState::Draw));
  EXPECT_EQ(gm->GetSessionData()->GetBallsToWinAmount(), 144);
}

}  // namespace
}  // namespace cf
