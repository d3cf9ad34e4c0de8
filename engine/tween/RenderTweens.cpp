#include "engine/tween/RenderTweens.h"

#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"

namespace cf {

Tween RenderTweens::MaterialColor(Renderer& r, const std::string& property, const Color& end,
                                  float duration) {
  const int id = Shader::PropertyToID(property);
  Renderer* p = &r;
  return Tweens::To(
             [p, id] {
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

Tween RenderTweens::SpriteColor(SpriteRenderer& r, const Color& end, float duration) {
  SpriteRenderer* p = &r;
  return Tweens::To([p] { return p->color; }, [p](Color c) { p->color = c; }, end, duration).SetLink(&r);
}

}  // namespace cf
