// Safe-area panels: the sides each calculator answers for, calculators adding up, the area
// re-applied after a resize or a rotation, and a panel without a rectangle.
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "game/GameTypes.h"
#include "game/ui/SafeArea.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

class SafeAreaTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGameTypes(); }
  void TearDown() override { Screen::Reset(); }
  // A 1080 x 1920 canvas whose screen loses 80 px at the top and 40 px at the bottom.
  Canvas* MakeCanvas(Vec2 size = {1080, 1920}, UiRect safe = {0, 40, 1080, 1800}) {
    SceneObject* o = rt.scene().CreateObject("Canvas");
    o->AddComponent<RectTransform>()->Stretch();
    Canvas* c = o->AddComponent<Canvas>();
    c->SetScreen(size, safe);
    return c;
  }
  UISafeAreaPanel* MakePanel(Canvas* canvas, std::initializer_list<ESafeAreaSide> sides) {
    SceneObject* o = rt.scene().CreateObject("Safe", &canvas->GetTransform());
    o->AddComponent<RectTransform>()->Stretch();
    UISafeAreaPanel* panel = o->AddComponent<UISafeAreaPanel>();
    for (ESafeAreaSide side : sides) {
      auto* calc = o->AddComponent<UISafeAreaNotchCalculator>();
      calc->_sides = side;
      panel->_calculators.push_back(calc);
    }
    return panel;
  }
  static RectTransform* Rect(UISafeAreaPanel* p) { return p->GetComponent<RectTransform>(); }
  test::TestRuntime rt;
};

TEST_F(SafeAreaTest, EachCalculatorMovesOnlyItsSidesAndCalculatorsAddUp) {
  Canvas* canvas = MakeCanvas();
  UISafeAreaPanel* top = MakePanel(canvas, {ESafeAreaSide::TOP});
  UISafeAreaPanel* all = MakePanel(canvas, {ESafeAreaSide::ALL});
  UISafeAreaPanel* twice = MakePanel(canvas, {ESafeAreaSide::TOP, ESafeAreaSide::TOP});
  UISafeAreaPanel* none = MakePanel(canvas, {});
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(top)->anchorMin.y, 0.0f);  // the bottom inset is not its side
  EXPECT_FLOAT_EQ(Rect(top)->anchorMax.y, 1840.0f / 1920.0f);
  EXPECT_FLOAT_EQ(Rect(top)->anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(Rect(top)->anchorMax.x, 1.0f);
  EXPECT_FLOAT_EQ(Rect(all)->anchorMin.y, 40.0f / 1920.0f);
  EXPECT_FLOAT_EQ(Rect(all)->anchorMax.y, 1840.0f / 1920.0f);
  EXPECT_FLOAT_EQ(Rect(twice)->anchorMax.y, 1760.0f / 1920.0f);
  EXPECT_EQ(Rect(none)->anchorMin, Vec2(0.0f));
  EXPECT_EQ(Rect(none)->anchorMax, Vec2(1.0f));

  // The side filter on its own, with left and right insets too.
  UISafeAreaNotchCalculator calc;
  const UiRect in{0.1f, 0.2f, 0.3f, 0.4f};
  struct Case {
    ESafeAreaSide sides;
    UiRect out;
  };
  for (const Case& c :
       {Case{ESafeAreaSide::NONE, {0, 0, 0, 0}}, Case{ESafeAreaSide::ALL, in},
        Case{ESafeAreaSide::LEFT, {0.1f, 0, 0, 0}}, Case{ESafeAreaSide::BOTTOM, {0, 0.2f, 0, 0}},
        Case{ESafeAreaSide::RIGHT, {0, 0, 0.3f, 0}},
        Case{static_cast<ESafeAreaSide>(2 | 16), {0, 0, 0.3f, 0.4f}}})
    EXPECT_EQ(calc.CheckSides({1080, 1920}, in, c.sides), c.out) << static_cast<int>(c.sides);
}

// (In this engine the orientation follows from the size, so a rotation is also a new size.)
TEST_F(SafeAreaTest, TheAreaIsAppliedAgainAfterAResizeARotationOrACalculatorSwitch) {
  Canvas* canvas = MakeCanvas();
  UISafeAreaPanel* panel = MakePanel(canvas, {ESafeAreaSide::ALL});
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.y, 1840.0f / 1920.0f);
  // A taller phone: the same insets in pixels are smaller shares.
  canvas->SetScreen({1080, 2400}, UiRect{0, 40, 1080, 2280});
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.y, 2320.0f / 2400.0f);
  // Turned on its side: the notch is now on the left.
  canvas->SetScreen({2400, 1080}, UiRect{80, 0, 2280, 1080});
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMin.x, 80.0f / 2400.0f);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.y, 1.0f);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.x, 2360.0f / 2400.0f);
  // Nothing changed: the panel leaves its rectangle alone; a calculator switched off and on again
  // counts as a change.
  Rect(panel)->anchorMax = Vec2(1.0f);
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.x, 1.0f);
  auto* calc = panel->GetComponent<UISafeAreaNotchCalculator>();
  calc->SetEnabled(false);
  calc->SetEnabled(true);
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.x, 2360.0f / 2400.0f);
}

TEST_F(SafeAreaTest, ThePlatformScreenDrivesItAndAPanelWithoutARectangleIsSwitchedOff) {
  // No screen of its own: the canvas reads the platform screen, as the game does.
  SceneObject* o = rt.scene().CreateObject("Canvas");
  o->AddComponent<RectTransform>()->Stretch();
  Canvas* canvas = o->AddComponent<Canvas>();
  UISafeAreaPanel* panel = MakePanel(canvas, {ESafeAreaSide::ALL});
  Screen::SetSize(1080, 1920);
  Screen::SetSafeAreaInsets(SafeAreaInsets{80, 40, 0, 0});
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMin.y, 40.0f / 1920.0f);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.y, 1840.0f / 1920.0f);
  Screen::SetSize(1080, 2400);
  rt.Frames(1);
  EXPECT_FLOAT_EQ(Rect(panel)->anchorMax.y, 2320.0f / 2400.0f);

  SceneObject* bare = rt.scene().CreateObject("NoRect");
  UISafeAreaPanel* broken = bare->AddComponent<UISafeAreaPanel>();
  rt.Frames(1);
  EXPECT_FALSE(broken->Enabled());
  EXPECT_FALSE(bare->IsDestroying());
}

}  // namespace
}  // namespace cf
