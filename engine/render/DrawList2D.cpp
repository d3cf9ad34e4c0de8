/*
 * Collects screen-space quads, triangles and text into one shared vertex array and one shared
 * index array, cut into commands that each own a contiguous index range. The adding methods ask
 * Target for a command matching the material, texture and current clip, then append vertices and
 * indices and raise that command's indexCount. Clip rectangles sit on a stack whose top is already
 * intersected with its parents, so Target reads just the top. Clear empties the arrays and the
 * stack together, because commands hold offsets into the indices.
 */
#include "engine/render/DrawList2D.h"

namespace cf {

void DrawList2D::Clear() {
  _vertices.clear();
  _indices.clear();
  _commands.clear();
  _clips.clear();
}

void DrawList2D::PushClipRect(const ScreenRect& r) {
  ScreenRect c = r;
  if (!_clips.empty()) {
    const ScreenRect& o = _clips.back();
    const float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
    const float x1 = std::min(o.XMax(), r.XMax()), y1 = std::min(o.YMax(), r.YMax());
    // Rectangles that don't overlap give a zero size instead of a negative one: an outer x range
    // of 0 to 100 and an inner one of 150 to 200 give x1 - x0 = -50, clamped to 0.
    c = ScreenRect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  _clips.push_back(c);
}

void DrawList2D::PopClipRect() {
  if (!_clips.empty()) _clips.pop_back();
}

DrawList2D::Command& DrawList2D::Target(const Material* material, const Texture* texture) {
  // The swap comes before the comparison, so untextured shapes and shapes that pass the white
  // texture explicitly can share a command.
  if (!texture) texture = Texture::White().get();
  const bool clipped = !_clips.empty();
  const ScreenRect clip = clipped ? _clips.back() : ScreenRect{};
  if (!_commands.empty()) {
    Command& last = _commands.back();
    if (last.material == material && last.texture == texture && last.clipped == clipped &&
        (!clipped || last.clip == clip))
      return last;
  }
  // The range starts at the current end of _indices, so callers must append their indices before
  // Target is called again.
  _commands.push_back(
      Command{material, texture, clip, clipped, static_cast<std::uint32_t>(_indices.size()), 0});
  return _commands.back();
}

void DrawList2D::AddRect(const ScreenRect& r, const Color& color, const Texture* texture, const Vec4& uv,
                         const Material* material) {
  const Vec2 corners[4] = {{r.x, r.y}, {r.XMax(), r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}};
  const Vec2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}};
  AddQuad(corners, uvs, color, texture, material);
}

void DrawList2D::AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, const Texture* texture,
                         const Material* material) {
  // Leaving before Target keeps an invisible quad from adding an empty command or splitting a
  // batch.
  if (color.a <= 0.0f) return;
  Command& cmd = Target(material, texture);
  const std::uint32_t base = static_cast<std::uint32_t>(_vertices.size());
  const std::uint32_t c = PackColor(color);
  for (int i = 0; i < 4; ++i)
    _vertices.push_back(RenderVertex{Vec3(corners[i], 0.0f), Vec3(0, 0, -1), uvs[i], c});
  // With corners ordered bottom-left, bottom-right, top-left, top-right, both triangles wind
  // clockwise in y-up pixels and share the edge from top-left to bottom-right.
  _indices.insert(_indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
  cmd.indexCount += 6;
}

void DrawList2D::AddTriangles(const RenderVertex* vertices, std::size_t vertexCount,
                              const std::uint32_t* indices, std::size_t indexCount, const Texture* texture,
                              const Material* material) {
  if (vertexCount == 0 || indexCount < 3) return;
  Command& cmd = Target(material, texture);
  const std::uint32_t base = static_cast<std::uint32_t>(_vertices.size());
  _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
  // One or two leftover indices are ignored: 7 indices make two triangles.
  for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
    // Indices are checked against the caller's own vertex count, since after adding base a bad one
    // would reach into other shapes' vertices.
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount) continue;
    _indices.insert(_indices.end(), {base + indices[i], base + indices[i + 1], base + indices[i + 2]});
    cmd.indexCount += 3;
  }
}

void DrawList2D::AddText(const Font& font, const TextLayout& layout, Vec2 topLeft, const Color& color,
                         const Material* material) {
  if (color.a <= 0.0f || layout.quads.empty()) return;
  static const MaterialPtr& text = MaterialLibrary::Default("Text");
  Command& cmd = Target(material ? material : text.get(), font.Atlas().get());
  const std::uint32_t c = PackColor(color);
  for (const GlyphQuad& q : layout.quads) {
    const std::uint32_t base = static_cast<std::uint32_t>(_vertices.size());
    const Vec2 lo = topLeft + q.min, hi = topLeft + q.max;
    _vertices.push_back(RenderVertex{Vec3(lo.x, lo.y, 0), Vec3(0, 0, -1), Vec2(q.uvMin.x, q.uvMin.y), c});
    _vertices.push_back(RenderVertex{Vec3(hi.x, lo.y, 0), Vec3(0, 0, -1), Vec2(q.uvMax.x, q.uvMin.y), c});
    _vertices.push_back(RenderVertex{Vec3(lo.x, hi.y, 0), Vec3(0, 0, -1), Vec2(q.uvMin.x, q.uvMax.y), c});
    _vertices.push_back(RenderVertex{Vec3(hi.x, hi.y, 0), Vec3(0, 0, -1), Vec2(q.uvMax.x, q.uvMax.y), c});
    _indices.insert(_indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    cmd.indexCount += 6;
  }
}

}  // namespace cf
