#pragma once
// Text in the world (floating counters, labels): laid out with a font and drawn as distance-field
// glyph quads through the "Text" shader, in the object's local x-y plane. Colour and alpha come
// from `color`; an outline comes from the material ("_OutlineColor", "_OutlineWidth").
#include <string>

#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

namespace cf {

class TextMesh : public Renderer {
 public:
  // Which point of the text box sits at the object's position.
  enum class Anchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
  };

  std::string text;
  FontPtr font;           // the game's font when not set
  float fontSize = 1.0f;  // world units from the lowest descender to the highest ascender
  Color color = Color::White();
  TextAlignment alignment = TextAlignment::Center;
  Anchor anchor = Anchor::MiddleCenter;
  float lineSpacing = 1.0f;
  float maxWidth = 0.0f;  // world units; 0 never wraps

  static void Describe(Fields<TextMesh>& f);

  void SetText(std::string t) { text = std::move(t); }
  // Box size of the current text in local units.
  Vec2 Size();
  void Collect(FrameBuilder& builder) override;

 protected:
  const char* DefaultShader() const override { return "Text"; }

 private:
  bool Relayout();
  TextLayout _layout;
  std::string _laidText;
  float _laidSize = -1, _laidSpacing = -1, _laidWidth = -1;
  int _laidAtlasHeight = -1;
  TextAlignment _laidAlignment = TextAlignment::Left;
  const Font* _laidFont = nullptr;
};

template <>
struct EnumNames<TextMesh::Anchor> {
  static const std::vector<std::pair<std::string, int>>& List();
};
template <>
struct EnumNames<TextAlignment> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
