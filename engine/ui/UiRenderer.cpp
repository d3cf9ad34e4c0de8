/*
 * Turns laid-out canvases into quads and triangles for a 2D draw list. When the pipeline raises
 * BuildOverlay, Draw refreshes the layouts and then walks the canvases; the refresh comes first
 * because the drawing code reads cached rectangles and matrices. DrawCanvas works out tint, alpha
 * and clipping for each item and hands it to DrawImage or DrawText. Both compute in the
 * rectangle's local units, with y pointing up, and apply the canvas matrix and scale factor last.
 * Radial fills and texts share the member buffers, which are cleared before each use, so one
 * renderer must not draw from two threads at once.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/FramePlan.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace cf {

namespace {

// Copies the numbers unscaled, so the rectangle must already be in the units of the draw list.
ScreenRect ToScreen(const UiRect& r) {
  return ScreenRect{r.x, r.y, r.width, r.height};
}

bool IsBlank(std::uint32_t cp) {
  return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == '\n' || cp == '\r';
}

// Fits a sprite's aspect inside a rectangle, centred.
UiRect FitAspect(const UiRect& r, float aspect) {
  if (aspect <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
  UiRect o = r;
  // The rectangle is wider than the sprite, so the height stays and the width shrinks: 200 x 100
  // with aspect 1 becomes 100 x 100, moved right by 50.
  if (r.width / r.height > aspect) {
    o.width = r.height * aspect;
    o.x = r.x + (r.width - o.width) * 0.5f;
  } else {
    o.height = r.width / aspect;
    o.y = r.y + (r.height - o.height) * 0.5f;
  }
  return o;
}

}  // namespace

UiRenderer::UiRenderer(Scene& scene) : _scene(scene) {
  // Without a current pipeline nothing is subscribed and Draw has to be called directly. The
  // callback captures `this`, so the subscription is kept in a member and must not outlive the
  // renderer.
  if (RenderPipeline* p = RenderPipeline::Current())
    _overlay = p->BuildOverlay.Subscribe([this](DrawList2D& list) { Draw(list); });
}

UiRenderer::~UiRenderer() = default;

void UiRenderer::Draw(DrawList2D& list) {
  EventSystem& es = EventSystem::Of(_scene);
  es.UpdateLayouts(true);
  const std::vector<Canvas*>& top = es.TopmostFirst();
  // Walks the topmost-first list backwards, so the topmost canvas is added last and covers the
  // others.
  for (std::size_t i = top.size(); i-- > 0;) DrawCanvas(*top[i], list);
}

void UiRenderer::DrawCanvas(const Canvas& canvas, DrawList2D& list) {
  const float scale = canvas.ScaleFactor();
  for (const Canvas::Item& it : canvas.Items()) {
    const Graphic* g = it.graphic;
    // DrawImage and DrawText dereference Rect() unchecked, so graphics without a RectTransform are
    // left out here.
    if (!g->GetComponent<RectTransform>()) continue;
    Color tint = Color::White();
    // Only a control on the graphic's own object counts, and only if this graphic is its target;
    // otherwise the tint stays white and changes nothing.
    if (auto* sel = g->GetComponent<Selectable>(); sel && sel->TargetGraphic() == g)
      tint = sel->CurrentTint();
    Color color = g->color * tint;
    color.a *= it.alpha;
    if (it.clipped) list.PushClipRect(ToScreen(it.clip));
    if (auto* image = dynamic_cast<const Image*>(g)) {
      if (color.a > 0.0f) DrawImage(*image, it, color, scale, list);
    } else if (auto* text = dynamic_cast<const Text*>(g)) {
      // Texts get tint and alpha separately because each run brings its own colour.
      DrawText(*text, tint, it.alpha, scale, list);
    }
    // Every push needs this pop, or the clip would carry over to the items that follow.
    if (it.clipped) list.PopClipRect();
  }
}

void UiRenderer::DrawImage(const Image& image, const Canvas::Item&, const Color& color, float scale,
                           DrawList2D& list) {
  const RectTransform& rt = *image.Rect();
  const Mat3& m = rt.CachedToCanvas();
  UiRect r = rt.CachedRect();
  const Sprite* sprite = image.sprite.get();
  const Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  const Vec4 uv = sprite && sprite->texture ? sprite->UV() : Vec4(0, 0, 1, 1);
  if (image.preserveAspect && sprite && sprite->texture) {
    const Vec4 px = sprite->PixelRect();
    if (px.w > 0.0f) r = FitAspect(r, px.z / px.w);
  }
  auto toPx = [&](Vec2 local) { return ui::Apply(m, local) * scale; };
  // Texture coordinates follow the position inside the rectangle.
  auto uvAt = [&](Vec2 local) {
    // Measured against the whole rectangle, so a partial fill crops the sprite instead of
    // squeezing it: the right edge of a 0.25 horizontal fill samples a quarter of the way across.
    // The lower bound avoids dividing by zero.
    const Vec2 f((local.x - r.x) / std::max(r.width, 1e-6f), (local.y - r.y) / std::max(r.height, 1e-6f));
    return Vec2(uv.x + (uv.z - uv.x) * f.x, uv.y + (uv.w - uv.y) * f.y);
  };
  auto quad = [&](const UiRect& q) {
    const Vec2 lc[4] = {q.Min(), {q.x + q.width, q.y}, {q.x, q.y + q.height}, q.Max()};
    Vec2 corners[4], uvs[4];
    for (int i = 0; i < 4; ++i) {
      corners[i] = toPx(lc[i]);
      uvs[i] = uvAt(lc[i]);
    }
    list.AddQuad(corners, uvs, color, tex);
  };
  const float fill = math::Clamp01(image.fillAmount);
  // A full image is one quad whatever its fill method, which also spares the radial fan.
  if (image.type == Image::Type::Simple || fill >= 1.0f) {
    quad(r);
    return;
  }
  if (fill <= 0.0f) return;
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal: {
      UiRect q = r;
      q.width = r.width * fill;
      // Origin 1 anchors the fill at the right edge; other values leave it at the left.
      if (image.fillOrigin == 1) q.x = r.x + r.width - q.width;
      quad(q);
      return;
    }
    case Image::FillMethod::Vertical: {
      UiRect q = r;
      q.height = r.height * fill;
      if (image.fillOrigin == 1) q.y = r.y + r.height - q.height;
      quad(q);
      return;
    }
    case Image::FillMethod::Radial360:
      break;
  }
  // A fan from the centre: the start edge, every corner inside the sweep, the end edge.
  const float startAngles[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
  const float a0 = startAngles[math::Clamp(image.fillOrigin, 0, 3)];
  const float sweep = 360.0f * fill;
  const float dir = image.fillClockwise ? -1.0f : 1.0f;
  _angles.clear();
  _angles.push_back(0.0f);
  for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
    // Turns each corner into its distance from the start edge along the fill direction, from 0 up
    // to 360. For origin 0, clockwise, with fill 0.25, a0 is -90 and the sweep 90; the corner at
    // 225 gives -315, so 45, and is kept, while the other three lie outside the sweep. The fan
    // then has offsets 0, 45 and 90.
    float off = std::fmod(dir * (corner - a0), 360.0f);
    if (off < 0.0f) off += 360.0f;
    if (off > 0.0f && off < sweep) _angles.push_back(off);
  }
  _angles.push_back(sweep);
  std::sort(_angles.begin(), _angles.end());
  const Vec2 c = r.Center(), half = r.Size() * 0.5f;
  const std::uint32_t packed = PackColor(color);
  _vertices.clear();
  _indices.clear();
  _vertices.push_back(RenderVertex{Vec3(toPx(c), 0.0f), Vec3(0, 0, -1), uvAt(c), packed});
  for (float off : _angles) {
    const float a = (a0 + dir * off) * kDeg2Rad;
    Vec2 d(std::cos(a), std::sin(a));
    // Dividing by the larger component puts the diagonals exactly on the corners of the rectangle,
    // whatever its proportions, once `half` stretches the result.
    d /= std::max(std::fabs(d.x), std::fabs(d.y));  // onto the unit square's edge
    const Vec2 p = c + d * half;
    _vertices.push_back(RenderVertex{Vec3(toPx(p), 0.0f), Vec3(0, 0, -1), uvAt(p), packed});
  }
  // Vertex 0 is the centre; each triangle joins it to two neighbouring rim points.
  for (std::uint32_t i = 1; i + 1 < _vertices.size(); ++i) _indices.insert(_indices.end(), {0u, i, i + 1});
  list.AddTriangles(_vertices.data(), _vertices.size(), _indices.data(), _indices.size(), tex);
}

void UiRenderer::DrawText(const Text& text, const Color& tint, float alpha, float scale, DrawList2D& list) {
  Font* font = text.font ? text.font.get() : nullptr;
  static FontPtr fallback;
  if (!font) {
    if (!fallback) fallback = Font::Default();
    font = fallback.get();
  }
  if (!font || text.text.empty()) return;
  const RectTransform& rt = *text.Rect();
  const Mat3& m = rt.CachedToCanvas();
  const UiRect r = rt.CachedRect();
  const std::vector<Text::Run>& runs = text.StyledRuns();
  _plain.clear();
  // The runs are joined so that the layout sees one text and lines can wrap across changes of
  // style.
  for (const Text::Run& run : runs) _plain += run.text;

  const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  TextLayoutSettings s;
  s.size = text.fontSize;
  s.alignment = column == 0   ? TextAlignment::Left
                : column == 1 ? TextAlignment::Center
                              : TextAlignment::Right;
  s.lineSpacing = text.lineSpacing;
  // Zero is what unwrapped text passes, so a wrapped text in a collapsed rectangle gets a tiny
  // width instead.
  s.maxWidth = text.wrap ? std::max(r.width, 1e-3f) : 0.0f;
  LayoutText(*font, _plain, s, _layout);
  const float boxW = text.wrap ? r.width : _layout.size.x;
  // Wrapped text fills the box, so the offset is 0 and the layout does the aligning. Unwrapped
  // text is shifted as a block: 80 wide in a width of 200 moves by 0, 60 or 120 for columns 0, 1
  // and 2.
  const float x0 = r.x + (r.width - boxW) * 0.5f * static_cast<float>(column);
  // The top edge of the text block: with a height of 100, a text 40 high and row 1, it lies 30
  // below the top of the rectangle.
  const float y0 = r.y + r.height - (r.height - _layout.size.y) * 0.5f * static_cast<float>(row);
  const float bold = text.fontSize * 0.025f;

  _vertices.clear();
  _indices.clear();
  std::size_t q = 0;
  auto emit = [&](const GlyphQuad& g, float dx, std::uint32_t c) {
    const std::uint32_t base = static_cast<std::uint32_t>(_vertices.size());
    const Vec2 lo(x0 + g.min.x + dx, y0 + g.min.y), hi(x0 + g.max.x + dx, y0 + g.max.y);
    const Vec2 pts[4] = {lo, {hi.x, lo.y}, {lo.x, hi.y}, hi};
    const Vec2 uvs[4] = {g.uvMin, {g.uvMax.x, g.uvMin.y}, {g.uvMin.x, g.uvMax.y}, g.uvMax};
    for (int k = 0; k < 4; ++k)
      _vertices.push_back(RenderVertex{Vec3(ui::Apply(m, pts[k]) * scale, 0.0f), Vec3(0, 0, -1), uvs[k], c});
    _indices.insert(_indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
  };
  for (const Text::Run& run : runs) {
    Color c = run.color * tint;
    c.a *= alpha;
    const std::uint32_t packed = PackColor(c);
    std::size_t i = 0;
    while (i < run.text.size() && q < _layout.quads.size()) {
      const std::uint32_t cp = NextCodepoint(run.text, i);
      // Characters that are blank or have no atlas area are taken to have no quad, so q must not
      // advance for them. This test has to agree with what LayoutText emits, or later glyphs would
      // take the wrong colours.
      if (IsBlank(cp) || font->GetGlyph(cp).atlasW <= 0) continue;
      if (c.a > 0.0f) {
        emit(_layout.quads[q], 0.0f, packed);
        // Bold is a second copy shifted right by 2.5% of the font size, 1 unit at size 40.
        if (run.bold) emit(_layout.quads[q], bold, packed);
      }
      // Advances for fully transparent runs too, which keeps the runs after them matched to their
      // quads.
      ++q;
    }
  }
  static const MaterialPtr& material = MaterialLibrary::Default("Text");
  list.AddTriangles(_vertices.data(), _vertices.size(), _indices.data(), _indices.size(), font->Atlas().get(),
                    material.get());
}

}  // namespace cf
