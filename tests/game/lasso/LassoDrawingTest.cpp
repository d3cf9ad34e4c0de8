#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "game/lasso/LassoBalls.h"
#include "game/lasso/LassoFixture.h"
#include "game/lasso/LassoStartPoint.h"

namespace cf {
namespace {

class LassoDrawingTest : public test::LassoFixture {
 protected:
  void SetUp() override {
    LassoFixture::SetUp();
    DefineLassoChunk("TOneBall", {test::BigBallJson("B0", Vec2(0, 17), 2.5f)});
    DefineLassoChunk(
        "TWithFace",
        {test::BigBallJson("B0", Vec2(0, 17), 2.5f),
         R"({"template": "Templates/Lasso/LassoStartPoint", "name": "Face", "position": [0, 8]})"});
  }
  LassoDrawController* Draw() const {
    return changer->LassoDrawObject()->GetComponent<LassoDrawController>();
  }
  const std::vector<Vec2>& Path() const { return Draw()->GetDrawLogic()->GetPath(); }
};

TEST_F(LassoDrawingTest, ATapIsDroppedWithItsPinAndThePlayerMayDrawAgain) {
  StartLevel("TOneBall");
  int began = 0, ended = 0;
  Subscription drawInputSub = session->OnDrawInput.Subscribe([&] { ++began; });
  Subscription drawInputEndedSub = session->OnDrawInputEnded.Subscribe([&] { ++ended; });

  script->Down(NextFrame(), ToScreen(Vec2(2, 10)));
  rt.Frames(1);
  SceneObject* pin = Draw()->GetLassoAnchor();
  ASSERT_NE(pin, nullptr);
  EXPECT_NEAR(pin->GetTransform().Position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(pin->GetTransform().Position().y, 10.0f, 1e-3f);
  EXPECT_FLOAT_EQ(pin->GetTransform().Position().z, 1.62f);
  EXPECT_EQ(began, 1);

  script->Up(NextFrame(), ToScreen(Vec2(2, 10)));
  rt.Frames(1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Draw()->GetLassoAnchor(), nullptr);
  EXPECT_FALSE(Draw()->GetDrawLogic()->HasPath());
  EXPECT_EQ(controller->GetActiveLasso(), nullptr);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Draw));
  EXPECT_TRUE(changer->LassoDrawObject()->ActiveInHierarchy());

