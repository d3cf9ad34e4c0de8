// Draws a test panel of the UI (a heads-up bar with a coin counter, a result panel with texts,
// radial and bar fills, a grid of tiles, buttons in their normal, pressed and disabled looks)
// with the real renderer on SDL's offscreen driver, once per screen shape, and saves PNGs:
//   ui_demo [out-prefix] [--size WxH[,notchTop,notchBottom]]...
// Without --size it draws a 540 x 960 screen and a 720 x 1560 phone with a notch (88 px at the
// top, 68 px at the bottom), writing <prefix>_540x960.png and <prefix>_720x1560.png.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"

using namespace cf;

namespace {

// Lays out one fixed panel for each requested screen shape and saves a picture of each. main
// collects the shapes, and Draw then resets the global screen state, sets the notch insets and
// opens a window of that size before BuildPanel reads the usable area. Rect makes the nested
// rectangles and the Add helpers put graphics on them, so a position counts from the parent. The
// panel is built once, then ten frames run before the picture is taken. Drawing stops at the first
// shape that fails.
struct Shape {
  int width, height;
  float notchTop = 0, notchBottom = 0;
};

// A soft-edged disc, for coins and stars.
std::shared_ptr<Sprite> DiscSprite() {
  const int n = 64;
  auto tex = std::make_shared<Texture>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The half pixel samples the centre of each texel, which keeps the disc symmetric: x = 0
      // gives -0.492 and x = 63 gives 0.492.
      const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The alpha is 32 * (0.5 - d), so it climbs from 0 at the rim to 1 two pixels further in.
      // Corners lie beyond the rim, come out negative and are clamped to 0.
      tex->SetPixel(x, y, Color(1, 1, 1, math::Clamp01((0.5f - d) * n * 0.5f)));
    }
  tex->MarkChanged();
  auto s = std::make_shared<Sprite>();
  s->texture = tex;
  return s;
}

