// The looks of the balls drawn for real, on SDL's offscreen driver with Mesa's software OpenGL:
// big balls bursting into small balls of many skins that fall onto grey waiting balls and wake
// them. The frame is saved as a PNG (to $CUPFALL_BALLS_PNG when set) so it can be looked at.
// Skipped where no GL context can be made.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BallsTestSupport.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "game/balls/BigBall.h"
#include "support/OffscreenWindow.h"

namespace cf {
namespace {

using test::BallsWorld;

// Owns the world and an offscreen window, and builds wall blocks that are both drawn and solid.
class BallsRender : public ::testing::Test {
 public:
  void SetUp() override {
    std::string err;
    window = test::OpenOffscreenWindow(540, 960, 4, &err);
    // Skipping in SetUp keeps the test body from running, but TearDown still runs, with a null
    // window.
    if (!window) GTEST_SKIP() << "no OpenGL here: " << err;
    test::AttachDrawingOnRequest(*window, world.rt.runtime);
  }
  void TearDown() override {
    window.reset();
    Screen::Reset();
  }
  SceneObject* Block(Vec2 pos, Vec2 size, float angle, const MaterialPtr& m) {
    SceneObject* o = world.MakeWall(pos, size);
    o->GetTransform().SetEulerAngles(Vec3(0, 0, angle));
    o->GetTransform().SetLocalScale(Vec3(size.x, size.y, 1.0f));
    // MakeWall gave the collider the full size, and the object is now scaled by that size as well.
    // A unit collider keeps it from counting twice: a 5 wide wall would otherwise collide as 25
    // wide.
    o->GetComponent<BoxCollider2D>()->SetSize(Vec2(1, 1));
    o->AddComponent<MeshFilter>()->mesh = MeshLibrary::Load("Cube");
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    return o;
  }
  BallsWorld world;
  std::unique_ptr<Window> window;
};

TEST_F(BallsRender, BurstOfBigBallsIntoManySkinsWakingGreyBalls) {
  Random::InitState(2024);
  std::string err;
  // Works on a copy, so the colours set below do not change the loaded Pearl material.
  MaterialPtr wall = std::make_shared<Material>(*MaterialLibrary::Load("Materials/Balls/Pearl", &err));
  wall->SetColor("_LightColor", Color::FromBytes(0xF3, 0xF1, 0xFA));
  wall->SetColor("_ShadowColor", Color::FromBytes(0xB9, 0xB6, 0xD6));
  wall->SetFloat("_Glossiness", 0.0f);

  SceneObject* cam = world.scene().CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetLocalPosition(Vec3(0, 0, -20));
  Camera* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 11.0f;
  camera->backgroundColor = Color::FromBytes(0x3A, 0x4E, 0x86);

  // Every coloured skin is selected.
  std::vector<const SmallBallStyle*> skins;
  for (const SmallBallStyle* s : world.looks->GetSmallBallStyles())
    if (s->id < 13) skins.push_back(s);
  BallsManager::SetSelectedBallStylesSource([skins] { return skins; });

  // A funnel onto two shelves of waiting grey balls, and a cup below.
  Block(Vec2(-4.6f, 0.6f), Vec2(5.0f, 0.35f), -28.0f, wall);
  Block(Vec2(4.6f, 0.6f), Vec2(5.0f, 0.35f), 28.0f, wall);
  Block(Vec2(-3.6f, -4.2f), Vec2(4.4f, 0.35f), -8.0f, wall);
  Block(Vec2(3.6f, -4.2f), Vec2(4.4f, 0.35f), 8.0f, wall);
  Block(Vec2(0, -9.6f), Vec2(7.0f, 0.4f), 0.0f, wall);
  Block(Vec2(-3.6f, -8.3f), Vec2(0.4f, 3.0f), -10.0f, wall);
  Block(Vec2(3.6f, -8.3f), Vec2(0.4f, 3.0f), 10.0f, wall);
  for (int side : {-1, 1})
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 6 - row; ++i) {
        // Each side gets a row of 6 balls and one of 5 above it, 22 in all. The upper row is
        // shifted by 0.43, half the spacing of 0.86, so its balls sit over the gaps.
        const float x = side * (1.6f + i * 0.86f + row * 0.43f);
        // The last term follows the shelf, as 0.14 is about the tangent of its 8 degree tilt. The
        // outermost ball of the lower row, 4.3 further out than the first, sits about 0.6 higher.
        const float y = -3.8f + row * 0.75f + (side * x - 1.6f) * 0.14f;
        world.MakeBall(Vec3(x, y, 0), SmallBall::BallState::Inactive, skins[(i + row) % skins.size()])
            ->SetBallScale(0.85f);
      }