  // A stroke of nine points is still too short.
  Stroke({Vec2(-4, 10), Vec2(-2, 10), Vec2(0, 10), Vec2(2, 10), Vec2(4.5f, 10)});
  EXPECT_EQ(controller->GetActiveLasso(), nullptr);

  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
  ASSERT_NE(lasso, nullptr);
  EXPECT_FALSE(changer->LassoDrawObject()->ActiveInHierarchy());
  EXPECT_EQ(began, 3);
  EXPECT_EQ(ended, 3);
  // One lasso per run: further strokes draw nothing.
  Stroke(Circle(Vec2(0, 17), 5.0f));
  EXPECT_EQ(controller->GetActiveLasso(), lasso);
}

TEST_F(LassoDrawingTest, AStraightStrokeOfNineAndAHalfUnitsIsAcceptedAndClosedBackAlongItself) {
  StartLevel("TOneBall");
  std::vector<Vec2> stroke;
  for (float x = -4.75f; x <= 4.76f; x += 0.25f) stroke.push_back(Vec2(x, 10));
  Stroke(stroke);
  LassoObject* lasso = controller->GetActiveLasso();
  ASSERT_NE(lasso, nullptr);
  const std::vector<Vec2>& path = Path();
  // The first point and nine more along the stroke, eight back, and the first point again.
  ASSERT_EQ(path.size(), 19u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_NEAR(path[i].x, -4.75f + static_cast<float>(i), 1e-3f) << i;
  for (std::size_t i = 10; i < 18; ++i) EXPECT_NEAR(path[i].x, 4.25f - static_cast<float>(i - 9), 1e-3f) << i;
  EXPECT_EQ(path.back(), path.front());
  for (std::size_t i = 1; i < 18; ++i) EXPECT_NEAR(glm::length(path[i] - path[i - 1]), 1.0f, 1e-4f) << i;
  EXPECT_EQ(lasso->ElementCount(), 2 * 19 - 2);
  // The anchor is the loop's first point.
  EXPECT_NEAR(lasso->anchorPin->GetTransform().Position().x, -4.75f, 1e-3f);
}

TEST_F(LassoDrawingTest, AFastMoveAddsEvenlySpacedPointsAlongTheWay) {
  StartLevel("TOneBall");
  script->Down(NextFrame(), ToScreen(Vec2(-6, 10)));
  script->Drag(NextFrame() + 1, ToScreen(Vec2(-0.5f, 10)));
  rt.Frames(2);
  const std::vector<Vec2>& path = Path();
  ASSERT_EQ(path.size(), 6u);  // 5.5 units: five steps, the half waits for the next move
  for (std::size_t i = 0; i < path.size(); ++i) EXPECT_NEAR(path[i].x, -6.0f + static_cast<float>(i), 1e-3f);
  script->Up(NextFrame(), ToScreen(Vec2(-0.5f, 10)));
  rt.Frames(1);
}

// Closing fills the way back in unit steps; the first point is repeated only when the fill ends
// further than 0.05 from it.
TEST_F(LassoDrawingTest, AClosedLoopEndsWithinToleranceOfItsFirstPoint) {
  StartLevel("TOneBall");
  LassoFreeDrawLogic logic(*Draw(), nullptr);
  struct Case {
    float closingDistance;  // from the last drawn point back to the first
    bool repeatsFirst;
  };
  for (const Case c : {Case{9.03f, false}, Case{9.5f, true}, Case{9.0f, true}}) {
    logic.OnPointerDown(Vec2(0, 0));
    for (int i = 1; i <= 9; ++i) logic.OnPointerDrag(Vec2(0, static_cast<float>(i) + 0.001f));
    // One more unit step to a point `closingDistance` from the start.
    const float y = (c.closingDistance * c.closingDistance + 80.0f) / 18.0f;
    const Vec2 last(std::sqrt(std::max(1.0f - (y - 9.0f) * (y - 9.0f), 0.0f)), y);
    logic.OnPointerDrag(Vec2(0, 9) + (last - Vec2(0, 9)) * 1.0001f);
    ASSERT_EQ(logic.GetPath().size(), 11u);
    ASSERT_TRUE(logic.OnPointerUp(logic.GetPath().back()));
    const std::vector<Vec2>& path = logic.GetPath();
    EXPECT_LE(glm::length(path.back() - path.front()), LassoFreeDrawLogic::CloseTolerance)
        << c.closingDistance;
    EXPECT_EQ(path.back() == path.front(), c.repeatsFirst) << c.closingDistance;
  }
  // Moves without a path are ignored.
  logic.Clear();
  logic.OnPointerDrag(Vec2(5, 5));
  EXPECT_FALSE(logic.OnPointerUp(Vec2(6, 6)));
  EXPECT_TRUE(logic.GetPath().empty());
}

TEST_F(LassoDrawingTest, WithTheStartPointOnEveryLoopBeginsAtTheFace) {
  UseRemoteSettings(R"({"lassoStartPointEnabled": 1})");
  StartLevel("TWithFace");
  LassoStartPoint* face = LassoBalls::StartPointOf(rt.scene());
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->GetObject()->ActiveInHierarchy());
  const Vec3 at = face->GetPosition();

  script->Down(NextFrame(), ToScreen(Vec2(5, 12)));
  rt.Frames(1);
  EXPECT_EQ(Draw()->GetLassoAnchor(), nullptr);  // the face stands in for the pin
  ASSERT_FALSE(Path().empty());
  EXPECT_NEAR(Path().front().x, at.x, 1e-4f);
  EXPECT_NEAR(Path().front().y, at.y, 1e-4f);
  EXPECT_GT(Path().size(), 5u);  // filled from the face to the finger
  // The eyes look at the finger at once.
  const Vec2 look = math::SafeNormalize(Vec2(5, 12) - Vec2(at));
  EXPECT_NEAR(math::SafeNormalize(face->LookDirection()).x, look.x, 1e-3f);
  EXPECT_FALSE(face->IsEasingLook());
  script->Up(NextFrame(), ToScreen(Vec2(5, 12)));
  rt.Frames(1);
  EXPECT_TRUE(face->IsEasingLook());  // back towards straight ahead

  Stroke(Circle(Vec2(0, 17), 6.0f, 0.0f));
  LassoObject* lasso = controller->GetActiveLasso();
  ASSERT_NE(lasso, nullptr);
  EXPECT_NEAR(lasso->anchorPin->GetTransform().Position().x, at.x, 1e-3f);
  EXPECT_NEAR(lasso->anchorPin->GetTransform().Position().y, at.y, 1e-3f);
}

TEST_F(LassoDrawingTest, WithTheStartPointOffTheFaceIsHidden) {
  StartLevel("TWithFace");
  LassoStartPoint* face = LassoBalls::StartPointOf(rt.scene());
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->GetObject()->ActiveSelf());
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
  ASSERT_NE(lasso, nullptr);
  EXPECT_NEAR(lasso->anchorPin->GetTransform().Position().y, 11.0f, 1e-3f);
}

