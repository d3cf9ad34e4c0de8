/*
 * Lays out a string with a font and draws it as one textured quad per glyph. Relayout caches the
 * result together with the inputs it came from, and both Size and Collect go through it before
 * reading _layout. Collect then shifts the box by the anchor, culls it as a whole and adds the
 * glyphs to a dynamic batch that uses the font's atlas.
 */
#include "engine/render/TextMesh.h"

#include "engine/render/FramePlan.h"
#include "engine/scene/Transform.h"

namespace cf {

// The numbers are row * 3 + column, which Collect takes apart again, so a reordering breaks
// anchoring.
const std::vector<std::pair<std::string, int>>& EnumNames<TextMesh::Anchor>::List() {
  static const std::vector<std::pair<std::string, int>> n = {
      {"UpperLeft", 0},   {"UpperCenter", 1}, {"UpperRight", 2},  {"MiddleLeft", 3}, {"MiddleCenter", 4},
      {"MiddleRight", 5}, {"LowerLeft", 6},   {"LowerCenter", 7}, {"LowerRight", 8}};
  return n;
}
const std::vector<std::pair<std::string, int>>& EnumNames<TextAlignment>::List() {
  static const std::vector<std::pair<std::string, int>> n = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
  return n;
}

void TextMesh::Describe(Fields<TextMesh>& f) {
  f.Inherit<Renderer>()
      .Field("text", &TextMesh::text)
      .Field("font", &TextMesh::font)
      .Field("fontSize", &TextMesh::fontSize)
      .Field("color", &TextMesh::color)
      .Field("alignment", &TextMesh::alignment)
      .Field("anchor", &TextMesh::anchor)
      .Field("lineSpacing", &TextMesh::lineSpacing)
      .Field("maxWidth", &TextMesh::maxWidth);
}

// Returns false only when there is no font, not even a default one. A default that is found is
// stored in `font`, so callers may use that pointer after true.
bool TextMesh::Relayout() {
  if (!font) font = Font::Default();
  if (!font) return false;
  // Laying out again only when something changed keeps a static label free per frame.
  if (_laidFont == font.get() && _laidText == text && _laidSize == fontSize && _laidSpacing == lineSpacing &&
      _laidWidth == maxWidth && _laidAlignment == alignment && _laidAtlasHeight == font->Atlas()->Height())
    return true;
  TextLayoutSettings s;
  s.size = fontSize;
  s.alignment = alignment;
  s.lineSpacing = lineSpacing;
  s.maxWidth = maxWidth;
  LayoutText(*font, text, s, _layout);
  _laidFont = font.get();
  _laidText = text;
  _laidSize = fontSize;
  _laidSpacing = lineSpacing;
  _laidWidth = maxWidth;
  _laidAlignment = alignment;
  // Read after LayoutText, so a height changed by the layout itself does not force another one
  // next time.
  _laidAtlasHeight = font->Atlas()->Height();
  return true;
}

// Measured in the object's local units, before its transform scales it.
Vec2 TextMesh::Size() {
  if (!Relayout()) return Vec2(0.0f);
  return _layout.size;
}

void TextMesh::Collect(FrameBuilder& builder) {
  // Relayout has to run before _layout is read, and the cheaper tests come first to spare hidden
  // labels the work.
  if (text.empty() || color.a <= 0.0f || !Relayout() || _layout.quads.empty()) return;
  const int a = static_cast<int>(anchor);
  // LowerRight is 8, giving column 2 and row 2, so fx = fy = 1 and the offset is (-w, h). The box
  // then spans x from -w to 0 and y from 0 to h, with its lower right corner on the origin.
  const float fx = static_cast<float>(a % 3) * 0.5f, fy = static_cast<float>(a / 3) * 0.5f;
  // The layout box spans x in [0, w] and y in [-h, 0].
  const Vec2 offset(-fx * _layout.size.x, fy * _layout.size.y);
  const Mat4& m = GetTransform().LocalToWorld();
  const Vec3 center = Vec3(m * Vec4(offset + Vec2(_layout.size.x * 0.5f, -_layout.size.y * 0.5f), 0, 1));
  const float scale = std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])));
  if (!builder.View().SphereVisible(center, glm::length(_layout.size) * 0.5f * scale)) return;
  DynamicBatch& b = builder.Dynamic(MaterialFor(0), font->Atlas().get(), sortingOrder, center);
  const std::uint32_t col = PackColor(color);
  const Vec3 normal = math::SafeNormalize(Vec3(m * Vec4(0, 0, -1, 0)));
  for (const GlyphQuad& q : _layout.quads) {
    const Vec2 lo = q.min + offset, hi = q.max + offset;
    // Each glyph needs its own base, taken before its four vertices are added.
    const std::uint32_t base = b.Base();
    b.Add(Vec3(m * Vec4(lo.x, lo.y, 0, 1)), Vec2(q.uvMin.x, q.uvMin.y), col, normal);
    b.Add(Vec3(m * Vec4(hi.x, lo.y, 0, 1)), Vec2(q.uvMax.x, q.uvMin.y), col, normal);
    b.Add(Vec3(m * Vec4(lo.x, hi.y, 0, 1)), Vec2(q.uvMin.x, q.uvMax.y), col, normal);
    b.Add(Vec3(m * Vec4(hi.x, hi.y, 0, 1)), Vec2(q.uvMax.x, q.uvMax.y), col, normal);
    b.QuadIndices(base);
  }
}

}  // namespace cf
