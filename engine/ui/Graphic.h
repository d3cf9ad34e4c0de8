#pragma once
// What the UI draws: images and texts. A graphic needs a RectTransform on its object. A graphic
// with `raycastTarget` takes the pointer where it is drawn (even when fully transparent, so an
// invisible panel can block touches); one without lets the pointer through.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace cf {

template <class T>
class Fields;
struct Sprite;
class Font;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  static void Describe(Fields<Graphic>& f);

  RectTransform* Rect() const;
  // Whether a screen point hits the graphic (inside its rectangle; images also honour their
  // fill when asked to by `precise`).
  virtual bool HitTest(Vec2 screen) const;
  void SetAlpha(float a) { color.a = a; }
};

class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Filled = 1 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
  // Where a fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
  // 1 right, 2 top, 3 left (clockwise).
  enum class FillOrigin { Start = 0, End = 1, Third = 2, Fourth = 3 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;  // 0 to 1
  bool fillClockwise = true;
  bool preserveAspect = false;

  static void Describe(Fields<Image>& f);
};

// Text in the engine's font. Rich text understands <b>...</b> and <color=#RRGGBB[AA]>...</color>
// (and the colour names white, black, red, green, blue, yellow, orange, grey); other tags show as
// typed.
class Text : public Graphic {
 public:
  enum class Anchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
  };

  std::string text;
  std::shared_ptr<Font> font;  // the game's default font when not set
  float fontSize = 40.0f;      // canvas units
  Anchor alignment = Anchor::UpperLeft;
  bool richText = true;
  bool wrap = true;  // break lines at spaces to fit the rectangle's width
  float lineSpacing = 1.0f;

  Text() { raycastTarget = false; }
  static void Describe(Fields<Text>& f);

  void SetText(std::string t) { text = std::move(t); }

  struct Run {
    std::string text;
    bool bold = false;
    Color color;
  };
  // The text split into runs of one style (tags removed when rich text is on).
  void Runs(std::vector<Run>& out) const;
  // The same, kept until the text, its colour or the rich-text flag change (drawing uses it).
  const std::vector<Run>& StyledRuns() const;
  // Plain text without tags.
  std::string PlainText() const;
  // Width and height the text takes in canvas units: wrapped at `width` when wrapping is on and
  // `width` is above 0, else on its natural lines. Zero without a font.
  Vec2 PreferredSize(float width = 0.0f) const;

 private:
  mutable std::vector<Run> _runs;
  mutable std::string _runsText;
  mutable Color _runsColor;
  mutable bool _runsRich = false;
  mutable bool _runsValid = false;
};

namespace ui {
// Splits rich text into styled runs; `base` is the colour outside colour tags.
void ParseRichText(const std::string& text, const Color& base, std::vector<Text::Run>& out);
}  // namespace ui

}  // namespace cf
