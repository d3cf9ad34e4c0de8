// A finger stroke from one anchor to another becomes a wall, and a shower of small balls lands on
// it, rolls down and off its low end. Where OpenGL can run offscreen, the scene is also drawn and
// saved as "drawing_replay.png" in the working directory (the build folder under CTest).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "game/drawing/DrawingFixture.h"
#include "support/OffscreenWindow.h"

namespace cf {
namespace {

class DrawingReplayTest : public test::DrawingFixture {
 protected:
  void TearDown() override {
    window.reset();
    Screen::Reset();
    DrawingFixture::TearDown();
  }
  std::unique_ptr<Window> window;
};

// Height of the drawn wall under x, read from its points (world space).
float WallHeightAt(const BorderObject& wall, float x) {
  const auto& p = wall.EdgePoints();
  for (std::size_t i = 1; i < p.size(); ++i)
    if ((p[i - 1].x - x) * (p[i].x - x) <= 0.0f && p[i].x != p[i - 1].x) {
      const float t = (x - p[i - 1].x) / (p[i].x - p[i - 1].x);
      return p[i - 1].y + (p[i].y - p[i - 1].y) * t;
    }
  return -1000.0f;
}

TEST_F(DrawingReplayTest, AStrokeBecomesAWallThatBallsBounceOn) {
  std::string err;
  window = test::OpenOffscreenWindow(540, 960, 4, &err);
  if (window) {
    test::AttachDrawingOnRequest(*window, rt.runtime);
  } else {
    std::printf("no offscreen OpenGL here (%s): the replay runs without a picture\n", err.c_str());
  }

  StartChunk(2);
  camera->backgroundColor = Color::FromBytes(0x2B, 0x2F, 0x4E);
  Anchor* left = MakeAnchor(Vec2(-6.5f, 3.0f));
  Anchor* right = MakeAnchor(Vec2(5.0f, -3.5f));

  // The finger sags a little on its way from one pin to the other, as a real stroke does.
  std::vector<Vec2> path;
  for (int i = 0; i <= 24; ++i) {
    const float t = static_cast<float>(i) / 24.0f;
    const Vec2 straight = math::Lerp(Vec2(-6.5f, 3.0f), Vec2(4.4f, -3.2f), t);
    path.push_back(straight + Vec2(0.0f, -1.6f * std::sin(kPi * t)));
  }
  Stroke(path);
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* wall = Borders()[0];
  ASSERT_EQ(wall->GetStartAnchor(), left);
  ASSERT_EQ(wall->GetEndAnchor(), right);
  EXPECT_TRUE(wall->rb->IsStatic());
  EXPECT_EQ(session->GetLevelLinesCount(), 1);

  // A shower of balls over the wall.
  const Template* ballTemplate = TemplateLibrary::Load("Templates/Balls/SmallBall", &err);
  ASSERT_NE(ballTemplate, nullptr) << err;
  const Color palette[][2] = {{Color::FromBytes(0xFF, 0x6B, 0x6B), Color::FromBytes(0xC8, 0x3E, 0x4D)},
                              {Color::FromBytes(0xFF, 0xC8, 0x4A), Color::FromBytes(0xD9, 0x8A, 0x2B)},
                              {Color::FromBytes(0x5B, 0xD8, 0xA6), Color::FromBytes(0x2F, 0x9A, 0x7A)},
                              {Color::FromBytes(0x5A, 0xB4, 0xFF), Color::FromBytes(0x35, 0x74, 0xC9)},
                              {Color::FromBytes(0xC4, 0x8B, 0xFF), Color::FromBytes(0x82, 0x55, 0xC9)}};
  std::vector<SceneObject*> balls;
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 8; ++col) {
      const Vec3 at(-5.0f + 1.05f * col + 0.4f * (row % 2), 6.0f + 1.1f * row, 0.0f);
      SceneObject* ball = Instantiate(*ballTemplate, at, Quat(1, 0, 0, 0));
      ball->GetTransform().SetLocalScale(Vec3(0.62f));
      PropertyBlock look;
      const auto& c = palette[(row * 8 + col) % 5];
      look.SetColor("_LightColor", c[0]);
      look.SetColor("_ShadowColor", c[1]);
      ball->GetComponent<MeshRenderer>()->SetPropertyBlock(look);
      balls.push_back(ball);
    }

  // Nothing passes through the wall while the balls land on it and roll down it.
  int landed = 0;
  for (int frame = 0; frame < 48; ++frame) {
    rt.Frames(1);
    for (SceneObject* ball : balls) {
      const Vec3 p = ball->GetTransform().Position();
      if (p.x < -6.0f || p.x > 4.0f) continue;
      ASSERT_GT(p.y, WallHeightAt(*wall, p.x) + 0.2f) << ball->Name() << " at frame " << frame;
    }
  }
  for (SceneObject* ball : balls) {
    const Vec3 p = ball->GetTransform().Position();
    if (p.x > -6.0f && p.x < 4.0f && p.y < WallHeightAt(*wall, p.x) + 1.2f) ++landed;
  }
  // 14 with the shipped Guarded continuous collision, more than 15 with Box2D's own sweeps: a
  // third of the shower or more is on the wall.
  EXPECT_GE(landed, 13) << "balls resting on or rolling along the wall";
  if (window) {
    rt.Frames(15);  // the landing's speed trails fade
    test::DrawOneFrame(*window, rt.runtime);
    const std::string file = "drawing_replay.png";
    ASSERT_TRUE(window->Pipeline()->SaveScreenshot(file, &err)) << err;
    std::printf("saved %s\n", file.c_str());
  }
  // Downhill: the crowd rolls towards the low end and off it.
  rt.Frames(240);
  int pastTheEnd = 0;
  for (SceneObject* ball : balls)
    if (ball->GetTransform().Position().x > 3.0f || ball->GetTransform().Position().y < -4.0f) ++pastTheEnd;
  EXPECT_GT(pastTheEnd, 20);
}

}  // namespace
}  // namespace cf