// The anchors are fractions of the parent and size is added to the span between them. Equal
// anchors therefore make size the real size, while anchors of 0 and 1 with a size of -60 give the
// parent's width less 60.
RectTransform* Rect(Scene& s, Transform& parent, const char* name, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos,
                    Vec2 size) {
  SceneObject* o = s.CreateObject(name, &parent);
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = amin;
  r->anchorMax = amax;
  r->pivot = pivot;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

Image* AddImage(RectTransform* r, Color c, std::shared_ptr<Sprite> sprite = nullptr) {
  auto* i = r->GetObject()->AddComponent<Image>();
  i->color = c;
  i->sprite = std::move(sprite);
  return i;
}

// The text gets a child object of its own that stretches over the parent, so the parent can carry
// an image as well.
Text* AddText(Scene& s, RectTransform* parent, const std::string& text, float size, Text::Anchor align,
              Color c = Color::White()) {
  RectTransform* r = Rect(s, parent->GetTransform(), "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* t = r->GetObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = align;
  t->color = c;
  return t;
}

// The position counts from the bottom centre of the parent to the bottom centre of the button. Two
// buttons 420 wide at x = -235 and 235 leave a gap of 50 between them. The label also serves as
// the object's name.
Button* AddButton(Scene& s, Transform& parent, const char* label, Vec2 pos, Color c) {
  RectTransform* r = Rect(s, parent, label, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, pos, {420, 150});
  AddImage(r, c);
  auto* b = r->GetObject()->AddComponent<Button>();
  AddText(s, r, std::string("<b>") + label + "</b>", 64, Text::Anchor::MiddleCenter);
  return b;
}

void BuildPanel(Scene& s, const Shape& shape) {
  SceneObject* cam = s.CreateObject("Main Camera");
  cam->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
  cam->AddComponent<Camera>()->backgroundColor = Color::FromBytes(0x24, 0x2E, 0x52);

  SceneObject* canvasObj = s.CreateObject("Canvas");
  canvasObj->AddComponent<RectTransform>();
  auto* canvas = canvasObj->AddComponent<Canvas>();
  canvas->matchWidthOrHeight = 0.5f;
  Transform& root = canvasObj->GetTransform();
  const auto disc = DiscSprite();

  // The safe area as anchors, the way the game's safe-area panels fit their rectangles.
  const ScreenRect safe = Screen::SafeArea();
  RectTransform* area = Rect(s, root, "SafeArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Dividing pixels by the screen size gives anchor fractions. For 720 x 1560 with notches of 88
  // and 68 the area runs from 68 / 1560 = 0.044 to 1472 / 1560 = 0.944 in height, and everything
  // placed under it stays clear of both notches.
  area->anchorMin = Vec2(safe.x / shape.width, safe.y / shape.height);
  area->anchorMax = Vec2(safe.XMax() / shape.width, safe.YMax() / shape.height);
  Transform& a = area->GetTransform();

  // Heads-up bar: level plate and coin counter.
  RectTransform* bar = Rect(s, a, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150});
  AddImage(bar, Color(0, 0, 0, 0.3f));
  AddText(s, bar, "<b>LEVEL 12</b>", 64, Text::Anchor::MiddleCenter);
  RectTransform* coins =
      Rect(s, bar->GetTransform(), "Coins", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-30, 0}, {260, 90});
  AddImage(coins, Color(0, 0, 0, 0.35f));
  RectTransform* coin =
      Rect(s, coins->GetTransform(), "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {74, 74});
  AddImage(coin, Color::FromBytes(255, 200, 60), disc)->preserveAspect = true;
  Text* coinText = AddText(s, coins, "125", 52, Text::Anchor::MiddleRight);
  // The text is stretched over the 260 wide plate, so -24 leaves 236, which is 12 free on each
  // side and keeps the digits off the edge.
  coinText->GetComponent<RectTransform>()->sizeDelta = Vec2(-24, 0);

  // The result panel.
  RectTransform* panel = Rect(s, a, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {900, 1060});
  AddImage(panel, Color::FromBytes(250, 250, 255, 235));
  RectTransform* title =
      Rect(s, panel->GetTransform(), "Title", {0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 200});
  AddText(s, title,
          "<b>Level complete!</b>\n<color=#E0A010>3 stars</color> and <color=#2A8F4A>+3 coins</color>", 58,
          Text::Anchor::UpperCenter, Color::FromBytes(40, 44, 70));
  // Cup gauge: a radial fill over its track, and a bar fill below it.
  RectTransform* gauge =
      Rect(s, panel->GetTransform(), "Gauge", {0, 1}, {0, 1}, {0.5f, 0.5f}, {200, -350}, {240, 240});
  AddImage(gauge, Color(0.8f, 0.82f, 0.9f, 1), disc);
  Image* radial =
      AddImage(Rect(s, gauge->GetTransform(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
               Color::FromBytes(255, 176, 40), disc);
  radial->type = Image::Type::Filled;
  radial->fillMethod = Image::FillMethod::Radial360;
  radial->fillOrigin = 2;
  // The caption in the hole is fixed text, so this value and the 65% there have to be changed
  // together.
  radial->fillAmount = 0.65f;
  // Made after the fill so that it covers the middle of it. What remains visible is a ring (240 -
  // 150) / 2 = 45 wide.
  RectTransform* hole =
      Rect(s, gauge->GetTransform(), "Hole", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {150, 150});
  AddImage(hole, Color::FromBytes(250, 250, 255), disc);
  AddText(s, hole, "<b>65%</b>", 46, Text::Anchor::MiddleCenter, Color::FromBytes(40, 44, 70));
  // The left pivot puts the track's start at x = 360, and its width is 900 - 420 = 480, so it ends
  // 60 short of the panel's right edge. The label below uses the same numbers to line up with it.
  RectTransform* track =
      Rect(s, panel->GetTransform(), "Track", {0, 1}, {1, 1}, {0, 0.5f}, {360, -300}, {-420, 44});
  AddImage(track, Color(0.8f, 0.82f, 0.9f, 1));
  Image* barFill =
      AddImage(Rect(s, track->GetTransform(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
               Color::FromBytes(70, 190, 110));
  barFill->type = Image::Type::Filled;
  // Matches the label's 2 / 5, which is written by hand as well.
  barFill->fillAmount = 0.4f;
  RectTransform* barLabel =
      Rect(s, panel->GetTransform(), "BarLabel", {0, 1}, {1, 1}, {0, 0.5f}, {360, -380}, {-420, 60});
  AddText(s, barLabel, "Next cup 2 / 5", 40, Text::Anchor::MiddleLeft, Color::FromBytes(90, 96, 130));

  // A grid of nine tiles.
  RectTransform* grid =
      Rect(s, panel->GetTransform(), "Grid", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {660, 540});
  auto* layout = grid->GetObject()->AddComponent<GridLayoutGroup>();
  // Three columns and rows fill the grid's rectangle exactly: 3 * 200 + 2 * 30 = 660 and 3 * 160 +
  // 2 * 30 = 540. A change to the cells or gaps needs a new grid size too.
  layout->cellSize = Vec2(200, 160);
  layout->spacing = Vec2(30, 30);
  layout->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  layout->constraintCount = 3;
  layout->childAlignment = Text::Anchor::MiddleCenter;
  for (int i = 0; i < 9; ++i) {
    // The 10 x 10 size is only a start value, as the grid layout sets the tile's cell size and
    // place.
    RectTransform* tile =
        Rect(s, grid->GetTransform(), "Tile", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    const bool opened = i == 1 || i == 5 || i == 6;
    AddImage(tile, opened ? Color::FromBytes(255, 214, 120) : Color::FromBytes(120, 92, 200));
    RectTransform* star =
        Rect(s, tile->GetTransform(), "Star", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 12}, {80, 80});
    AddImage(star, opened ? Color::FromBytes(255, 255, 255) : Color(1, 1, 1, 0.35f), disc);
    RectTransform* label = Rect(s, tile->GetTransform(), "Label", {0, 0}, {1, 0}, {0.5f, 0}, {0, 4}, {0, 50});
    // The opened tiles 1, 5 and 6 show +3, +4 and +2.
    AddText(s, label, opened ? fmt::format("+{}", 2 + i % 3) : "?", 36, Text::Anchor::MiddleCenter);
  }

  // Buttons: Next (pressed, as under a finger), Retry, and a disabled skip.
  Button* next = AddButton(s, a, "NEXT", {-235, 60}, Color::FromBytes(70, 190, 110));
  AddButton(s, a, "RETRY", {235, 60}, Color::FromBytes(235, 90, 90));
  Button* skip = AddButton(s, a, "SKIP", {0, 240}, Color::FromBytes(80, 140, 240));
  skip->interactable = false;

  EventSystem& es = EventSystem::Of(s);
  // Layouts are brought up to date first, because the press below is aimed at the button's bounds
  // on the screen.
  es.UpdateLayouts(true);
  PointerEvent down;
  down.position = next->GetComponent<RectTransform>()->ScreenBounds().Center();
  // No release follows this press, so the button is still held down when the picture is taken.
  es.Process(down);
}

bool Draw(const Shape& shape, const std::string& file) {
  // Screen state is global and would carry over from the shape drawn before. The insets are set
  // after the reset and before BuildPanel, which turns them into anchors.
  Screen::Reset();
  Screen::SetSafeAreaInsets(SafeAreaInsets{shape.notchTop, shape.notchBottom, 0, 0});
  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  WindowOptions wo;
  wo.width = shape.width;
  wo.height = shape.height;
  wo.offscreen = true;
  std::string err;
  // The window is declared after the runtime it is attached to, so it is destroyed first.
  std::unique_ptr<Window> win = Window::Open(wo, &err);
  if (!win) {
    std::fprintf(stderr, "ui_demo: %s\n", err.c_str());
    return false;
  }
  win->Attach(runtime);
  Scene& scene = runtime.NewScene("UiDemo");
  BuildPanel(scene, shape);
  runtime.RunFrames(10);
  const RenderStats& st = win->Pipeline()->Stats();
  if (!win->Pipeline()->SaveScreenshot(file, &err)) {
    std::fprintf(stderr, "ui_demo: %s\n", err.c_str());
    return false;
  }
  std::printf("ui_demo: wrote %s (%d x %d, %d draw calls)\n", file.c_str(), Screen::Width(), Screen::Height(),
              st.drawCalls);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string prefix = "ui_demo";
  std::vector<Shape> shapes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      Shape s{0, 0};
      // The count tells how much was given: 2 means no notch and 3 only a top one. Values that
      // were not read keep the zeros from Shape, so 720x1560,88 has no bottom inset.
      const int n = std::sscanf(argv[++i], "%dx%d,%f,%f", &s.width, &s.height, &s.notchTop, &s.notchBottom);
      if (n < 2 || s.width < 16 || s.height < 16) {
        std::fprintf(stderr,
                     "--size wants WIDTHxHEIGHT[,notchTop,notchBottom], for example 720x1560,88,68\n");
        return 2;
      }
      shapes.push_back(s);
    } else if (!arg.empty() && arg[0] != '-') {
      prefix = arg;
    } else {
      std::fprintf(stderr, "usage: ui_demo [out-prefix] [--size WxH[,top,bottom]]...\n");
      return 2;
    }
  }
  if (shapes.empty()) shapes = {{540, 960}, {720, 1560, 88, 68}};
  RegisterEngineTypes();
  // The file name holds only the prefix and the size, so two shapes of equal size but different
  // notches write the same file and the later one remains.
  for (const Shape& s : shapes)
    if (!Draw(s, prefix + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".png")) return 1;
  return 0;
}
