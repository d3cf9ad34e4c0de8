#pragma once
// Drawing in screen space, on top of the world: what the UI fills each frame (images, text,
// panels). Positions are pixels with the origin at the bottom-left corner. Commands keep the
// order they were added in (later ones draw over earlier ones); consecutive ones that share a
// texture, material and clip rectangle merge into one draw call. CPU only; the device draws it.
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Screen.h"
#include "engine/render/Font.h"
#include "engine/render/FramePlan.h"

namespace cf {

class DrawList2D {
 public:
  struct Command {
    const Material* material;  // the "Sprite" or "Text" default when the caller gave none
    const Texture* texture;    // never null
    ScreenRect clip;
    bool clipped;
    std::uint32_t firstIndex, indexCount;
  };

  void Clear();

  // Everything added until the matching pop is cut to `r` (intersected with the enclosing clip).
  void PushClipRect(const ScreenRect& r);
  void PopClipRect();

  // An axis-aligned rectangle; `uv` is u0, v0, u1, v1 of `texture` (null: plain colour).
  void AddRect(const ScreenRect& r, const Color& color, const Texture* texture = nullptr,
               const Vec4& uv = Vec4(0, 0, 1, 1), const Material* material = nullptr);
  // Any quad: corners bottom-left, bottom-right, top-left, top-right (rotated or skewed images).
  void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Color& color, const Texture* texture = nullptr,
               const Material* material = nullptr);
  // Free-form triangles (filled images, masks); positions in pixels (z ignored).
  void AddTriangles(const RenderVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices,
                    std::size_t indexCount, const Texture* texture = nullptr,
                    const Material* material = nullptr);
  // Laid-out text (LayoutText with sizes in pixels) with its box's top-left corner at `topLeft`.
  // `material` may carry an outline ("_OutlineColor", "_OutlineWidth").
  void AddText(const Font& font, const TextLayout& layout, Vec2 topLeft, const Color& color,
               const Material* material = nullptr);

  const std::vector<RenderVertex>& Vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  const std::vector<Command>& Commands() const { return _commands; }
  bool Empty() const { return _commands.empty(); }

 private:
  Command& Target(const Material* material, const Texture* texture);
  std::vector<RenderVertex> _vertices;
  std::vector<std::uint32_t> _indices;
  std::vector<Command> _commands;
  std::vector<ScreenRect> _clips;
};

}  // namespace cf
