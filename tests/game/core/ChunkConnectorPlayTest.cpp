// A level of two border chunks played headless with the game's own flow: the balls wait in the
// first connector, the test draws the chunk's one line (by reducing the lines count, as a drawn
// line does), the balls fall through walls placed by the test into the connector between the
// chunks, are counted there, the camera glides to the second chunk, its latch opens at its last
// line and the cup declares the win.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallsManager.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CollisionDetector.h"
#include "game/core/CoreFixture.h"
#include "game/core/FinishCup.h"
#include "game/core/FinishCupTestWorld.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/FinishTrigger.h"
#include "game/core/LevelsManager.h"
#include "game/drawing/CountLinesController.h"
#include "game/feedback/GameCameraController.h"
#include "game/ui/LevelEnd.h"

namespace cf {
namespace {

using Lines = std::vector<std::string>;

// Prepares a game in two stages. SetUp fills the global services, the level templates and the game
// data, and StartGame then builds the scene that reads them. Keeping the two apart lets a test
// subscribe to events before the game begins.
class ChunkConnectorPlayTest : public ::testing::Test {
 protected:
  // Much of what is set here is global to the process, so stores, services and caches are reset or
  // replaced to keep earlier tests from showing through. Settings and storage live in memory,
  // which leaves nothing on disk. The game's types are registered before templates that name their
  // components are loaded.
  void SetUp() override {
    AudioDevice::Instance().SetOutputEnabled(false);
    RegisterGameTypes();
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    ASSERT_TRUE(Pluvio::LoadConfigText(R"({"game_settings": {}})"));
    Pluvio::init(PluvioConfig{"play-tests", {}});
    Pluvio::CompleteInitialization();
    analytics = std::make_shared<test::RecordingAnalytics>();
    AnalyticsService::SetInstanceForTests({analytics});
    Physics2D::ReloadSettings();
    BallLayersUtil::ResetCache();
    LayersUtil::ResetCache();
    BallsManager::SetSelectedBallStylesSource(nullptr);
    BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;
    // Two plain border chunks, centre in and centre out, each with its cup near its bottom (only
    // the last one keeps it).
    for (const char* name : {"H9A", "H9B"}) {
      std::string error;
      // The finishTrigger entry refers to the child by its name, so "Finish" has to be the same in
      // both places. A linesCount of 1 is what lets a single reduction of the lines finish the
      // drawing phase.
      const std::string text =
          std::string(R"({"name": ")") + name + R"(", "components": [{"type": "BorderChunk",
          "input": "Center", "output": "Center", "linesCount": 1, "finishTrigger": "Finish"}], "children": [
          {"template": "Templates/Finishes/CenterFinish", "name": "Finish", "position": [0, -12.3, 0]}]})";
      ASSERT_NE(
          TemplateLibrary::LoadFromText(std::string("Levels/Chunked/Border/") + name, text, &error, true),
          nullptr)
          << error;
    }
    // One level with two border chunks. Their names must match the templates registered in the
    // loop above, and their order is the order of play.
    GameData::ForceCreateInstance([]() -> std::optional<std::string> {
      return std::string(R"({"levels": [{"lasso": "", "borders": ["H9A", "H9B"]}]})");
    });
  }
  // Tweens are stopped and the scene is replaced first, while services and game data still exist,
  // so objects being torn down do not find them gone.
  void TearDown() override {
    Tweens::KillAll();
    rt.runtime.NewScene("Empty");
    AnalyticsService::ResetForTests();
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
    SettingsStore::SetInstance(nullptr);
  }

  // Creates the managers and fills in their references before the one frame runs, since that frame
  // starts the game and uses them. The session is fetched after it for the same reason.
  GameManager* StartGame() {
    Scene& s = rt.scene();
    LevelsManager* lm = s.CreateObject("LevelsManager")->AddComponent<LevelsManager>();
    lm->chunkedLevelBase = TemplateRef("Levels/ChunkedLevelBase");
    lm->fallbackLassoChunk = TemplateRef("Levels/Fallback/FallbackLassoChunk");
    lm->fallbackBorderChunk = TemplateRef("Levels/Fallback/FallbackBorderChunk");
    lm->finishes.leftFinish = TemplateRef("Templates/Finishes/LeftFinish");
    lm->finishes.centerFinish = TemplateRef("Templates/Finishes/CenterFinish");
    lm->finishes.rightFinish = TemplateRef("Templates/Finishes/RightFinish");
    lm->finishes.lassoCenterFinish = TemplateRef("Templates/Finishes/LassoCenterFinish");
    lm->connectorLassoLeft = TemplateRef("Templates/Connectors/LassoLeft");
    lm->connectorLassoCenter = TemplateRef("Templates/Connectors/LassoCenter");
    lm->connectorLassoRight = TemplateRef("Templates/Connectors/LassoRight");
    // Indexed by output side of the upper chunk, then input side of the lower one, in the order
    // left, center, right. The loop builds names the same way: border[0][2] is
    // connectorBorderLeftRight and gets the template BorderLeftRight.
    TemplateRef* border[3][3] = {
        {&lm->connectorBorderLeftLeft, &lm->connectorBorderLeftCenter, &lm->connectorBorderLeftRight},
        {&lm->connectorBorderCenterLeft, &lm->connectorBorderCenterCenter, &lm->connectorBorderCenterRight},
        {&lm->connectorBorderRightLeft, &lm->connectorBorderRightCenter, &lm->connectorBorderRightRight}};
    const char* sides[3] = {"Left", "Center", "Right"};
    for (int o = 0; o < 3; ++o)
      for (int i = 0; i < 3; ++i)
        *border[o][i] = TemplateRef(std::string("Templates/Connectors/Border") + sides[o] + sides[i]);

    Instantiate(s, test::LoadTemplateOrThrow("Templates/Balls/BallsMaterialManager"));
    auto* balls = Instantiate(s, test::LoadTemplateOrThrow("Templates/Balls/BallsManager"))
                      ->GetComponent<BallsManager>();
    SceneObject* camObj = s.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetPosition(Vec3(0, 0, -30));
    Camera* cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 24.0f;
    camera = s.CreateObject("CameraController")->AddComponent<GameCameraController>();
    camera->cam = cam;
    auto* lines = s.CreateObject("CountLines")->AddComponent<CountLinesController>();
    auto* cups = s.CreateObject("FinishCupsManager")->AddComponent<FinishCupsManager>();

    gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->ballsManager = balls;
    gm->camController = camera;
    gm->countLinesController = lines;
    gm->finishCupsManager = cups;
    rt.Frames(1);
    session = gm->GetSessionData();
    return gm;
  }
  // A static wall on the "Border" layer from a to b, as a drawn wall would be.
  void Wall(Vec2 a, Vec2 b) {
    SceneObject* o = rt.scene().CreateObject("TestWall");
    o->SetLayer(Layers::NameToLayer("Border"));
    o->GetTransform().SetPosition(Vec3((a + b) * 0.5f, 0.0f));
    // The box is 0.4 wide, as tall as the difference in y, and is not rotated. It therefore suits
    // vertical walls, where a and b share the same x.
    o->AddComponent<BoxCollider2D>()->SetSize(Vec2(0.4f, std::abs(b.y - a.y)));
  }
  float CameraY() const { return camera->CameraTransform().Position().y; }
  bool RunUntil(const std::function<bool()>& pred, double seconds) {
    return rt.runtime.RunUntil(pred, seconds);
  }

  test::TestRuntime rt;
  std::shared_ptr<test::RecordingAnalytics> analytics;
  GameManager* gm = nullptr;
  SessionData* session = nullptr;
  GameCameraController* camera = nullptr;
};

