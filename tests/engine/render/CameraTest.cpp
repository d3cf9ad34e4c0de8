/*
 * Checks that a camera's conversions between world, viewport and screen points agree with each
 * other, with its matrices and with positions worked out by hand, for orthographic and perspective
 * lenses. The fixture resets the global Screen before and after a test, so a size set in one test
 * does not leak into the next. Expected numbers rest on the 540 by 960 screen that a reset gives
 * and on the lens values fixed in the camera helper.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
  // The lens values are part of the expectations: size 8 and angle 40 reappear as literals in the
  // tests below. Each call adds another camera to the same scene.
  Camera* MakeCamera(bool ortho, Vec3 pos, Vec3 euler = Vec3(0.0f)) {
    SceneObject* o = rt.scene().CreateObject("Camera");
    o->GetTransform().SetLocalPosition(pos);
    o->GetTransform().SetLocalEulerAngles(euler);
    Camera* c = o->AddComponent<Camera>();
    c->orthographic = ortho;
    c->orthographicSize = 8.0f;
    c->fieldOfView = 40.0f;
    return c;
  }
  test::TestRuntime rt;
};

void ExpectNear(Vec3 a, Vec3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, ScreenToWorldAndBackRoundTripsForBothKinds) {
  struct Case {
    bool ortho;
    int w, h;
    Vec3 pos, euler;
    Vec4 rect;
  };
  const Case cases[] = {
      {true, 540, 960, {0, 0, -10}, {0, 0, 0}, {0, 0, 1, 1}},
      {true, 1080, 2400, {3, -31, -10}, {0, 0, 15}, {0, 0, 1, 1}},
      {false, 540, 960, {0, 12, -40}, {0, 0, 0}, {0, 0, 1, 1}},
      {false, 1536, 2048, {-2, 5, -30}, {10, -20, 5}, {0.25f, 0.1f, 0.5f, 0.8f}},
  };
  // These points need not lie inside the camera's rect. In the last case the rect starts at x =
  // 0.25 * 1536 = 384, so three of the four lie left of it and must still convert both ways.
  const Vec3 screens[] = {{0, 0, 10}, {270, 480, 10}, {539, 959, 25}, {100, 800, 3.5f}};
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    Camera* cam = MakeCamera(c.ortho, c.pos, c.euler);
    cam->rect = c.rect;
    for (Vec3 s : screens) {
      Vec3 world = cam->ScreenToWorldPoint(s);
      ExpectNear(cam->WorldToScreenPoint(world), s, 1e-2f);
      // The depth is the distance along the view axis.
      EXPECT_NEAR(glm::dot(world - c.pos, cam->GetTransform().Forward()), s.z, 1e-3f);
    }
    Vec3 worlds[] = {{0, 0, 0}, {4, -3, 2}, {c.pos.x + 1, c.pos.y - 2, c.pos.z + 20}};
    for (Vec3 w : worlds) {
      Vec3 s = cam->WorldToScreenPoint(w);
      // The tolerance grows with distance because float error does: the third point is about 20.1
      // units away, which allows about 0.021.
      ExpectNear(cam->ScreenToWorldPoint(s), w, 1e-3f * (1.0f + glm::length(w - c.pos)));
    }
  }
}

TEST_F(CameraTest, PointerAtMinusCameraZLandsOnTheGamePlane) {
  // The drawing code converts with z = -camera z, so that points land on z = 0.
  for (bool ortho : {true, false}) {
    Camera* cam = MakeCamera(ortho, Vec3(2, -38, -25));
    // The camera is not rotated, so a depth of 25 from z = -25 ends at z = 0.
    Vec3 w = cam->ScreenToWorldPoint(Vec3(400, 100, 25));
    EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    // The centre of the screen is straight ahead.
    ExpectNear(cam->ScreenToWorldPoint(Vec3(270, 480, 25)), Vec3(2, -38, 0), 1e-4f);
  }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
  Camera* cam = MakeCamera(true, Vec3(0, 0, -10));
  // Half the height is 8, so half the width is 8 * 540 / 960 = 4.5 and the lower left corner is
  // (-4.5, -8).
  ExpectNear(cam->ScreenToWorldPoint(Vec3(0, 0, 10)), Vec3(-8.0f * 540 / 960, -8, 0), 1e-4f);
  ExpectNear(cam->ScreenToWorldPoint(Vec3(540, 960, 10)), Vec3(8.0f * 540 / 960, 8, 0), 1e-4f);
  EXPECT_FLOAT_EQ(cam->Aspect(), 540.0f / 960.0f);
  cam->SetAspect(2.0f);
  EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
  cam->ResetAspect();
  Screen::SetSize(1000, 500);
  EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
}

TEST_F(CameraTest, PerspectiveFieldOfViewIsVertical) {
  Camera* cam = MakeCamera(false, Vec3(0, 0, -10));
  Vec3 top = cam->ScreenToWorldPoint(Vec3(270, 960, 10));
  // At depth 10 the top edge is at 10 * tan(20°), about 3.64; doubling the recovered half angle
  // gives 40.
  EXPECT_NEAR(std::atan2(top.y, 10.0f) * 2.0f * kRad2Deg, 40.0f, 1e-3f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithTheScreenMath) {
  for (bool ortho : {true, false}) {
    Camera* cam = MakeCamera(ortho, Vec3(1, 2, -12), Vec3(5, 10, 20));
    for (Vec3 w : {Vec3(0, 0, 0), Vec3(3, -4, 5)}) {
      // Matrices apply from right to left: into camera space first, then projection. The division
      // by w below matters only for perspective, and ndc's -1..1 is then mapped to the viewport's
      // 0..1.
      Vec4 clip = cam->ProjectionMatrix() * cam->WorldToCameraMatrix() * Vec4(w, 1.0f);
      Vec3 ndc = Vec3(clip) / clip.w;
      Vec3 vp = cam->WorldToViewportPoint(w);
      EXPECT_NEAR(ndc.x * 0.5f + 0.5f, vp.x, 1e-4f);
      EXPECT_NEAR(ndc.y * 0.5f + 0.5f, vp.y, 1e-4f);
      EXPECT_GT(ndc.z, -1.0f);
      EXPECT_LT(ndc.z, 1.0f);
    }
  }
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* first = MakeCamera(true, Vec3(0));
  EXPECT_EQ(Camera::Main(), first);
  Camera* tagged = MakeCamera(true, Vec3(0));
  tagged->GetObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), tagged);
  // A camera on an inactive object is passed over, tag or not, so the choice falls back to the
  // untagged one.
  tagged->GetObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), first);
}

}  // namespace
}  // namespace cf
