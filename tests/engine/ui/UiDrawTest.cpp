/*
 * Checks what the UI renderer writes to a 2D draw list, and that tweens, animator clips and
 * scripted pointer input reach UI components. The fixture owns a runtime, a canvas of 1080 x 1920
 * where one unit is one pixel, and a single draw list. Draw refills that list each time, so a test
 * changes the components, draws, and reads the commands and vertices before drawing again. The
 * tests of motion advance the runtime by frames, 30 of them making half a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/platform/Input.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/RenderTweens.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTweens.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// The x and y extent of the vertices of one draw command.
UiRect Extent(const DrawList2D& list, const DrawList2D::Command& c) {
  // The limits start inside out, so the first vertex sets both. The loop goes through the
  // command's indices because all commands share one vertex array.
  Vec2 mn(1e30f), mx(-1e30f);
  for (std::uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
    const Vec3& p = list.Vertices()[list.Indices()[i]].position;
    mn = glm::min(mn, Vec2(p));
    mx = glm::max(mx, Vec2(p));
  }
  return UiRect::FromMinMax(mn, mx);
}

class UiDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { canvas = test::MakeCanvas(rt.scene(), {1080, 1920}); }
  // Anchors and pivot are at the bottom-left, so pos is the image's lower-left corner within its
  // parent. Without a parent it goes straight on the canvas.
  Image* MakeImage(const char* name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
    RectTransform* r =
        test::MakeRect(rt.scene(), parent ? parent : canvas, name, {0, 0}, {0, 0}, {0, 0}, pos, size);
    return r->GetObject()->AddComponent<Image>();
  }
  DrawList2D& Draw() {
    // Cleared first, so that counts and indices refer to this pass alone.
    list.Clear();
    rt.scene().System<UiRenderer>().Draw(list);
    return list;
  }
  test::TestRuntime rt;
  SceneObject* canvas;
  DrawList2D list;
};

TEST_F(UiDrawTest, ImagesFillMaskAndTint) {
  Image* bar = MakeImage("Bar", {100, 100}, {400, 50});
  // A quarter of 400 is 100, and filling from the right leaves x from 400 to 500.
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  bar->fillOrigin = 1;  // from the right
  Image* ring = MakeImage("Ring", {600, 600}, {200, 200});
  ring->type = Image::Type::Filled;
  ring->fillMethod = Image::FillMethod::Radial360;
  ring->fillOrigin = 2;  // from the top, clockwise: a quarter is the top-right quadrant
  ring->fillAmount = 0.25f;
  ring->color = Color(1, 0, 0, 1);
  Draw();
  ASSERT_EQ(list.Commands().size(), 1u);  // same texture and material: one draw
  // The bar's quad and the ring's fan share the command; the fan's extent is its quadrant.
  const auto& v = list.Vertices();
  ASSERT_EQ(v.size(), 4u + 4u);  // centre, top edge, top-right corner, right edge
  // The bar was made first, so its quad holds vertices 0 to 3; 0 and 3 are opposite corners.
  UiRect barRect = UiRect::FromMinMax(Vec2(v[0].position), Vec2(v[3].position));
  EXPECT_EQ(barRect, (UiRect{400, 100, 100, 50}));
  Vec2 mn(1e30f), mx(-1e30f);
  // Extent would cover the whole shared command, so the ring's own vertices, from 4 on, are
  // measured here. Its centre is at 700, 700, and the top-right quadrant reaches 800 both ways.
  for (std::size_t i = 4; i < v.size(); ++i) {
    mn = glm::min(mn, Vec2(v[i].position));
    mx = glm::max(mx, Vec2(v[i].position));
  }
  EXPECT_EQ(UiRect::FromMinMax(mn, mx), (UiRect{700, 700, 100, 100}));
  EXPECT_EQ(v[4].color, PackColor(Color(1, 0, 0, 1)));

  // A mask clips its children into their own command; a pressed button darkens its image.
  RectTransform* view =
      test::MakeRect(rt.scene(), canvas, "View", {0, 0}, {0, 0}, {0, 0}, {0, 1000}, {300, 300});
  view->GetObject()->AddComponent<RectMask>();
  // The image sticks out 50 units to the left of the mask. The press at x = 20 lands on the part
  // that stays visible.
  Image* inside = MakeImage("Inside", {-50, 0}, {100, 100}, view->GetObject());
  auto* button = inside->GetObject()->AddComponent<Button>();
  EventSystem& es = EventSystem::Of(rt.scene());
  // The down is left without its up while drawing, which keeps the button in its pressed colour;
  // the up is sent after the checks.
  es.Process(test::Ev(PointerEvent::Kind::Down, 20, 1050));
  Draw();
  // The unmasked bar and ring still share the first command, and the clipped image needs the
  // second.
  ASSERT_EQ(list.Commands().size(), 2u);
  const DrawList2D::Command& clipped = list.Commands()[1];
  EXPECT_TRUE(clipped.clipped);
  EXPECT_EQ(clipped.clip, (ScreenRect{0, 1000, 300, 300}));
  EXPECT_EQ(list.Vertices()[list.Indices()[clipped.firstIndex]].color, PackColor(button->pressedColor));
  es.Process(test::Ev(PointerEvent::Kind::Up, 20, 1050));

  // A canvas group's alpha reaches what it draws; a fully transparent image draws nothing.
  auto* group = canvas->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  bar->color = Color(1, 1, 1, 0);
  Draw();
  // With its alpha at 0 the bar adds no vertices, so the front vertex is now the ring's: red, with
  // the group's 0.5 as alpha.
  EXPECT_EQ(list.Vertices().front().color, PackColor(Color(1, 0, 0, 0.5f)));
}

TEST_F(UiDrawTest, TextDrawsOneQuadPerGlyphInItsRunColours) {
  RectTransform* r =
      test::MakeRect(rt.scene(), canvas, "Label", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {800, 200});
  auto* text = r->GetObject()->AddComponent<Text>();
  text->text = "Hi <color=#00FF00>you</color> <b>x</b>";
  text->fontSize = 60;
  text->alignment = Text::Anchor::MiddleCenter;
  Draw();
  if (list.Commands().empty()) GTEST_SKIP() << "no font";
  // Colour is stored per vertex, so runs in different colours still fit in one command.
  ASSERT_EQ(list.Commands().size(), 1u);
  // H, i, y, o, u, and x twice (bold draws twice): 7 quads.
  EXPECT_EQ(list.Commands()[0].indexCount, 7u * 6u);
  const auto& v = list.Vertices();
  EXPECT_EQ(v[0].color, PackColor(Color::White()));
  // Four vertices per glyph and no quad for spaces: after H and i, glyph 2 is the y, the first
  // green one.
  EXPECT_EQ(v[2 * 4].color, PackColor(Color(0, 1, 0, 1)));
  // Centred in its rectangle.
  const UiRect e = Extent(list, list.Commands()[0]);
  // The rectangle's centre is (100 + 400, 100 + 100). The wide tolerance allows for glyph shapes
  // that do not fill their line evenly.
  EXPECT_NEAR(e.Center().x, 500, 30);
  EXPECT_NEAR(e.Center().y, 200, 30);
  EXPECT_GT(e.x, 100);
  EXPECT_LT(e.Max().x, 900);
}

TEST_F(UiDrawTest, UiTweensAndClipsDriveUiProperties) {
  Image* img = MakeImage("Img", {0, 0}, {100, 100});
  RectTransform* rtr = img->GetComponent<RectTransform>();
  auto* group = img->GetObject()->AddComponent<CanvasGroup>();
  UiTweens::Fade(*group, 0.0f, 0.5f).SetEase(Ease::Linear);
  UiTweens::AnchorPos(*rtr, Vec2(300, 200), 1.0f).SetEase(Ease::Linear);
  UiTweens::FillAmount(*img, 0.0f, 1.0f).SetEase(Ease::Linear);
  // Half a second ends the fade, and takes the two one-second tweens halfway, which with linear
  // easing means half the distance: 150 of 300, and a fill of 0.5.
  rt.Frames(30);
  EXPECT_NEAR(group->alpha, 0.0f, 1e-5f);
  EXPECT_NEAR(rtr->anchoredPosition.x, 150.0f, 1e-3f);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-4f);
  Tween colour = UiTweens::Colour(*img, Color(1, 0, 0, 1), 1.0f);
  // Destroying the object must end every tween on its components: the new colour one and the two
  // still under way. That is why the active count drops to 0.
  Destroy(img->GetObject());
  rt.Frames(2);
  EXPECT_FALSE(colour.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // Animator clips reach UI properties by name.
  RectTransform* panel =
      test::MakeRect(rt.scene(), canvas, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* pg = panel->GetObject()->AddComponent<CanvasGroup>();
  auto* anim = panel->GetObject()->AddComponent<Animator>();
  std::string err;
  // Each key is a time and a value. After 15 frames, 0.25 s of the 0.5 s, alpha is at 0.5 and y
  // halfway from -100 to 0.
  auto c = AnimatorController::Parse(R"({"states": [{"name": "Show", "clip": {"curves": [
      {"component": "CanvasGroup", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
      {"component": "RectTransform", "property": "anchoredPosition.y", "keys": [[0, -100], [0.5, 0]]}]}}]})",
                                     "Show.json", &err);
  ASSERT_NE(c, nullptr) << err;
  anim->SetController(c);
  rt.Frames(15);
  EXPECT_NEAR(pg->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(panel->anchoredPosition.y, -50.0f, 1e-2f);

  // Material colours through the renderer's own material copy.
  SceneObject* cup = rt.scene().CreateObject("Cup");
  cup->AddComponent<MeshFilter>();
  auto* mr = cup->AddComponent<MeshRenderer>();
  mr->SetSharedMaterial(std::make_shared<Material>());
  // White gives the tween a known start: halfway to red, green has dropped to 0.5 while red has
  // stayed at 1.
  mr->GetMaterial()->SetColor("_LightColor", Color::White());
  RenderTweens::MaterialColor(*mr, "_LightColor", Color(1, 0, 0, 1), 0.5f).SetEase(Ease::Linear);
  rt.Frames(15);
  const Color mid = mr->GetMaterial()->GetColor("_LightColor");
  EXPECT_NEAR(mid.g, 0.5f, 1e-3f);
  EXPECT_NEAR(mid.r, 1.0f, 1e-5f);
}

TEST(UiInputTest, PolledPointerEventsReachTheUi) {
  test::TestRuntime rt;
  PointerInput input(&rt.runtime);
  ScriptedInput& script = input.UseScript();
  SceneObject* canvas = test::MakeCanvas(rt.scene(), {1080, 1920});
  RectTransform* r = test::MakeRect(rt.scene(), canvas, "Button", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 200});
  r->GetObject()->AddComponent<Image>();
  auto* b = r->GetObject()->AddComponent<Button>();
  int clicks = 0, world = 0;
  Subscription clickSub = b->onClick.Subscribe([&] { ++clicks; });
  Subscription worldClickSub =
      EventSystem::Of(rt.scene()).World().Click.Subscribe([&](const PointerEventData&) { ++world; });
  // Script entries are keyed by frame number, so they are set ahead of the current frame. The last
  // falls five frames from now, and running six covers them all.
  const std::int64_t f = rt.runtime.GetClock().frameCount + 1;
  script.Down(f + 1, Vec2(100, 100));
  script.Up(f + 2, Vec2(100, 100));
  script.Down(f + 3, Vec2(900, 900));
  script.Up(f + 4, Vec2(900, 900));
  rt.Frames(6);
  // One each: the tap on the button does not also reach the world, and the tap on empty screen
  // does not reach the button.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(world, 1);
}

}  // namespace
}  // namespace cf