TEST_F(ChunkConnectorPlayTest, BallsPassTheConnectorTheCameraGlidesAndTheCupWins) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<LevelEnd::Outcome> ends;
  // Subscribed before the game starts and collecting into a list, so that the check at the end can
  // show there was exactly one outcome.
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome o) { ends.push_back(o); });
  StartGame();
  ChunkedLevel* level = gm->GetLevelInfo();
  ASSERT_EQ(level->GetChunksAmount(), 2);
  ChunkConnector* first = level->GetChunkInfo(0)->ConnectorIn.Get();
  ChunkConnector* between = level->GetChunkInfo(0)->ConnectorOut.Get();
  ASSERT_NE(first, nullptr);
  // Both chunks must refer to the same connector object. Otherwise the balls counted on leaving
  // the first chunk would not be the ones waiting for the second.
  ASSERT_EQ(between, level->GetChunkInfo(1)->ConnectorIn.Get());
  FinishTrigger* finish = level->GetFinishTrigger();
  ASSERT_NE(finish, nullptr);
  EXPECT_FLOAT_EQ(CameraY(), 12.0f);
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  const int spawned = gm->GetBallsManager()->GetActiveBallsAmount();
  EXPECT_EQ(spawned, 180);
  // Four fifths of the balls spawned: 180 * 0.8 = 144.
  EXPECT_EQ(session->GetBallsToWinAmount(), 144);

  // The walls of both chunks: straight down from each outlet to the next mouth.
  const float outlet0 = first->exitDetector->GetTransform().Position().y;
  const float mouth1 = between->entranceDetector->GetTransform().Position().y;
  // The two walls stand 6.8 apart and are 0.4 thick, which leaves a shaft 6.4 wide. They end three
  // units above the entrance detector, so the connector's own mouth takes over from there.
  Wall(Vec2(-3.4f, outlet0), Vec2(-3.4f, mouth1 + 3.0f));
  Wall(Vec2(3.4f, outlet0), Vec2(3.4f, mouth1 + 3.0f));
  const float outlet1 = between->exitDetector->GetTransform().Position().y;
  // The second pair of walls ends 4.6 above the finish trigger's position and so hands the balls
  // over to the cup.
  const float cupTop = finish->GetTransform().Position().y + 4.6f;
  Wall(Vec2(-3.4f, outlet1), Vec2(-3.4f, cupTop));
  Wall(Vec2(3.4f, outlet1), Vec2(3.4f, cupTop));

  // The balls wait on the first latch until the line is drawn.
  rt.Frames(120);
  // After two seconds of game time the latch still holds: nothing has reached the connector below.
  EXPECT_TRUE(first->IsLatchClosed());
  EXPECT_EQ(between->GetBallsCollected(), 0);
  // The chunk has one line, so this brings the count to zero. The latch opens and the phase
  // changes within the call, with no frame in between.
  session->ReduceLineCount();
  EXPECT_FALSE(first->IsLatchClosed());
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::BallsFalling));

  // Counted into the connector between the chunks; the win moves the camera down.
  ASSERT_TRUE(RunUntil([&] { return session->IsBorderPhaseState(BorderPhaseState::Success); }, 20.0))
      << between->GetBallsCollected() << " counted";
  // At least the target and not exactly it, because more balls can pass the intake by the time the
  // wait notices the new phase.
  EXPECT_GE(between->GetBallsCollected(), 144);
  EXPECT_TRUE(camera->IsMoving());
  // The chunk index changes when the camera arrives, so the position can be compared directly
  // afterwards. The glide covers 50 units, from y 12 down to -38.
  ASSERT_TRUE(RunUntil([&] { return session->GetCurrentChunkIndex() == 1; }, 3.0));
  EXPECT_FLOAT_EQ(CameraY(), -38.0f);
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  // Read after the glide, because balls that reach the intake while the camera moves still count
  // towards the next chunk.
  const int arrived = between->GetBallsCollected();
  // The new target is four fifths of the balls that arrived, with the fraction cut off: 144
  // arrivals would give 115.2 and so a target of 115.
  EXPECT_EQ(session->GetBallsToWinAmount(), static_cast<int>(arrived * 0.8f));
  EXPECT_TRUE(between->IsLatchClosed());

  // The second chunk's line opens its latch; the cup fills and wins.
  rt.Frames(60);
  // The arrivals are held by the second latch for another second, so the cup must still be empty
  // before this chunk's line is drawn.
  EXPECT_EQ(finish->GetCollectedCount(), 0);
  session->ReduceLineCount();
  EXPECT_FALSE(between->IsLatchClosed());
  ASSERT_TRUE(RunUntil([&] { return !ends.empty(); }, 20.0)) << finish->GetCollectedCount() << " in the cup";
  EXPECT_EQ(ends, (std::vector<LevelEnd::Outcome>{LevelEnd::Outcome::Win}));
  // The target is the one worked out from the arrivals at the connector, not the 144 of the first
  // chunk.
  EXPECT_GE(finish->GetCollectedCount(), session->GetBallsToWinAmount());
  EXPECT_EQ(finish->GetFinishCup()->GetState(), FinishCup::State::Finished);
  EXPECT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Success));

  // Compares the full list, so an event that is repeated, missing or out of order fails the test.
  // The first chunk must be reported complete before the second one starts.
  EXPECT_EQ(analytics->lines, (Lines{"LevelStart 1", "ChunkStart 1_1 1", "ChunkComplete 1",
                                     "ChunkStart 1_2 2", "ChunkComplete 2", "LevelComplete 1"}));
  // Ends the subscription while the list that the callback captured by reference is still alive,
  // and before TearDown takes the game apart.
  sub.Reset();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Prints simulated time next to real time; nothing is checked against the real clock, so a slow
  // machine cannot fail the test.
  std::printf("played %.1f s of game time in %.2f s\n", rt.runtime.GetClock().time, wall);
}

}  // namespace
}  // namespace cf
