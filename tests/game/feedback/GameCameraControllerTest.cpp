/*
 * Checks how the game camera moves between the stages of a chunked level, and how two components
 * fit a camera to screens of other shapes. The controller tests build a level, hand it to a
 * SessionData and step frames, comparing the camera's y with fixed stage heights and counting
 * arrival events. The session's current chunk index decides where the next move goes, so the tests
 * advance it by hand. The width tests change the global Screen size and put the default back at
 * the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/GameTypes.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/LassoChunk.h"
#include "game/core/SessionData.h"
#include "game/feedback/CamExtendWidth.h"
#include "game/feedback/GameCameraController.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

class GameCameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGameTypes(); }

  // A level of an optional lasso chunk and `borders` border chunks, as the session sees it.
  void MakeLevel(bool lasso, int borders) {
    // Everything is created in the current scene, so a test that calls this twice must start a new
    // scene first and reset the session's chunk index and the arrival count, which outlive the
    // scene.
    Scene& s = rt.scene();
    level = s.CreateObject("Level")->AddComponent<ChunkedLevel>();
    if (lasso) {
      LassoChunk* l = s.CreateObject("Lasso", &level->GetTransform())->AddComponent<LassoChunk>();
      level->SetLassoChunk(l);
      level->AddChunkInfo(ChunkInfo::Lasso(l));
    }
    for (int i = 0; i < borders; ++i) {
      BorderChunk* b = s.CreateObject("Border", &level->GetTransform())->AddComponent<BorderChunk>();
      // The typed null pointers choose the overload of ChunkInfo::Border: the last border gets a
      // FinishTrigger, those before it a ChunkConnector.
      level->AddChunkInfo(i + 1 < borders
                              ? ChunkInfo::Border(b, nullptr, static_cast<ChunkConnector*>(nullptr))
                              : ChunkInfo::Border(b, nullptr, static_cast<FinishTrigger*>(nullptr)));
    }
    session.SetCurrentLevel(level);
    SceneObject* camObj = s.CreateObject("Main Camera");
    camObj->GetTransform().SetLocalPosition(Vec3(0.5f, 3.0f, -30.0f));
    Camera* cam = camObj->AddComponent<Camera>();
    controller = s.CreateObject("CameraController")->AddComponent<GameCameraController>();
    controller->cam = cam;
    // Subscribed before Init, so an arrival reported during Init would be counted too.
    arrived = controller->OnTranslationToNextBorderStageFinished.Subscribe([this] { ++arrivals; });
    controller->Init(session);
  }
  float CamY() const { return controller->CameraTransform().Position().y; }
  void Seconds(double s) { rt.Frames(static_cast<int>(std::lround(s * 60.0))); }

  test::TestRuntime rt;
  SessionData session;
  ChunkedLevel* level = nullptr;
  GameCameraController* controller = nullptr;
  int arrivals = 0;
  // Declared last and so destroyed first, while the runtime and the fields its callback touches
  // still exist.
  Subscription arrived;
};

TEST_F(GameCameraControllerTest, LassoLevelGlidesToTheFirstBorderStageAfterOneSecond) {
  MakeLevel(true, 1);
  EXPECT_FLOAT_EQ(CamY(), 17.0f);
  const Vec3 start = controller->CameraTransform().Position();
  // One second of waiting, then a glide of about two seconds from 17 to -31. At 0.95 s nothing has
  // moved, at 1.95 s the camera is near the midpoint of -7, and at 3.05 s it has landed and
  // reported once.
  controller->TranslateToNextBorderStage(1.0f);
  Seconds(0.95);
  EXPECT_FLOAT_EQ(CamY(), 17.0f);
  Seconds(1.0);  // 1.95 s: half-way through the glide, give or take a frame
  EXPECT_LT(CamY(), 0.0f);
  EXPECT_GT(CamY(), -20.0f);
  EXPECT_EQ(arrivals, 0);
  Seconds(1.1);
  EXPECT_FLOAT_EQ(CamY(), -31.0f);
  EXPECT_EQ(arrivals, 1);
  // x and z stay.
  EXPECT_FLOAT_EQ(controller->CameraTransform().Position().x, start.x);
  EXPECT_FLOAT_EQ(controller->CameraTransform().Position().z, start.z);
}

TEST_F(GameCameraControllerTest, ReachesEveryStageOfAThreeChunkLevel) {
  struct Case {
    bool lasso;
    int borders;
    std::vector<float> stages;
  };
  // With a lasso chunk the first stage is at 17 and the first border at -31, 48 units down.
  // Between borders the step is 50, as in 12, -38, -88.
  const Case cases[] = {{false, 3, {12.0f, -38.0f, -88.0f}}, {true, 2, {17.0f, -31.0f, -81.0f}}};
  for (const Case& c : cases) {
    rt.runtime.NewScene("Test");
    session.SetCurrentChunkIndex(0);
    arrivals = 0;
    MakeLevel(c.lasso, c.borders);
    EXPECT_FLOAT_EQ(CamY(), c.stages[0]);
    for (std::size_t i = 1; i < c.stages.size(); ++i) {
      // The target is the stage after the session's current chunk index, so index 0 leads to
      // stages[1]. Without the increment at the end of the loop, the next call would aim at the
      // same stage again.
      controller->TranslateToNextBorderStage(false, 0.0f);
      Seconds(2.1);
      EXPECT_FLOAT_EQ(CamY(), c.stages[i]) << "lasso " << c.lasso << " stage " << i;
      EXPECT_EQ(arrivals, static_cast<int>(i));
      // What the game flow does on arrival.
      session.IncCurrentChunkIndex();
    }
  }
}

TEST_F(GameCameraControllerTest, ImmediateJumpAndTheDriftStoppedByAStageMove) {
  MakeLevel(false, 3);
  // Index 1 makes stage 2 the target, at -88. Going back to index 0 below makes it stage 1, at
  // -38, so the jump depends on the index and not on where the camera stands.
  session.SetCurrentChunkIndex(1);
  controller->TranslateToNextBorderStageImmediately();
  EXPECT_FLOAT_EQ(CamY(), -88.0f);
  rt.Frames(2);
  EXPECT_EQ(arrivals, 0);  // the caller finishes the stage change itself

  session.SetCurrentChunkIndex(0);
  controller->TranslateToNextBorderStageImmediately();
  EXPECT_FLOAT_EQ(CamY(), -38.0f);
  controller->TranslateToChunkFinish();
  Seconds(0.75);
  EXPECT_FLOAT_EQ(CamY(), -38.0f);  // it waits 0.8 s
  // 2.35 s after the call, so the drift has run for about 1.55 s beyond its wait. It must have
  // moved by more than 0.1 but not yet by its full unit.
  Seconds(1.6);
  const float drifted = CamY();
  EXPECT_LT(drifted, -38.1f);
  EXPECT_GT(drifted, -39.0f);
  EXPECT_TRUE(controller->IsDrifting());

  session.SetCurrentChunkIndex(1);
  controller->TranslateToNextBorderStage(false, 0.0f);
  // Checked before a frame runs: the stage move has to end the drift inside the call itself, or
  // both would move the camera in the same frame.
  EXPECT_FALSE(controller->IsDrifting());
  rt.Frames(1);
  EXPECT_NEAR(CamY(), drifted, 0.05f);  // starts from where the drift left it
  Seconds(2.1);
  EXPECT_FLOAT_EQ(CamY(), -88.0f);

  // A full drift is one unit.
  controller->TranslateToChunkFinish();
  // Long enough for the 0.8 s wait and the whole drift, which ends at -88 - 1 = -89.
  Seconds(4.0);
  EXPECT_NEAR(CamY(), -89.0f, 1e-4f);
}

// A run resumed at a later chunk jumps there while a glide may still be under way (the lasso
// success's glide, or the previous chunk's): the jump wins, the glide stops where it is and never
// reports an arrival that would move the run on a second time.
TEST_F(GameCameraControllerTest, AnImmediateMoveCancelsARunningGlide) {
  for (float glideDelay : {0.0f, 1.0f}) {
    rt.runtime.NewScene("Test");
    session.SetCurrentChunkIndex(0);
    arrivals = 0;
    MakeLevel(false, 3);
    controller->TranslateToNextBorderStage(false, glideDelay);
    // Half a second past the delay, so in both rounds the camera is part of the way through its
    // two-second glide when the jump comes.
    Seconds(glideDelay + 0.5);
    ASSERT_TRUE(controller->IsMoving());
    session.SetCurrentChunkIndex(1);
    controller->TranslateToNextBorderStageImmediately();
    EXPECT_FALSE(controller->IsMoving()) << glideDelay;
    EXPECT_FLOAT_EQ(CamY(), -88.0f);
    // Well beyond the moment the cancelled glide would have landed, so a leftover movement or a
    // late arrival would show here.
    Seconds(3.0);
    EXPECT_FLOAT_EQ(CamY(), -88.0f) << glideDelay;
    EXPECT_EQ(arrivals, 0) << glideDelay;
  }
}

TEST(CamExtendWidthTest, OrthographicSizeKeepsTheDesignedWidth) {
  test::TestRuntime rt;
  RegisterGameTypes();
  struct Case {
    int w, h;
    float size;
  };
  // 1080 x 2400 is narrower than the design: 0.5625 / 0.45 = 1.25.
  const Case cases[] = {{1080, 1920, 20.0f}, {1080, 2400, 25.0f}, {1536, 2048, 20.0f}};
  // 1080 x 1920 has the design ratio of 0.5625 and 1536 x 2048 is wider at 0.75; both keep size
  // 20. Only the narrower screen enlarges the view, to 20 * 1.25 = 25.
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    SceneObject* o = rt.scene().CreateObject("Cam");
    Camera* cam = o->AddComponent<Camera>();
    cam->orthographicSize = 20.0f;
    o->AddComponent<OrthoCamExtendWidth>();
    rt.Frames(2);
    EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4f) << c.w << "x" << c.h;
    // Followed every frame, from the size it had at creation.
    Screen::SetSize(1080, 1920);
    // After the 1080 x 2400 case the size has to fall from 25 to 20 again. Scaling the current
    // size instead of the one held at creation would leave it at 25.
    rt.Frames(1);
    EXPECT_NEAR(cam->orthographicSize, 20.0f, 1e-4f);
    Destroy(o);
  }
  // Screen's size is static and outlasts this test, so the default is restored for those that
  // follow.
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(CamExtendWidthTest, PerspectiveKeepsTheHorizontalFieldOfViewOnNarrowScreens) {
  test::TestRuntime rt;
  RegisterGameTypes();
  // Half the horizontal angle is 16.5 degrees. Dividing its tangent by width / height gives the
  // tangent of half the vertical angle: about 55.5 degrees in full at 0.5625, and about 66.7 at
  // 0.45.
  const float designVertical = 2.0f * std::atan(std::tan(16.5f * kDeg2Rad) / 0.5625f) * kRad2Deg;
  EXPECT_NEAR(PerspectiveCamExtendWidth::CalcVerticalFov(33.0f, 0.5625f), designVertical, 1e-4f);
  SceneObject* o = rt.scene().CreateObject("Cam");
  Camera* cam = o->AddComponent<Camera>();
  cam->orthographic = false;
  o->AddComponent<PerspectiveCamExtendWidth>();
  Screen::SetSize(1080, 2400);
  rt.Frames(1);
  EXPECT_NEAR(cam->fieldOfView, PerspectiveCamExtendWidth::CalcVerticalFov(33.0f, 0.45f), 1e-3f);
  // The horizontal view stays at 33 degrees.
  const float h = 2.0f * std::atan(std::tan(cam->fieldOfView * 0.5f * kDeg2Rad) * 0.45f) * kRad2Deg;
  EXPECT_NEAR(h, 33.0f, 1e-3f);
  // At 0.75 the screen is wider than the design, so the vertical angle stops at the design value
  // and does not shrink further.
  Screen::SetSize(1536, 2048);
  rt.Frames(1);
  EXPECT_NEAR(cam->fieldOfView, designVertical, 1e-3f);
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace cf
