// A level that begins with the shipped lasso chunk "L1" above the border chunk "B1", built from the
// game's own templates (connectors, finish, balls manager and looks, sounds, the stage camera and
// the lasso changer) and played as a finger plays it: the loop is drawn round the two big balls,
// the finger holds, the chain tightens, the big balls burst into small balls, and a second later
// the camera glides down to the border chunk, which then waits for its first line.
//
// With CUPFALL_LASSO_PNG_DIR set (and OpenGL available offscreen) the run is also drawn, and PNGs
// of the tightening chain and of the burst are written there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "game/balls/BallsManager.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/feedback/GameCameraController.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/lasso/LassoFixture.h"
#include "support/OffscreenWindow.h"

namespace cf {
namespace {

class LassoLevelRunTest : public test::LassoFixture {
 protected:
  void TearDown() override {
    window.reset();
    LassoFixture::TearDown();
    Screen::Reset();
  }
  SceneObject* Load(const char* path) {
    std::string err;
    const Template* t = TemplateLibrary::Load(path, &err);
    EXPECT_NE(t, nullptr) << err;
    return t ? Instantiate(rt.scene(), *t) : nullptr;
  }
  void Snapshot(const char* name) {
    if (!window || pngDir.empty()) return;
    std::string err;
    const std::string file = pngDir + "/" + name + ".png";
    EXPECT_TRUE(window->Pipeline()->SaveScreenshot(file, &err)) << err;
  }

  // The game scene's pieces, the way the game scene wires them.
  void BuildGameScene() {
    if (const char* dir = std::getenv("CUPFALL_LASSO_PNG_DIR")) {
      pngDir = dir;
      std::string err;
      window = test::OpenOffscreenWindow(540, 960, 4, &err);
      if (window)
        window->Attach(rt.runtime);
      else
        std::printf("no offscreen window (%s): no PNGs\n", err.c_str());
    }
    UseLevels(R"({"levels":[{"lasso":"L1","borders":["B1"]}]})");
    SceneObject* camObj = rt.scene().CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetLocalPosition(Vec3(0, 17, -60));
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 24.0f;
    camera->farClipPlane = 200.0f;
    camera->backgroundColor = Color::FromBytes(0x4B, 0x5F, 0xA8);
    auto* stage = camObj->AddComponent<GameCameraController>();
    stage->cam = camera;

    LevelsManager* lm = rt.scene().CreateObject("LevelsManager")->AddComponent<LevelsManager>();
    lm->chunkedLevelBase = TemplateRef("Levels/ChunkedLevelBase");
    lm->fallbackLassoChunk = TemplateRef("Levels/Fallback/FallbackLassoChunk");
    lm->fallbackBorderChunk = TemplateRef("Levels/Fallback/FallbackBorderChunk");
    lm->finishes.lassoCenterFinish = TemplateRef("Templates/Finishes/LassoCenterFinish");
    lm->finishes.centerFinish = TemplateRef("Templates/Finishes/CenterFinish");
    lm->connectorLassoCenter = TemplateRef("Templates/Connectors/LassoCenter");
    lm->connectorLassoLeft = TemplateRef("Templates/Connectors/LassoLeft");
    lm->connectorLassoRight = TemplateRef("Templates/Connectors/LassoRight");

    SceneObject* balls = Load("Templates/Balls/BallsManager");
    Load("Templates/Balls/BallsMaterialManager");
    SceneObject* sounds = Load("Sounds/SoundsManager");
    SceneObject* lasso = Load("Templates/Lasso/LassoChanger");
    ASSERT_NE(balls, nullptr);
    ASSERT_NE(lasso, nullptr);
    changer = lasso->GetComponent<LassoChanger>();
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->ballsManager = balls->GetComponent<BallsManager>();
    gm->soundsManager = sounds ? sounds->GetComponent<SoundsManager>() : nullptr;
    gm->camController = stage;
    gm->lassoChanger = changer;
    gm->hapticService = rt.scene().CreateObject("HapticService")->AddComponent<HapticService>();
    auto* cups = rt.scene().CreateObject("FinishCupsManager")->AddComponent<FinishCupsManager>();
    cups->fallbackCup = TemplateRef("Templates/Cups/Cup");
    gm->finishCupsManager = cups;
    rt.Frames(2);
    session = gm->GetSessionData();
    ASSERT_NE(session, nullptr);
    controller = dynamic_cast<LassoGameController*>(gm->GetLassoGameController());
    ASSERT_NE(controller, nullptr);
  }

  std::unique_ptr<Window> window;
  std::string pngDir;
};

TEST_F(LassoLevelRunTest, TheLoopIsDrawnTheBallsBurstAndTheCameraGlidesToTheBorderChunk) {
  BuildGameScene();
  ASSERT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Draw));
  const std::vector<BigBall*> big = BigBalls();
  ASSERT_EQ(big.size(), 2u);
  Transform& cam = camera->GetTransform();
  EXPECT_FLOAT_EQ(cam.Position().y, 17.0f);

  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 18), 6.5f));
  ASSERT_NE(lasso, nullptr);
  for (BigBall* b : big) EXPECT_TRUE(b->IsInsideLasso());
  const int drawn = lasso->ElementCount();
  Snapshot("lasso_0_drawn");

  Hold();
  LassoLogic* logic = controller->GetLassoLogic();
  bool tightening = false;
  for (int frame = 0; frame < 600 && !logic->IsFinished(); ++frame) {
    rt.Frames(1);
    if (!tightening && lasso->ElementCount() < drawn * 2 / 3) {
      tightening = true;
      Snapshot("lasso_1_tightening");
    }
  }
  ASSERT_TRUE(logic->IsFinished());
  EXPECT_GT(lasso->ElementCount(), LassoObject::minSegmentsToFail);
  Snapshot("lasso_2_pressed");
  Lift();

  // The swell, then the burst: the balls of both big balls, flying out.
  ASSERT_TRUE(RunUntil([&] { return session->IsLassoPhaseState(LassoPhaseState::Success); }, 1.0));
  const double succeededAt = rt.runtime.GetClock().time;
  rt.Frames(6);
  Snapshot("lasso_3_burst");
  BallsManager* balls = gm->GetBallsManager();
  EXPECT_EQ(balls->GetActiveBallsAmount(), 2 * BigBall::SmallBallsCapacity);
  EXPECT_TRUE(BigBalls().empty());
  rt.Frames(20);
  Snapshot("lasso_4_falling");

  // The camera waits 1.0 s after the success, then glides down to the first border chunk.
  ASSERT_TRUE(RunUntil([&] { return cam.Position().y < 17.0f; }, 2.0));
  EXPECT_NEAR(rt.runtime.GetClock().time - succeededAt, 1.0, 2.0 / 60.0);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
  rt.Frames(45);
  Snapshot("lasso_5_gliding");
  ASSERT_TRUE(RunUntil([&] { return session->IsBorderPhaseState(BorderPhaseState::Draw); }, 3.0));
  EXPECT_EQ(session->GetCurrentChunkIndex(), 1);
  EXPECT_NEAR(cam.Position().y, -31.0f, 1e-3f);  // the first border stage of a level with a lasso chunk
  EXPECT_EQ(session->GetBallsToWinAmount(),
            static_cast<int>(2 * BigBall::SmallBallsCapacity * PluvioGameConfig::Current().firstStarCoeff));
  rt.Frames(60);
  Snapshot("lasso_6_border_chunk");
}

}  // namespace
}  // namespace cf
