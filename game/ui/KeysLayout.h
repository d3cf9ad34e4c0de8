#pragma once
// The heads-up key counter: a row of key icons, filled for the keys held, faded in while a
// collected key flies to it and out again after it lands. A newly filled icon gets a small punch.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "game/meta/LevelChestKey.h"

namespace cf {

template <class T>
class Fields;
class CanvasGroup;
class SceneObject;

class KeyController : public Component {
 public:
  Ref<SceneObject> unfilled, filled;

  static void Describe(Fields<KeyController>& f);
  bool IsFilled() const;
  // Shows exactly one of the two images.
  void SetFilled(bool on);
};

class KeysLayoutController : public Component, public IChestKeysHud {
 public:
  static constexpr float ShowSeconds = 0.25f;
  static constexpr float HideSeconds = 1.0f;

  std::vector<Ref<KeyController>> keys;  // in order
  Ref<CanvasGroup> canvasGroup;

  static void Describe(Fields<KeysLayoutController>& f);
  // At scene start: the keys held, at once, and the row registered as the counter keys fly to.
  void Init();
  void OnDestroy() override;

  void Show() override;
  void Hide(float delay) override;
  void SetFilledCount(bool instant);
  void SetFilledCount(int count, bool instant) override;
  Vec2 GetKeyTargetScreenPoint(int keyOrdinal) const override;
  // The icon of key number `keyOrdinal` (1-based; past the last icon, the last), or null.
  KeyController* GetKeyTarget(int keyOrdinal) const;

 private:
  Tween _fade;
};

}  // namespace cf