  BigBall::SmallBallsCapacity = 45;
  SceneObject* level = world.scene().CreateObject("Level");
  std::vector<BigBall*> bigs;
  for (Vec3 p : {Vec3(-3.2f, 7.0f, 0), Vec3(3.2f, 7.0f, 0), Vec3(0, 8.6f, 0)}) {
    SceneObject* o = Instantiate(world.scene(), test::LoadTemplate("Templates/Balls/BigBall"), p,
                                 Quat(1, 0, 0, 0), &level->GetTransform());
    // Kinematic bodies do not fall, so the big balls stay in place until they burst.
    o->GetComponent<Body2D>()->SetBodyType(BodyType2D::Kinematic);
    o->GetTransform().SetLocalScale(Vec3(2.6f));
    bigs.push_back(o->GetComponent<BigBall>());
  }
  world.Frames(1);
  bigs[0]->Explode(nullptr);
  bigs[1]->Explode(nullptr);
  world.Seconds(0.9);
  // The third burst is requested 0.9 s after the first two, so the picture holds balls at
  // different stages. A swell takes about half a second, so at 0.62 s this one has only just
  // released its balls.
  bigs[2]->Explode(nullptr);
  world.Seconds(0.62);

  int grey = 0, waking = 0;
  for (SmallBall* b : world.balls->GetInactiveBalls()) grey += 1, (void)b;
  // Waking balls are already in the active list, with the state Activating.
  for (SmallBall* b : world.balls->GetActiveBalls())
    waking += b->GetState() == SmallBall::BallState::Activating;
  test::DrawOneFrame(*window, world.rt.runtime);
  const char* out = std::getenv("CUPFALL_BALLS_PNG");
  const std::string file = out ? out : ::testing::TempDir() + "cupfall_balls.png";
  ASSERT_TRUE(window->Pipeline()->SaveScreenshot(file, &err)) << err;
  std::printf("balls render: %s, %d grey, %d waking, %d active, %d draw calls\n", file.c_str(), grey, waking,
              world.balls->GetActiveBallsAmount(), window->Pipeline()->Stats().drawCalls);

  // Many colours on screen, and some grey ones still waiting.
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(window->Device().ReadPixels(rgba, w, h));
  int saturated = 0;
  // Samples one pixel in seven, at four bytes a pixel, which gives about 74,000 samples from 540 x
  // 960.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 7) {
    const Color c = Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2]);
    float hh, s, v;
    c.ToHSV(hh, s, v);
    // Both limits are needed. The background has a saturation of about 0.57 but a value of only
    // 0.53, while the walls are bright but nearly grey.
    saturated += s > 0.5f && v > 0.6f ? 1 : 0;
  }
  EXPECT_GT(saturated, 2000);
  // Waking balls count too, because they have left the inactive list but started out grey.
  EXPECT_GT(world.balls->GetInactiveBallsAmount() + waking, 0);
  // The capacity is static and would otherwise carry over into later tests.
  BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;
  // A picture at a path chosen through the environment is kept; the default one is removed.
  if (!out) std::remove(file.c_str());
}

}  // namespace
}  // namespace cf
