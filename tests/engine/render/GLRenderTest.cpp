// The GL side, on SDL's offscreen driver with Mesa's software OpenGL. Skipped where no context can
// be made at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/platform/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "support/OffscreenWindow.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// Opens a real OpenGL window without a display, compiles the shaders in it, draws small scenes and
// compares single pixels with the expected colours. The opener returns null and prints the reason
// when no context can be made, and callers then skip. The scene fixture attaches the window to a
// test runtime, so running one frame draws the scene, after which a test reads the result from a
// saved picture or straight from the device. Screen positions come from the camera, which ties its
// math to what is really drawn.
std::unique_ptr<Window> OpenOffscreen(bool es, int samples = 0) {
  std::string err;
  auto w = test::OpenOffscreenWindow(96, 160, samples, &err, es);
  if (!w) std::printf("no offscreen window: %s\n", err.c_str());
  return w;
}

TEST(GLRenderTest, EveryShaderCompilesForCoreAndEs) {
  for (bool es : {false, true}) {
    auto w = OpenOffscreen(es);
    // The skip returns from the whole test, so the second kind is not tried when the first gives
    // no window.
    if (!w) GTEST_SKIP() << "no OpenGL here";
    // A driver may hand out the other kind of context. That round is passed over with a note,
    // since its result would be credited to the wrong kind.
    if (w->IsEs() != es) {
      std::printf("asked for %s, got the other kind: %s\n", es ? "ES 3.0" : "3.3 core",
                  w->Description().c_str());
      continue;
    }
    std::string err;
    EXPECT_TRUE(w->Device().CompileAllShaders(&err)) << (es ? "ES: " : "core: ") << err;
  }
}

// Sets up a 96 by 160 window and an orthographic camera of size 5 at z = -10, which shows 10 units
// of height at 16 pixels per unit. The blue background has no red or green, so drawn colours stand
// out from it.
class GLSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = OpenOffscreen(false, 4);
    // Skipping here also keeps the test body from running, but TearDown still runs, with a null
    // window and camera.
    if (!window) GTEST_SKIP() << "no OpenGL here";
    window->Attach(rt.runtime);
    SceneObject* c = rt.scene().CreateObject("Camera");
    c->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
    camera = c->AddComponent<Camera>();
    camera->orthographicSize = 5.0f;
    camera->backgroundColor = Color(0, 0, 1, 1);
  }
  // The window goes first, while the runtime it was attached to still exists; then the Screen
  // drops the window's size.
  void TearDown() override {
    window.reset();
    Screen::Reset();
  }
  // Pixels are stored row by row, four bytes each: with w = 96, x = 2 and y = 1 the index is (96 +
  // 2) * 4 = 392. There is no bounds check, so callers must stay inside the picture.
  Color Pixel(const std::vector<std::uint8_t>& rgba, int w, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    return Color::FromBytes(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
  }
  test::TestRuntime rt;
  std::unique_ptr<Window> window;
  Camera* camera = nullptr;
};

TEST_F(GLSceneTest, DrawsInstancedBallsWithTheirOwnColoursAndSavesAPng) {
  EXPECT_EQ(Screen::Width(), 96);
  EXPECT_EQ(Screen::Height(), 160);
  auto unlit = std::make_shared<Material>(Shader::Find("Unlit"));
  MeshPtr quad = Mesh::CreateQuad(2, 2);
  const Vec3 spots[] = {{-1.5f, 2.5f, 0}, {1.5f, 2.5f, 0}, {0, -2.5f, 0}};
  const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = rt.scene().CreateObject("Quad");
    o->GetTransform().SetLocalPosition(spots[i]);
    o->AddComponent<MeshFilter>()->mesh = quad;
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(unlit);
    // The quads share mesh and material and differ only in this block, and the single draw call
    // expected below depends on that sharing.
    PropertyBlock b;
    b.SetColor("_Color", colors[i]);
    r->SetPropertyBlock(b);
  }
  rt.Frames(1);
  RenderPipeline& p = *window->Pipeline();
  EXPECT_EQ(p.Stats().drawCalls, 1);
  EXPECT_EQ(window->Device().FrameDrawCalls(), 1);

  const std::string file = ::testing::TempDir() + "cupfall_gl_test.png";
  std::string err;
  ASSERT_TRUE(p.SaveScreenshot(file, &err)) << err;
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TexturePtr img = DecodeImage(bytes, file, &err);
  ASSERT_NE(img, nullptr) << err;
  ASSERT_EQ(img->Width(), 96);
  ASSERT_EQ(img->Height(), 160);
  // World to pixels: 10 units tall over 160 pixels, so 16 pixels per unit, origin at the centre.
  auto at = [&](Vec3 w) {
    // For example, the spot (-1.5, 2.5) becomes pixel (48 - 24, 80 + 40) = (24, 120).
    Vec3 s = camera->WorldToScreenPoint(w);
    return img->GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // Exact equality works because the samples are quad centres, 16 pixels from the edges, where
  // multisampling blends nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(spots[i]), colors[i]) << i;
  EXPECT_EQ(at(Vec3(0, 0, 0)), Color(0, 0, 1, 1)) << "background between the quads";
  std::remove(file.c_str());
}

TEST_F(GLSceneTest, ToonFacesTheLightAndTextIsDrawn) {
  auto toon = std::make_shared<Material>(Shader::Find("Toon"));
  // Pure red and pure green make one pixel enough to tell the lit side from the shadowed one.
  toon->SetColor("_LightColor", Color(1, 0, 0, 1));
  toon->SetColor("_ShadowColor", Color(0, 1, 0, 1));
  SceneObject* o = rt.scene().CreateObject("Ball");
  // Radius 0.5 scaled by 4 gives 2. The sampled points lie about 1.41 and 1.84 from the centre, so
  // both are on the ball.
  o->GetTransform().SetLocalScale(Vec3(4));
  o->AddComponent<MeshFilter>()->mesh = Mesh::CreateSphere(0.5f, 32, 24);
  o->AddComponent<MeshRenderer>()->SetSharedMaterial(toon);
  SceneObject* label = rt.scene().CreateObject("Label");
  label->GetTransform().SetLocalPosition(Vec3(0, -3.5f, -1));
  auto* text = label->AddComponent<TextMesh>();
  text->text = "HI";
  text->fontSize = 2.0f;
  text->color = Color(1, 1, 1, 1);
  rt.Frames(1);
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(window->Device().ReadPixels(rgba, w, h));
  auto px = [&](Vec3 world) {
    Vec3 s = camera->WorldToScreenPoint(world);
    return Pixel(rgba, w, static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // The light comes from the upper left and the front.
  EXPECT_EQ(px(Vec3(-1.0f, 1.0f, 0)), Color(1, 0, 0, 1));
  EXPECT_EQ(px(Vec3(1.3f, -1.3f, 0)), Color(0, 1, 0, 1));
  int white = 0;
  // Only the lowest quarter, rows 0 to 39, is counted. The label sits around row 80 - 56 = 24,
  // while the ball ends at row 48; its green shadow would otherwise pass the green test too.
  for (int y = 0; y < h / 4; ++y)
    for (int x = 0; x < w; ++x) white += Pixel(rgba, w, x, y).g > 0.9f ? 1 : 0;
  EXPECT_GT(white, 30) << "the label's glyphs are white over the blue background";
}

}  // namespace
}  // namespace cf
