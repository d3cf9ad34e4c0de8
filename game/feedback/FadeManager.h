#pragma once
// The full-screen panel that covers level reloads: it fades out (uncovers) when a level starts and
// fades in (covers) before a reload. Without a panel the reload runs at once.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class Image;

class FadeManager : public Component {
 public:
  static void Describe(Fields<FadeManager>& f);

  // Uncovers the screen over `duration` seconds; touches pass through the panel at once.
  void FadeOut(float duration);
  // Catches touches at once, then after `delay` s covers the screen over `duration` s and runs
  // `action`.
  void FadeIn(std::function<void()> action, float delay, float duration);
  bool IsFading() const { return _fade.IsActive(); }

  Ref<Image> fadePanel;

 private:
  Tween AlphaTo(float alpha, float duration);
  Tween _fade;
};

}  // namespace cf
