/*
 * Fades one panel's alpha up or down, with FadeOut and FadeIn both building their tween in
 * AlphaTo. Each kills the running fade before storing its own in _fade, so two fades do not pull
 * the alpha in opposite directions.
 */
#include "game/feedback/FadeManager.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"

namespace cf {

void FadeManager::Describe(Fields<FadeManager>& f) {
  f.Field("fadePanel", &FadeManager::fadePanel);
}

Tween FadeManager::AlphaTo(float alpha, float duration) {
  // The callbacks hold this Ref and test it on each call, so they do not depend on the manager or
  // a raw panel pointer.
  Ref<Image> panel = fadePanel;
  return Tweens::To([panel] { return panel ? panel->color.a : 0.0f; },
                    [panel](float a) {
                      if (Image* p = panel.Get()) p->SetAlpha(a);
                    },
                    alpha, duration)
      .SetEase(Ease::Linear)
      .SetLink(panel.Get());
}

void FadeManager::FadeOut(float duration) {
  Image* panel = fadePanel.Get();
  if (!panel) return;
  _fade.Kill();
  panel->raycastTarget = false;
  _fade = AlphaTo(0.0f, duration);
}

void FadeManager::FadeIn(std::function<void()> action, float delay, float duration) {
  Image* panel = fadePanel.Get();
  if (!panel) {
    if (action) action();
    return;
  }
  _fade.Kill();
  panel->raycastTarget = true;
  panel->GetObject()->SetActive(true);
  _fade = AlphaTo(1.0f, duration).SetDelay(delay).OnComplete([action] {
    if (action) action();
  });
}

}  // namespace cf
