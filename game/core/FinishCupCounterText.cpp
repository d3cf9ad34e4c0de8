#include "game/core/FinishCupCounterText.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/TextMesh.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"

namespace cf {

SceneObject* FinishCupCounterText::Spawn(const TemplateRef& textTemplate, Transform* parent, int value) {
  const Template* t = textTemplate.Get();
  if (!t) return nullptr;
  SceneObject* copy = parent ? Instantiate(*parent->GetObject()->GetScene(), *t, parent) : Instantiate(*t);
  if (!copy) return nullptr;
  Transform& tr = copy->GetTransform();
  const Vec3 p = tr.LocalPosition() + Vec3(0.0f, 1.0f, 0.0f);
  const Vec3 k = tr.LocalScale();
  copy->SetActive(true);

  TextMesh* text = copy->GetComponentInChildren<TextMesh>(true);
  Color c = Color::White();
  if (text) {
    text->SetText(std::to_string(value));
    c = text->color;
    text->color = c.WithAlpha(0.0f);
  } else {
    Log::Error("FinishCupCounterText: template \"" + textTemplate.Path() + "\" has no TextMesh");
  }
  tr.SetLocalPosition(p);
  tr.SetLocalScale(Vec3(0.0f));

  Ref<TextMesh> textRef(text);
  auto fade = [textRef](Color to, float duration) {
    return Tweens::To([textRef] { return textRef ? textRef->color : Color::Clear(); },
                      [textRef](Color v) {
                        if (TextMesh* m = textRef.Get()) m->color = v;
                      },
                      to, duration)
        .SetEase(Ease::Linear)
        .SetLink(textRef.Get());
  };
  auto scale = [&tr](Vec3 to, float d) { return Tweens::Scale(tr, to, d).SetEase(Ease::Linear); };
  auto move = [&tr](Vec3 to, float d) { return Tweens::LocalMove(tr, to, d).SetEase(Ease::Linear); };

  Ref<SceneObject> self(copy);
  Sequence s = Tweens::NewSequence();
  s.Append(scale(k * 0.5f, 0.1f)).Join(move(p + Vec3(0.0f, 1.0f, 0.0f), 0.1f));
  if (text) s.Join(fade(c.WithAlpha(c.a - 0.5f), 0.1f));
  s.Append(scale(k, 0.5f)).Join(move(p + Vec3(0.0f, 2.5f, -1.0f), 0.5f));
  if (text) s.Join(fade(c, 0.2f));
  s.Append(scale(Vec3(0.0f), 0.3f)).Join(move(p + Vec3(0.0f, 5.0f, 0.0f), 0.3f));
  if (text) s.Join(fade(c.WithAlpha(0.0f), 0.3f));
  s.AppendCallback([self] {
    if (SceneObject* o = self.Get()) Destroy(o);
  });
  s.SetEase(Ease::OutCubic).SetDelay(StartDelay).SetLink(copy);
  return copy;
}

}  // namespace cf
