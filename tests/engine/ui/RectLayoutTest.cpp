/*
 * Checks rectangles, scale factors and text runs against values worked out by hand, first for
 * anchors and canvases, then for layout groups, rich text and a panel built from a template. The
 * geometry tests build a canvas in a fresh runtime, hang rectangles on it and read their bounds in
 * screen pixels, with y growing upwards from the bottom edge. Tests with layout groups call
 * UpdateLayout after changing the tree and before reading, because the groups place their children
 * in that pass. Tests that measure text skip themselves when no font gives the text a height.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// x and y are the lower-left corner. The checks are EXPECTs, so one run reports every side that is
// off, and the label tells which case failed, since the reported line is in this helper.
void ExpectRect(const UiRect& r, float x, float y, float w, float h, const std::string& what) {
  EXPECT_NEAR(r.x, x, 1e-3f) << what;
  EXPECT_NEAR(r.y, y, 1e-3f) << what;
  EXPECT_NEAR(r.width, w, 1e-3f) << what;
  EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

// The same tree on a 1080 x 1920 screen (scale 1) and on a narrow 540 x 1170 phone (matching
// the width: scale 0.5, so the canvas is 1080 x 2340 units): every rectangle by hand.
TEST(RectTransformTest, AnchorsAndPivotsGiveTheExpectedScreenRectangles) {
  struct Screen {
    Vec2 size;
    float scale;
  } screens[] = {{{1080, 1920}, 1.0f}, {{540, 1170}, 0.5f}};
  for (const Screen& sc : screens) {
    test::TestRuntime rt;
    Scene& s = rt.scene();
    SceneObject* canvasObj = test::MakeCanvas(s, sc.size);
    Canvas* canvas = canvasObj->GetComponent<Canvas>();
    // Every expected value below is multiplied by this scale, so a wrong factor ends the test here
    // instead of failing each rectangle in turn.
    ASSERT_NEAR(canvas->ScaleFactor(), sc.scale, 1e-5f);
    const float W = sc.size.x / sc.scale, H = sc.size.y / sc.scale;  // canvas units
    const float k = sc.scale;
    const std::string tag = std::to_string(int(sc.size.x)) + "x" + std::to_string(int(sc.size.y));

    // Top-left corner, pivot at its top-left.
    RectTransform* corner =
        test::MakeRect(s, canvasObj, "Corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100});
    // The pivot is the top-left corner and hangs 30 below the canvas top, so the bottom edge is at
    // H - 30 - 100. That is 1790 pixels on the first screen and (2340 - 130) * 0.5 = 1105 on the
    // second.
    ExpectRect(corner->ScreenBounds(), 20 * k, (H - 130) * k, 200 * k, 100 * k, tag + " corner");
    // A bar along the bottom, 20 units in from each side.
    RectTransform* bar = test::MakeRect(s, canvasObj, "Bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 150});
    // With the anchors apart in x, the size delta is added to the span between them: 1080 - 40 =
    // 1040 units wide. The middle pivot splits the missing 40 evenly, 20 on each side.
    ExpectRect(bar->ScreenBounds(), 20 * k, 10 * k, (W - 40) * k, 150 * k, tag + " bar");
    // A child centred in the bar, pivot at its right edge, scaled twice.
    RectTransform* icon =
        test::MakeRect(s, bar->GetObject(), "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {50, 40});
    icon->GetTransform().SetLocalScale(Vec3(2, 2, 1));
    // Scaling works about the pivot, which sits at the bar's centre, 10 + 75 = 85 units up. The
    // doubled 100 x 80 icon therefore grows only to the left, from W / 2 - 100, and reaches 40
    // below and above the centre.
    ExpectRect(icon->ScreenBounds(), (W / 2 - 100) * k, (10 + 75 - 40) * k, 100 * k, 80 * k, tag + " icon");
    // The screen position is that of the pivot, so the scale does not move it.
    EXPECT_NEAR(icon->ScreenPosition().x, (W / 2) * k, 1e-3f);
    // A panel stretched over the right half, inset by its size delta, turned 90 degrees.
    RectTransform* half =
        test::MakeRect(s, canvasObj, "Half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200});
    // The anchors span 540 units from W / 2. Taking 100 off leaves 440, centred in that half, so
    // the left edge is 50 units in; the height loses 100 at either end.
    ExpectRect(half->ScreenBounds(), (W / 2 + 50) * k, 100 * k, (W / 2 - 100) * k, (H - 200) * k,
               tag + " half");
    half->GetTransform().SetLocalEulerAngles(Vec3(0, 0, 90));
    const Vec2 c = half->ScreenBounds().Center();
    // The bounds are the upright box around the turned panel, so width and height trade places:
    // 440 x 1720 units become 1720 x 440 on the first screen.
    ExpectRect(half->ScreenBounds(), c.x - (H - 200) * k / 2, c.y - (W / 2 - 100) * k / 2, (H - 200) * k,
               (W / 2 - 100) * k, tag + " half turned");
    // Hit tests follow the same geometry.
    EXPECT_TRUE(corner->ContainsScreenPoint(Vec2(21 * k, (H - 31) * k)));
    // The left edge is at 20 units, so 19 is just outside, while 21 in the check before is just
    // inside.
    EXPECT_FALSE(corner->ContainsScreenPoint(Vec2(19 * k, (H - 31) * k)));
    Vec2 local;
    // Local coordinates start at the pivot and are in canvas units. The point is 100 right of the
    // left edge at 20 and 50 below the top edge at H - 30, which gives (100, -50) at both scales.
    ASSERT_TRUE(corner->ScreenToLocal(Vec2(120 * k, (H - 80) * k), local));
    EXPECT_NEAR(local.x, 100, 1e-3f);
    EXPECT_NEAR(local.y, -50, 1e-3f);
  }
}

// A match of 0 takes the width ratio and 1 the height ratio; values between blend them
// geometrically. For 1080 x 2400 at 0.5 the ratios are 1 and 1.25, giving sqrt(1.25), about 1.118,
// where a plain average would give 1.125.
TEST(RectTransformTest, ScaleFactorBlendsWidthAndHeight) {
  test::TestRuntime rt;
  struct Case {
    Vec2 screen;
    float match, expected;
  } cases[] = {
      {{540, 960}, 0.0f, 0.5f},
      {{540, 1170}, 1.0f, 1170.0f / 1920.0f},
      {{1080, 2400}, 0.5f, std::sqrt(2400.0f / 1920.0f)},
      {{1536, 2048}, 0.0f, 1536.0f / 1080.0f},
  };
  for (const Case& c : cases) {
    SceneObject* o = test::MakeCanvas(rt.scene(), c.screen, c.match);
    EXPECT_NEAR(o->GetComponent<Canvas>()->ScaleFactor(), c.expected, 1e-5f)
        << c.screen.x << "x" << c.screen.y;
  }
  SceneObject* o = test::MakeCanvas(rt.scene(), {1000, 2000});
  Canvas* cv = o->GetComponent<Canvas>();
  // The safe area is passed in pixels, 68 off the bottom and 88 off the top, and comes back in
  // canvas units. The scale is 1000 / 1080, so 68 pixels become about 73.4 units.
  cv->SetScreen({1000, 2000}, UiRect{0, 68, 1000, 2000 - 68 - 88});
  const UiRect safe = cv->SafeAreaInCanvasUnits();
  EXPECT_NEAR(safe.y, 68 / cv->ScaleFactor(), 1e-3f);
  EXPECT_NEAR(safe.height, (2000 - 156) / cv->ScaleFactor(), 1e-3f);
  // In this mode the fixed factor replaces the ratio to the reference resolution: 1000 x 2000
  // pixels at 2 pixels per unit are 500 x 1000 units.
  cv->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
  cv->scaleFactor = 2.0f;
  ExpectRect(cv->Rect(), 0, 0, 500, 1000, "constant pixel size");
}

TEST(LayoutTest, ListsAndGridsPlaceTheirChildren) {
  test::TestRuntime rt;
  Scene& s = rt.scene();
  SceneObject* canvasObj = test::MakeCanvas(s, {1080, 1920});
  Canvas* canvas = canvasObj->GetComponent<Canvas>();

  // A column 400 wide at the top-left: padding 10 (left, right), 20 (top); spacing 5.
  RectTransform* col = test::MakeRect(s, canvasObj, "Column", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 1000});
  auto* v = col->GetObject()->AddComponent<VerticalLayoutGroup>();
  v->padding = Vec4(10, 10, 20, 0);
  v->spacing = 5;
  // Controlled and expanded, the rows take the column's width less its padding, 400 - 20 = 380,
  // instead of their own 50. Their height is not controlled, so they keep 100, 110 and 120.
  v->childControlWidth = true;
  v->childForceExpandWidth = true;
  v->fitContent = true;
  RectTransform* items[3];
  for (int i = 0; i < 3; ++i)
    items[i] = test::MakeRect(s, col->GetObject(), "Row", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                              {50, 100.0f + 10 * i});
  SceneObject* hidden = test::MakeRect(s, col->GetObject(), "Hidden", {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {0, 0}, {50, 999})
                            ->GetObject();
  // An inactive child must take neither height nor spacing; its 999 units would show up at once in
  // the fitted column height.
  hidden->SetActive(false);
  canvas->UpdateLayout();
  const float top = 1920;
  // Rows stack downwards from the column's top, which stays at 1920 while the height is fitted
  // because the pivot is there. The bottoms come to 1800, 1685 and 1560.
  ExpectRect(items[0]->ScreenBounds(), 10, top - 20 - 100, 380, 100, "row 0");
  ExpectRect(items[1]->ScreenBounds(), 10, top - 20 - 100 - 5 - 110, 380, 110, "row 1");
  ExpectRect(items[2]->ScreenBounds(), 10, top - 20 - 100 - 5 - 110 - 5 - 120, 380, 120, "row 2");
  EXPECT_NEAR(col->Size().y, 20 + 100 + 5 + 110 + 5 + 120, 1e-3f);  // fitted to its rows

  // A row that shares 600 units between a fixed cell and two flexible ones (weights 1 and 3).
  RectTransform* row = test::MakeRect(s, canvasObj, "Row", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {600, 80});
  auto* h = row->GetObject()->AddComponent<HorizontalLayoutGroup>();
  h->childControlWidth = true;
  h->childControlHeight = true;
  h->childForceExpandHeight = true;
  RectTransform* cells[3];
  for (int i = 0; i < 3; ++i) {
    cells[i] = test::MakeRect(s, row->GetObject(), "Cell", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 10});
    // The first cell gets no LayoutElement and so stays at its own width.
    if (i > 0) cells[i]->GetObject()->AddComponent<LayoutElement>()->flexibleWidth = i == 1 ? 1.0f : 3.0f;
  }
  canvas->UpdateLayout();
  // The three cells take 100 each, which leaves 300 of the 600 to share 1 to 3: 75 and 225. The
  // widths are 100, 175 and 325, so the last cell starts at 275. The height is forced from 10 to
  // the row's 80.
  ExpectRect(cells[0]->ScreenBounds(), 0, 0, 100, 80, "fixed cell");
  ExpectRect(cells[1]->ScreenBounds(), 100, 0, 100 + 300 * 0.25f, 80, "flexible 1");
  ExpectRect(cells[2]->ScreenBounds(), 275, 0, 100 + 300 * 0.75f, 80, "flexible 3");

  // A grid of 7 cells 100 x 50 with spacing 10 in a 350-wide area: 3 columns, 3 rows, centred.
  RectTransform* grid = test::MakeRect(s, canvasObj, "Grid", {0, 0}, {0, 0}, {0, 0}, {0, 500}, {350, 400});
  auto* g = grid->GetObject()->AddComponent<GridLayoutGroup>();
  g->cellSize = Vec2(100, 50);
  g->spacing = Vec2(10, 10);
  g->childAlignment = Text::Anchor::UpperCenter;
  RectTransform* tiles[7];
  for (int i = 0; i < 7; ++i)
    tiles[i] = test::MakeRect(s, grid->GetObject(), "Tile", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                              {1, 1});
  canvas->UpdateLayout();
  int cols = 0, rows = 0;
  // Three columns need 3 * 100 + 2 * 10 = 320 units and a fourth would need 430, more than 350.
  // Seven tiles then need three rows.
  g->GridSize(7, cols, rows);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 3);
  // The grid's bottom is at 500 and it is 400 high, so its top is at 900.
  const float left = (350 - 320) / 2.0f, gridTop = 900;
  ExpectRect(tiles[0]->ScreenBounds(), left, gridTop - 50, 100, 50, "tile 0");
  // Tile 4 is the second in the second row: 110 is one cell plus one gap across, and two cells
  // plus a gap down to its bottom edge. Tile 6 is alone in the last row yet starts at the same
  // left edge, since the block is centred as a whole.
  ExpectRect(tiles[4]->ScreenBounds(), left + 110, gridTop - 110, 100, 50, "tile 4");
  ExpectRect(tiles[6]->ScreenBounds(), left, gridTop - 170, 100, 50, "tile 6");
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  g->startCorner = GridLayoutGroup::Corner::UpperRight;
  canvas->UpdateLayout();
  // Two columns take 210 of 350 units: centred 70 in, the first tile in the right column.
  ExpectRect(tiles[0]->ScreenBounds(), 70 + 110, gridTop - 50, 100, 50, "two columns from the right");
  ExpectRect(tiles[1]->ScreenBounds(), 70, gridTop - 50, 100, 50, "second tile on the left");
}

TEST(LayoutTest, TextRowsTakeTheHeightTheirLinesNeed) {
  test::TestRuntime rt;
  Scene& s = rt.scene();
  SceneObject* canvasObj = test::MakeCanvas(s, {1080, 1920});
  RectTransform* col = test::MakeRect(s, canvasObj, "Column", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 100});
  auto* v = col->GetObject()->AddComponent<VerticalLayoutGroup>();
  // With both sizes controlled, each row's height comes from its text wrapped at the column's
  // width, not from the 10 units it is created with.
  v->childControlWidth = v->childControlHeight = true;
  v->childForceExpandWidth = true;
  v->fitContent = true;
  Text* texts[2];
  const char* words[2] = {"One line",
                          "Many words that cannot fit on one line of six hundred units at this size"};
  for (int i = 0; i < 2; ++i) {
    RectTransform* r = test::MakeRect(s, col->GetObject(), "Row", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 10});
    texts[i] = r->GetObject()->AddComponent<Text>();
    texts[i]->text = words[i];
    texts[i]->fontSize = 50;
  }
  canvasObj->GetComponent<Canvas>()->UpdateLayout();
  const float one = texts[0]->GetComponent<RectTransform>()->Size().y;
  const float many = texts[1]->GetComponent<RectTransform>()->Size().y;
  if (one == 0.0f) GTEST_SKIP() << "no font";
  EXPECT_GT(one, 40.0f);
  EXPECT_GE(many, 2.5f * one);  // wrapped onto at least three lines
  // No padding or spacing is set, so the fitted column is exactly the sum of its two rows.
  EXPECT_NEAR(col->Size().y, one + many, 1e-2f);
}

TEST(RichTextTest, BoldAndColourTagsBecomeRuns) {
  std::vector<Text::Run> runs;
  ui::ParseRichText("Get <b>3</b> <color=#FF0000>red <b>stars</b></color> now <i>x</i> <color=bogus>",
                    Color(1, 1, 1, 0.5f), runs);
  // The space between the bold 3 and the colour tag is a run of its own, runs[2], which makes six.
  // The count is asserted because the checks below index into the list.
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "Get ");
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].text, "3");
  EXPECT_EQ(runs[3].text, "red ");
  // A six-digit colour replaces red, green and blue but keeps the base alpha of 0.5. The bold run
  // nested inside inherits the result.
  EXPECT_EQ(runs[3].color, Color(1, 0, 0, 0.5f));
  EXPECT_TRUE(runs[4].bold);
  EXPECT_EQ(runs[4].color, Color(1, 0, 0, 0.5f));
  // Unknown tags stay as typed, in the surrounding style.
  EXPECT_EQ(runs[5].text, " now <i>x</i> <color=bogus>");
  EXPECT_EQ(runs[5].color, Color(1, 1, 1, 0.5f));
}

TEST(UiDataTest, PanelFromATemplate) {
  test::TestRuntime rt;
  std::string err;
  const Template* t = TemplateLibrary::LoadFromText("Test/Panel2", R"({
    "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "matchWidthOrHeight": 1}],
    "children": [{"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
         "anchoredPosition": [0, 100], "sizeDelta": [400, 120]},
        {"type": "Image", "color": "#3366CC", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.25},
        {"type": "Button", "targetGraphic": "."}],
      "children": [{"name": "Label", "components": [{"type": "RectTransform"},
        {"type": "Text", "text": "<b>Play</b>", "alignment": "MiddleCenter", "fontSize": 56}]}]}]
  })",
                                                    &err);
  ASSERT_NE(t, nullptr) << err;
  SceneObject* root = Instantiate(rt.scene(), *t);
  // The template carries no screen size, so it must be set before any bounds are read.
  root->GetComponent<Canvas>()->SetScreen({1080, 1920}, UiRect{0, 0, 1080, 1920});
  SceneObject* play = root->GetTransform().Find("Play")->GetObject();
  auto* button = play->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  // The "." in the template resolves to the object that holds the button, hence to its own image.
  EXPECT_EQ(button->TargetGraphic(), play->GetComponent<Image>());
  EXPECT_EQ(play->GetComponent<Image>()->fillMethod, Image::FillMethod::Radial360);
  // CC is 204, and 204 / 255 = 0.8.
  EXPECT_FLOAT_EQ(play->GetComponent<Image>()->color.b, 0.8f);
  auto* label = root->GetTransform().Find("Play/Label")->GetObject()->GetComponent<Text>();
  EXPECT_EQ(label->alignment, Text::Anchor::MiddleCenter);
  EXPECT_EQ(label->PlainText(), "Play");
  // Anchor and pivot are both bottom centre, so the left edge is at 540 - 400 / 2 = 340.
  ExpectRect(play->GetComponent<RectTransform>()->ScreenBounds(), 340, 100, 400, 120, "play");
  int clicks = 0;
  Subscription clickSub = button->onClick.Subscribe([&] { ++clicks; });
  test::Tap(EventSystem::Of(rt.scene()), {540, 160});  // on the label, which lets the pointer through
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace cf
