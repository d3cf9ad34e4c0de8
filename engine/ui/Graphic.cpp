/*
 * Provides the hit test for UI graphics and turns text into styled runs and a measured size.
 * HitTest maps a screen point back into the rectangle the canvas layout last cached, so it depends
 * on that layout being current. ParseRichText cuts marked-up text into runs of one colour and
 * weight; StyledRuns caches them, while PlainText joins them without tags for PreferredSize to
 * measure.
 */
#include "engine/ui/Graphic.h"

#include <cctype>
#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiEnumNames.h"

namespace cf {

void Graphic::Describe(Fields<Graphic>& f) {
  f.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::Rect() const {
  return GetComponent<RectTransform>();
}

bool Graphic::HitTest(Vec2 screen) const {
  RectTransform* rt = Rect();
  if (!rt) return false;
  Canvas* c = rt->GetCanvas();
  const float s = c ? c->ScaleFactor() : 1.0f;
  const Mat3& m = rt->CachedToCanvas();
  // An object scaled to zero has a matrix with no usable inverse, so it cannot be hit.
  if (s <= 0.0f || std::fabs(glm::determinant(m)) < 1e-12f) return false;
  // Undoes the layout in reverse order: with scale 2, pixel (200, 100) becomes canvas point (100,
  // 50), which the inverse matrix takes into the rectangle's own space.
  return rt->CachedRect().Contains(ui::Apply(glm::inverse(m), screen / s));
}

void Image::Describe(Fields<Image>& f) {
  f.Inherit<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect);
}

void Text::Describe(Fields<Text>& f) {
  f.Inherit<Graphic>()
      .Field("text", &Text::text)
      .Field("font", &Text::font)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("richText", &Text::richText)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing);
}

void Text::Runs(std::vector<Run>& out) const {
  out.clear();
  if (richText) {
    ui::ParseRichText(text, color, out);
  } else {
    // Plain text gives one run even when empty, whereas empty rich text gives none.
    out.push_back(Run{text, false, color});
  }
}

const std::vector<Text::Run>& Text::StyledRuns() const {
  // The fields are public and can change without notice, so the cache compares copies of its
  // inputs. The returned reference shows new contents after a later rebuild.
  if (!_runsValid || _runsText != text || _runsColor != color || _runsRich != richText) {
    Runs(_runs);
    _runsText = text;
    _runsColor = color;
    _runsRich = richText;
    _runsValid = true;
  }
  return _runs;
}

Vec2 Text::PreferredSize(float width) const {
  static FontPtr fallback;
  Font* f = font.get();
  if (!f) {
    // Shared by all texts without a font, and requested again as long as it is null.
    if (!fallback) fallback = Font::Default();
    f = fallback.get();
  }
  if (!f) return Vec2(0.0f);
  TextLayoutSettings s;
  s.size = fontSize;
  s.lineSpacing = lineSpacing;
  s.maxWidth = wrap && width > 0.0f ? width : 0.0f;
  return MeasureText(*f, PlainText(), s);
}

std::string Text::PlainText() const {
  if (!richText) return text;
  std::vector<Run> runs;
  ui::ParseRichText(text, color, runs);
  std::string s;
  for (const Run& r : runs) s += r.text;
  return s;
}

namespace ui {
namespace {

// Names must match exactly, in lower case; `out` is untouched on a miss.
bool NamedColor(const std::string& name, Color& out) {
  struct N {
    const char* name;
    Color c;
  };
  static const N names[] = {{"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},
                            {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},
                            {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
                            {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}};
  for (const N& n : names)
    if (name == n.name) {
      out = n.c;
      return true;
    }
  return false;
}

}  // namespace

void ParseRichText(const std::string& text, const Color& base, std::vector<Text::Run>& out) {
  out.clear();
  // The base colour stays at the bottom of the stack, so back() always has an element to return.
  std::vector<Color> colors{base};
  int bold = 0;
  std::string current;
  // Must run before each style change, because a run takes the style in force when it is flushed.
  // Adjacent tags leave `current` empty and so add no empty run.
  auto flush = [&] {
    if (current.empty()) return;
    out.push_back(Text::Run{current, bold > 0, colors.back()});
    current.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      if (close != std::string::npos) {
        const std::string tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == "b") {
          flush();
          ++bold;
        } else if (tag == "/b") {
          flush();
          // A surplus closing tag is swallowed without driving the count below zero.
          if (bold > 0) --bold;
        } else if (tag.rfind("color=", 0) == 0) {
          std::string value = tag.substr(6);
          if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
              value.back() == value.front())
            value = value.substr(1, value.size() - 2);
          Color c;
          const bool hex = !value.empty() && value[0] == '#' && Color::FromHex(value.c_str(), c);
          if (!hex && !NamedColor(value, c)) known = false;
          if (known) {
            flush();
            // Multiplied by the base alpha, not the enclosing colour's: an opaque colour in text
            // of alpha 0.5 gets 0.5 at any depth.
            colors.push_back(c.WithAlpha(c.a * base.a));  // fading the text fades its colours too
          }
        } else if (tag == "/color") {
          flush();
          if (colors.size() > 1) colors.pop_back();
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // Also reached for an unclosed or unknown tag, which stays visible as text. Only its first
    // character is consumed here, so the rest is scanned normally.
    current += text[i];
    ++i;
  }
  flush();
}

}  // namespace ui
}  // namespace cf