TEST_F(LassoDrawingTest, ThePreviewFollowsTheStrokeAndGoesWithTheAcceptedLoop) {
  StartLevel("TOneBall");
  const std::vector<Vec2> circle = Circle(Vec2(0, 17), 6.0f);
  std::int64_t f = NextFrame();
  script->Down(f, ToScreen(circle[0]));
  for (std::size_t i = 1; i < circle.size() / 2; ++i) script->Drag(++f, ToScreen(circle[i]));
  rt.Frames(static_cast<int>(circle.size() / 2));
  VolumeLineRenderer* preview = controller->volumeLineRenderer.Get();
  ASSERT_NE(preview, nullptr);
  const std::size_t points = Path().size();
  ASSERT_GT(points, 2u);
  EXPECT_EQ(preview->VertexCount(), 4 * preview->sidesAmount * static_cast<int>(points - 1));
  for (std::size_t i = circle.size() / 2; i < circle.size(); ++i) script->Drag(++f, ToScreen(circle[i]));
  script->Up(++f, ToScreen(circle.back()));
  rt.Frames(static_cast<int>(circle.size() - circle.size() / 2) + 1);
  ASSERT_NE(controller->GetActiveLasso(), nullptr);
  EXPECT_EQ(preview->VertexCount(), 0);
  EXPECT_FALSE(preview->GetObject()->ActiveSelf());
}

