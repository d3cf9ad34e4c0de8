#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/PersistentData.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/balls/BallsManager.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CoreFixture.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/core/LoaderController.h"
#include "game/core/SessionData.h"
#include "support/OffscreenWindow.h"

namespace cf {
namespace {

// A frame read back from the renderer (rows bottom to top, like screen pixels).
struct Frame {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  Color At(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, w - 1),
              y = std::clamp(static_cast<int>(p.y), 0, h - 1);
    const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return Color::FromBytes(px[0], px[1], px[2]);
  }
  // Share of the pixels of `r` (screen pixels) for which `pred` holds.
  template <class Pred>
  float Share(const UiRect& r, Pred pred) const {
    int hits = 0, n = 0;
    for (float y = r.y + 0.5f; y < r.y + r.height; y += 1.0f)
      for (float x = r.x + 0.5f; x < r.x + r.width; x += 1.0f, ++n) hits += pred(At({x, y})) ? 1 : 0;
    return n ? static_cast<float>(hits) / n : 0.0f;
  }
};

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
  Subscription kit = Pluvio::AttachToRuntime(rt.runtime);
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

// What the window shows while the kit starts (1.5 s with the shipped settings): the cup on the
// game's background, the percentage and the bar, from the first frame on, read back from the
// real renderer.
TEST_F(LoaderTest, TheWindowShowsTheCupPercentageAndBarFromTheFirstFrame) {
  std::string error;
  std::unique_ptr<Window> window = test::OpenOffscreenWindow(270, 480, 0, &error);
  if (!window) GTEST_SKIP() << "no offscreen GL: " << error;
  test::AttachDrawingOnRequest(*window, rt.runtime);
  Pluvio::Reset(PVStorage::Memory);
  Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
  Subscription kit = Pluvio::AttachToRuntime(rt.runtime);
  ASSERT_TRUE(rt.runtime.LoadScene("Loader"));

  auto grab = [&] {
    test::DrawOneFrame(*window, rt.runtime);
    Frame f;
    EXPECT_TRUE(window->Device().ReadPixels(f.rgba, f.w, f.h));
    return f;
  };
  auto near = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
  };
  const Color background = Color::FromBytes(0x4B, 0x5F, 0xA8), barFill = Color::FromBytes(0xFF, 0xC9, 0x4D);
  auto white = [](Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; };

  Frame first = grab();  // the very first frame of the process
  ASSERT_EQ(SceneName(), "Loader");
  LoaderController* loader = LoaderController::instance();
  ASSERT_NE(loader, nullptr);
  ASSERT_NE(loader->percentText.Get(), nullptr);
  ASSERT_NE(loader->progressBar.Get(), nullptr);
  ASSERT_NE(loader->loaderCup.Get(), nullptr);
  const UiRect full{0, 0, static_cast<float>(first.w), static_cast<float>(first.h)};
  const UiRect text = loader->percentText->Rect()->ScreenBounds();
  const UiRect bar = loader->progressBar->Rect()->ScreenBounds();
  const UiRect cup{first.w * 0.3f, first.h * 0.45f, first.w * 0.4f, first.h * 0.15f};
  EXPECT_GT(first.Share(full, [&](Color c) { return near(c, background); }), 0.5f);
  EXPECT_GT(first.Share(cup, white), 0.3f) << "the cup";
  EXPECT_GT(first.Share(text, white), 0.02f) << "the percentage";
  EXPECT_EQ(loader->percentText->text, "0%");
  EXPECT_LT(first.Share(bar, [&](Color c) { return near(c, barFill); }), 0.01f);

  // 0.6 s after the launch the loader is still up and has moved on.
  while (rt.runtime.GetClock().time < 0.6 - 1e-9) rt.Frames(1);
  Frame later = grab();
  ASSERT_EQ(SceneName(), "Loader");
  const float fill = loader->GetFill();
  EXPECT_GT(fill, 0.2f);
  EXPECT_LT(fill, 0.7f);
  EXPECT_EQ(loader->percentText->text, loader->GetPercentText());
  EXPECT_NE(loader->GetPercentText(), "0%");
  EXPECT_GT(later.Share(cup, white), 0.2f) << "the cup";
  EXPECT_GT(later.Share(text, white), 0.02f) << "the percentage";
  const float barShare = later.Share(bar, [&](Color c) { return near(c, barFill); });
  EXPECT_NEAR(barShare, fill, 0.12f) << "the bar fills as far as the progress";
  // The cup fills too: its fill colour shows under the face.
  EXPECT_GT(later.Share(UiRect{later.w * 0.25f, later.h * 0.4f, later.w * 0.5f, later.h * 0.2f},
                        [](Color c) { return c.r > 0.85f && c.g > 0.5f && c.g < 0.85f && c.b < 0.45f; }),
            0.03f);
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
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
  Subscription kit = Pluvio::AttachToRuntime(rt.runtime);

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
