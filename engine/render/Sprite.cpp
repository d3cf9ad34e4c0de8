/*
 * Turns a texture rectangle into a world-space quad, and reads sprites from templates. PixelRect
 * settles which pixels are used; Size and UV both build on it, so the quad's shape and its texture
 * coordinates agree. Each frame Collect combines them with the pivot, flips and transform, culls
 * against the builder's view, and appends four vertices to a dynamic batch.
 */
#include "engine/render/Sprite.h"

#include <nlohmann/json.hpp>

#include "engine/render/FramePlan.h"
#include "engine/scene/Transform.h"

namespace cf {

Vec4 Sprite::PixelRect() const {
  // Both width and height must be above zero; otherwise the whole rect is ignored, its x and y
  // included.
  if (rect.z > 0.0f && rect.w > 0.0f) return rect;
  if (!texture) return Vec4(0, 0, 1, 1);
  return Vec4(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
}

Vec2 Sprite::Size() const {
  Vec4 r = PixelRect();
  // Code can set the public field to zero or less, past the check in Read, so 100 stands in to
  // avoid a bad division.
  float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
  return Vec2(r.z, r.w) / ppu;
}

// For a 256 by 128 texture, the rect (64, 0, 64, 64) gives u from 0.25 to 0.5 and v from 0 to 0.5.
Vec4 Sprite::UV() const {
  if (!texture) return Vec4(0, 0, 1, 1);
  Vec4 r = PixelRect();
  const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
  return Vec4(r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h);
}

// Fills a fresh Sprite and hands it to `out` only on success, so a failed read leaves the earlier
// sprite in place.
bool FieldCodec<SpritePtr>::Read(const nlohmann::json& j, SpritePtr& out, FieldContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  auto s = std::make_shared<Sprite>();
  if (j.is_string()) {
    if (!FieldCodec<TexturePtr>::Read(j, s->texture, ctx)) return false;
    out = std::move(s);
    return true;
  }
  if (!j.is_object()) {
    ctx.Fail("expected a texture path or {\"texture\", \"rect\", \"pivot\", \"pixelsPerUnit\"}");
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = true;
    if (it.key() == "texture")
      ok = FieldCodec<TexturePtr>::Read(it.value(), s->texture, ctx);
    else if (it.key() == "rect")
      ok = codec::ReadVec4(it.value(), s->rect, ctx);
    else if (it.key() == "pivot")
      ok = codec::ReadVec2(it.value(), s->pivot, ctx);
    else if (it.key() == "pixelsPerUnit") {
      ok = codec::ReadFloat(it.value(), s->pixelsPerUnit, ctx);
      // Written as a negated comparison so that NaN is refused too.
      if (ok && !(s->pixelsPerUnit > 0.0f)) {
        ctx.Fail("pixelsPerUnit must be above 0");
        ok = false;
      }
    } else {
      ctx.Fail("unknown sprite key \"" + it.key() + "\"");
      ok = false;
    }
    if (!ok) return false;
  }
  out = std::move(s);
  return true;
}

void SpriteRenderer::Describe(Fields<SpriteRenderer>& f) {
  f.Inherit<Renderer>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
}

void SpriteRenderer::Collect(FrameBuilder& builder) {
  if (!sprite || color.a <= 0.0f) return;
  const Material& mat = MaterialFor(0);
  const Texture* tex = sprite->texture ? sprite->texture.get() : Texture::White().get();
  const Mat4& m = GetTransform().LocalToWorld();
  const Vec2 size = sprite->Size();
  // The pivot lands on the object's origin: size (2, 1) with pivot (0.5, 0) spans x from -1 to 1
  // and y from 0 to 1.
  const Vec2 lo = -sprite->pivot * size, hi = lo + size;
  Vec4 uv = sprite->UV();
  // Flipping swaps texture coordinates, not corners, so the quad and its pivot stay put.
  if (flipX) std::swap(uv.x, uv.z);
  if (flipY) std::swap(uv.y, uv.w);
  const Vec3 center = Vec3(m * Vec4((lo + hi) * 0.5f, 0, 1));
  // Half the diagonal times the larger axis scale encloses the quad under uneven scaling.
  const float radius = glm::length(size) * 0.5f * std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])));
  if (!builder.View().SphereVisible(center, radius)) return;
  DynamicBatch& b = builder.Dynamic(mat, tex, sortingOrder, center);
  const std::uint32_t c = PackColor(color);
  // Taken before the four Adds so that it marks the quad's first vertex. QuadIndices gets nothing
  // else, so the corner order below must stay.
  const std::uint32_t base = b.Base();
  const Vec3 n = math::SafeNormalize(Vec3(m * Vec4(0, 0, -1, 0)));
  b.Add(Vec3(m * Vec4(lo.x, lo.y, 0, 1)), Vec2(uv.x, uv.y), c, n);
  b.Add(Vec3(m * Vec4(hi.x, lo.y, 0, 1)), Vec2(uv.z, uv.y), c, n);
  b.Add(Vec3(m * Vec4(lo.x, hi.y, 0, 1)), Vec2(uv.x, uv.w), c, n);
  b.Add(Vec3(m * Vec4(hi.x, hi.y, 0, 1)), Vec2(uv.z, uv.w), c, n);
  b.QuadIndices(base);
}

}  // namespace cf
