#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale, drawn flat in the
// world by SpriteRenderer (and in the UI by images).
//
// In templates a sprite is a texture path ("Textures/Star": the whole image, pivot at the centre,
// 100 pixels per unit) or an object {"texture": "Textures/Sheet", "rect": [x, y, w, h] (pixels from
// the bottom-left), "pivot": [0.5, 0.5], "pixelsPerUnit": 100}.
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/templates/Fields.h"

namespace cf {

struct Sprite {
  TexturePtr texture;
  Vec4 rect{0.0f};  // pixels: x, y, width, height; zero size means the whole texture
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;

  Vec4 PixelRect() const;
  // Size in world units.
  Vec2 Size() const;
  // Texture coordinates: u0, v0, u1, v1.
  Vec4 UV() const;
};

using SpritePtr = std::shared_ptr<Sprite>;

template <>
struct FieldCodec<SpritePtr> {
  static bool Read(const nlohmann::json& j, SpritePtr& out, FieldContext& ctx);
  static std::string Type() { return "path to a sprite"; }
};

class SpriteRenderer : public Renderer {
 public:
  SpritePtr sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;

  static void Describe(Fields<SpriteRenderer>& f);
  void Collect(FrameBuilder& builder) override;

 protected:
  const char* DefaultShader() const override { return "Sprite"; }
};

}  // namespace cf
