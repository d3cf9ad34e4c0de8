// Draws the cup and a connector with the real renderer (SDL's offscreen driver, software OpenGL)
// and writes PNGs next to the build: cup_idle.png, cup_celebrating.png, connector.png. Skipped
// where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/SceneObject.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ConnectorBallsCompressor.h"
#include "game/core/FinishCup.h"
#include "game/core/FinishCupTestWorld.h"
#include "game/core/FinishTrigger.h"
#include "support/OffscreenWindow.h"

namespace cf {
namespace {

class FinishCupRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = test::OpenOffscreenWindow(720, 960, 4, &error);
    if (!window) GTEST_SKIP() << "no offscreen GL: " << error;
    test::AttachDrawingOnRequest(*window, world.rt.runtime);
  }
  void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

  Camera* MakeCamera(Vec3 pos, float size) {
    SceneObject* o = world.scene().CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->GetTransform().SetPosition(pos);
    Camera* c = o->AddComponent<Camera>();
    c->orthographicSize = size;
    c->backgroundColor = Color::FromBytes(0x4B, 0x5E, 0xA8);
    return c;
  }
  std::string Out(const char* name) const {
    const char* dir = std::getenv("CUPFALL_BIN");
    return std::string(dir ? dir : ".") + "/" + name;
  }
  // Frames are drawn only when one is saved: software GL is slow.
  void Save(const char* name) {
    test::DrawOneFrame(*window, world.rt.runtime);
    std::string error;
    ASSERT_TRUE(window->Pipeline()->SaveScreenshot(Out(name), &error)) << error;
    std::printf("wrote %s\n", Out(name).c_str());
  }
  FinishTrigger* MakeFinish(const char* path, Vec3 at, int win) {
    world.session.SetBallsToWinAmount(win);
    FinishTrigger* t = world.Spawn(path, at)->GetComponent<FinishTrigger>();
    t->reports = {};
    t->Init(world.session);
    return t;
  }

  test::FinishWorld world;
  std::unique_ptr<Window> window;
};

TEST_F(FinishCupRenderTest, CupsIdleAndCelebrating) {
  MakeCamera(Vec3(0, 5.0f, -30), 11.5f);
  FinishTrigger* cup = MakeFinish("Templates/Finishes/CenterFinish", Vec3(-4.4f, 0, 0), 20);
  FinishTrigger* cat = MakeFinish("Templates/Finishes/CenterFinish", Vec3(4.4f, -0.5f, 1.0f), 20);
  // The cat cup in place of the second one's cup.
  Destroy(cat->GetFinishCup()->GetObject());
  FinishCup* catCup =
      world.Spawn("Templates/Cups/CatCup", cat->GetTransform().Position(), &cat->GetTransform())
          ->GetComponent<FinishCup>();
  cat->finishCup = catCup;
  catCup->Init();
  catCup->SetBallsToWinAmount(20);
  // Balls on their way, up and to the left: both look that way.
  for (int i = 0; i < 7; ++i) {
    SmallBall* b = world.MakeBall(Vec3(-1.5f + (i % 4) * 1.1f, 9.5f + (i / 4) * 1.1f, 0));
    b->GetBody()->SetGravityScale(0.0f);
  }
  for (int i = 0; i < 6; ++i) cup->OnConsumeObject(world.MakeBall(Vec3(0))->GetObject());
  catCup->UpdateCupFill(0.3f);
  world.Frames(20);
  Save("cup_idle.png");

  // Fill both to the goal; the frame is taken at the top of the jump, stars flying.
  for (int i = 0; i < 14; ++i) cup->OnConsumeObject(world.MakeBall(Vec3(0))->GetObject());
  catCup->UpdateCupFill(1.0f);
  catCup->SetZeroCounterAndFadeIn();
  world.Seconds(0.62);
  Save("cup_celebrating.png");

  // Both shut their eyes (the idle loops stopped so the weights hold).
  for (FinishCup* c : {cup->GetFinishCup(), catCup}) {
    Tweens::Kill(*c);
    c->GetSkinnedMeshRenderer()->SetBlendShapeWeight(FinishCup::BlinkingIndex, 100.0f);
  }
  cup->GetFinishCup()->GetSkinnedMeshRenderer()->SetBlendShapeWeight(FinishCup::HappyIndex, 0.0f);
  Save("cup_blink.png");
}

TEST_F(FinishCupRenderTest, ConnectorWithWaitingBalls) {
  Screen::SetSize(720, 960);
  MakeCamera(Vec3(-3.5f, -2.0f, -30), 14.0f);
  ChunkConnector* c =
      world.Spawn("Templates/Connectors/BorderLeftCenter", Vec3(0, 0, 0))->GetComponent<ChunkConnector>();
  c->SetDeadZoneActive(true);
  ConnectorBallsCompressor compressor(c);
  compressor.SetActive(true);
  int counted = 0;
  Subscription ballEnteredSub = compressor.OnBallEntered.Subscribe([&](SmallBall*) {
    ++counted;
    c->TryCreateCounterText(60 - counted);
  });
  for (int i = 0; i < 45; ++i) world.MakeBall(Vec3(-12.0f + (i % 6) * 1.1f, 4.0f + (i / 6) * 1.1f, i % 2));
  world.StepPhysics(true);
  world.Seconds(1.4);
  Save("connector.png");
  world.Seconds(3.0);
  EXPECT_GT(counted, 30);
}

}  // namespace
}  // namespace cf
