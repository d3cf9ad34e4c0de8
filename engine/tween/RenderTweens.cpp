/*
 * Builds tweens for the visible state of renderers in two ways. Material properties and blend
 * shapes go through functions that capture the renderer, while sprite and text colours use shared
 * property accessors that are handed their target. Each tween is also linked to its renderer.
 */
#include "engine/tween/RenderTweens.h"

#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"

namespace cf {

Tween RenderTweens::MaterialColor(Renderer& r, const std::string& property, const Color& end,
                                  float duration) {
  const int id = Shader::PropertyToID(property);
  // The lambdas hold a raw pointer, so the SetLink below is needed: it ends the tween when the
  // renderer is destroyed.
  Renderer* p = &r;
  return Tweens::To(
             [p, id] {
               // The material is fetched on each call rather than captured. Without one, reading
               // yields white and writing does nothing.
               Material* m = p->GetMaterial();
               return m ? m->GetColor(id) : Color::White();
             },
             [p, id](Color c) {
               if (Material* m = p->GetMaterial()) m->SetColor(id, c);
             },
             end, duration)
      .SetLink(&r);
}

Tween RenderTweens::MaterialFloat(Renderer& r, const std::string& property, float end, float duration) {
  const int id = Shader::PropertyToID(property);
  Renderer* p = &r;
  return Tweens::To(
             [p, id] {
               Material* m = p->GetMaterial();
               return m ? m->GetFloat(id) : 0.0f;
             },
             [p, id](float v) {
               if (Material* m = p->GetMaterial()) m->SetFloat(id, v);
             },
             end, duration)
      .SetLink(&r);
}

Tween RenderTweens::BlendShape(SkinnedMeshRenderer& r, int index, float end, float duration) {
  SkinnedMeshRenderer* p = &r;
  return Tweens::To([p, index] { return p->GetBlendShapeWeight(index); },
                    [p, index](float v) { p->SetBlendShapeWeight(index, v); }, end, duration)
      .SetLink(&r);
}

namespace {
// R needs a `color` member, and the casts are valid only if the tween's target really is an R. The
// lambdas capture nothing, which lets them convert to plain function pointers.
template <class R>
TweenProperty ColorProperty() {
  TweenProperty p;
  p.size = 4;
  p.get = [](Object& o) { return static_cast<R&>(o).color.ToVec4(); };
  p.set = [](Object& o, const Vec4& v) { static_cast<R&>(o).color = Color(v.x, v.y, v.z, v.w); };
  return p;
}
}  // namespace

Tween RenderTweens::SpriteColor(SpriteRenderer& r, const Color& end, float duration) {
  // Built on the first call and reused by later ones.
  static const TweenProperty property = ColorProperty<SpriteRenderer>();
  return Tweens::ToProperty(r, property, end.ToVec4(), duration).SetLink(&r);
}

Tween RenderTweens::TextColor(TextMesh& t, const Color& end, float duration) {
  static const TweenProperty property = ColorProperty<TextMesh>();
  return Tweens::ToProperty(t, property, end.ToVec4(), duration).SetLink(&t);
}

}  // namespace cf