// The face's eyes: the shown direction becomes blend-shape weights.
TEST(LassoStartPointFace, LooksBlinksSmilesAndBounces) {
  test::TestRuntime rt;
  RegisterGameTypes();
  std::string err;
  const Template* t = TemplateLibrary::Load("Templates/Lasso/LassoStartPoint", &err);
  ASSERT_NE(t, nullptr) << err;
  LassoStartPoint* face = Instantiate(rt.scene(), *t)->GetComponent<LassoStartPoint>();
  ASSERT_NE(face, nullptr);
  SkinnedMeshRenderer* skin = face->skinnedMeshRenderer.Get();
  ASSERT_NE(skin, nullptr);
  ASSERT_NE(skin->sharedMesh, nullptr);
  ASSERT_EQ(skin->sharedMesh->BlendShapeCount(), 6);
  auto w = [&](int i) { return skin->GetBlendShapeWeight(i); };

  struct Look {
    Vec2 direction;
    float toLeft, toRight, vertical;
  };
  for (const Look& l :
       {Look{{0, 0}, 0, 0, 50}, Look{{-3, 0}, 0, 100, 50}, Look{{4, 0}, 100, 0, 50}, Look{{0, 2}, 0, 0, 100},
        Look{{0, -2}, 0, 0, 0}, Look{{-0.6f, 0.8f}, 0, 60, 90}, Look{{1e-6f, 0}, 0, 0, 50}}) {
    face->LookOn(l.direction, true);
    EXPECT_NEAR(w(LassoStartPoint::EyeToLeftIndex), l.toLeft, 1e-3f) << l.direction.x << "," << l.direction.y;
    EXPECT_NEAR(w(LassoStartPoint::EyeToRightIndex), l.toRight, 1e-3f)
        << l.direction.x << "," << l.direction.y;
    EXPECT_NEAR(w(LassoStartPoint::EyeVerticalIndex), l.vertical, 1e-3f)
        << l.direction.x << "," << l.direction.y;
  }
  // Easing moves the look by at most one frame time's worth of vector length per frame.
  face->LookOn(Vec2(-1, 0), true);
  face->LookOn(Vec2(0), false);
  rt.Frames(6);
  const float x1 = face->LookDirection().x;
  rt.Frames(6);
  EXPECT_NEAR(face->LookDirection().x - x1, 6.0f / 60.0f, 1e-4f);
  rt.Frames(60);
  EXPECT_NEAR(face->LookDirection().x, 0.0f, 1e-6f);
  EXPECT_NEAR(w(LassoStartPoint::EyeToRightIndex), 0.0f, 1e-3f);

  face->UpdateHappiness(0.4f);
  EXPECT_NEAR(w(LassoStartPoint::HappyIndex), 40.0f, 1e-3f);
  face->UpdateHappiness(3.0f);
  EXPECT_NEAR(w(LassoStartPoint::HappyIndex), 100.0f, 1e-3f);
  // A failure lowers the rate by 0.75 a second: from 3 it takes 4 seconds to fade out.
  face->SetFailState();
  rt.Frames(60 * 3);
  EXPECT_NEAR(w(LassoStartPoint::HappyIndex), 75.0f, 2.0f);
  rt.Frames(62);
  EXPECT_FLOAT_EQ(w(LassoStartPoint::HappyIndex), 0.0f);
  EXPECT_LE(face->LastHappinessRate(), 0.0f);

  // The blink loop opens the eyes from closed in 0.2 s.
  EXPECT_GE(w(LassoStartPoint::BlinkingIndex), 0.0f);
  EXPECT_LE(w(LassoStartPoint::BlinkingIndex), 100.0f);

  // Success: up to 1.35 in 0.25 s after the delay, back to 1 over 0.5 s.
  face->SetSuccessState(0.5f);
  rt.Frames(30 + 15);
  EXPECT_NEAR(face->GetTransform().LocalScale().x, 1.35f, 1e-3f);
  rt.Frames(31);
  EXPECT_NEAR(face->GetTransform().LocalScale().x, 1.0f, 1e-3f);
}

// A finger may cross its own loop: the lasso is still made, and a ball counts as caught by the
// even-odd rule (inside one lobe of a figure eight, not in the overlap of a twice-wound loop).
TEST_F(LassoDrawingTest, ALoopThatCrossesItselfStillMakesALasso) {
  DefineLassoChunk("TLobes", {test::BigBallJson("Left", Vec2(-4, 17), 1.5f),
                              test::BigBallJson("Right", Vec2(4, 17), 1.5f)});
  StartLevel("TLobes");
  std::vector<Vec2> eight;
  for (int i = 0; i <= 120; ++i) {
    const float t = 2.0f * kPi * static_cast<float>(i) / 120.0f;
    eight.push_back(Vec2(0, 17) + Vec2(6.5f * std::sin(t), 3.5f * std::sin(2.0f * t)));
  }
  LassoObject* lasso = DrawLoop(eight);
  ASSERT_NE(lasso, nullptr);
  for (BigBall* b : BigBalls()) EXPECT_TRUE(b->IsInsideLasso()) << b->GetObject()->Name();
  Hold();
  RunSeconds(1.0);  // and it squeezes without trouble
  EXPECT_LT(lasso->ElementCount(), 2 * static_cast<int>(Path().size()) - 2);
}

}  // namespace
}  // namespace cf
