/*
 * Drives a row of key icons and offers it to the rest of the game as the current IChestKeysHud.
 * Init fills the icons from the keys held, makes the row transparent and registers it; OnDestroy
 * takes the registration back. Show and Hide share one fade tween, so the latest call wins.
 */
#include "game/ui/KeysLayout.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/meta/ChestRoom.h"

namespace cf {

void KeyController::Describe(Fields<KeyController>& f) {
  f.Field("unfilled", &KeyController::unfilled).Field("filled", &KeyController::filled);
}

bool KeyController::IsFilled() const {
  // The state is read from the image itself and not stored, so an icon with no filled image counts
  // as unfilled.
  const SceneObject* o = filled.Get();
  return o && o->ActiveSelf();
}

void KeyController::SetFilled(bool on) {
  if (SceneObject* o = filled.Get()) o->SetActive(on);
  if (SceneObject* o = unfilled.Get()) o->SetActive(!on);
}

void KeysLayoutController::Describe(Fields<KeysLayoutController>& f) {
  f.Field("keys", &KeysLayoutController::keys).Field("canvasGroup", &KeysLayoutController::canvasGroup);
}

void KeysLayoutController::Init() {
  SetFilledCount(true);
  if (CanvasGroup* g = canvasGroup.Get()) g->alpha = 0.0f;
  IChestKeysHud::SetCurrent(this);
}

void KeysLayoutController::OnDestroy() {
  // Clears the registration only if it is still this row's, so a row registered later is kept.
  if (IChestKeysHud::Current() == this) IChestKeysHud::SetCurrent(nullptr);
}

void KeysLayoutController::Show() {
  // Also cancels a Hide that is still waiting out its delay, which would otherwise fade the row
  // out after this call.
  _fade.Kill();
  if (CanvasGroup* g = canvasGroup.Get()) _fade = UiTweens::Fade(*g, 1.0f, ShowSeconds);
}

void KeysLayoutController::Hide(float delay) {
  _fade.Kill();
  if (CanvasGroup* g = canvasGroup.Get())
    _fade = UiTweens::Fade(*g, 0.0f, HideSeconds).SetDelay(std::max(0.0f, delay));
}

void KeysLayoutController::SetFilledCount(bool instant) {
  SetFilledCount(ChestRoomUtil::GetKeysHeld(), instant);
}

void KeysLayoutController::SetFilledCount(int count, bool instant) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    KeyController* key = keys[i].Get();
    if (!key) continue;
    // Compared as int, because a negative count would turn into a huge unsigned number and fill
    // every icon. With count 2, icons 0 and 1 are filled and the rest emptied.
    const bool fill = static_cast<int>(i) < count;
    // Must be read before SetFilled, which changes what IsFilled returns.
    const bool becomes = fill && !key->IsFilled();
    key->SetFilled(fill);
    if (!becomes || instant) continue;
    Transform& t = key->GetTransform();
    Sequence punch = Tweens::NewSequence();
    punch.Append(Tweens::Scale(t, Vec3(0.9f, 0.9f, 1.0f), 0.05f).SetEase(Ease::OutSine))
        .Append(Tweens::Scale(t, Vec3(1.0f), 0.2f).SetEase(Ease::InOutSine));
  }
}

KeyController* KeysLayoutController::GetKeyTarget(int keyOrdinal) const {
  // An empty row would make last -1, and std::clamp is undefined when its upper bound is below its
  // lower one.
  if (keys.empty()) return nullptr;
  const int last = static_cast<int>(keys.size()) - 1;
  // With three icons, ordinal 1 gives index 0, ordinal 5 is clamped to index 2 and ordinal 0 to
  // index 0.
  return keys[static_cast<std::size_t>(std::clamp(keyOrdinal - 1, 0, last))].Get();
}

Vec2 KeysLayoutController::GetKeyTargetScreenPoint(int keyOrdinal) const {
  const KeyController* key = GetKeyTarget(keyOrdinal);
  const RectTransform* rect = key ? key->GetObject()->GetComponent<RectTransform>() : nullptr;
  // Falls back to the row's own position, then to zero, when the icon or its rect is missing.
  if (rect) return rect->ScreenPosition();
  const RectTransform* own = GetObject()->GetComponent<RectTransform>();
  return own ? own->ScreenPosition() : Vec2(0.0f);
}

}  // namespace cf
