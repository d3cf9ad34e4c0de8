/*
 * Turns a press and its release into one click event, and plays the button's sound when asked.
 */
#include "game/mechanics/TapButton.h"

#include "engine/audio/AudioSource.h"
#include "engine/templates/Fields.h"
#include "game/feedback/SoundsManager.h"

namespace cf {

void TapButton::Describe(Fields<TapButton>& f) {
  f.Field("interactable", &TapButton::interactable).Field("audioSource", &TapButton::_audioSource);
}

void TapButton::Awake() {
  if (!_audioSource) _audioSource = GetComponent<AudioSource>();
}

void TapButton::PlaySound() {
  if (!SoundsManager::IsSound()) return;
  if (AudioSource* source = _audioSource.Get()) source->Play();
}

void TapButton::OnTap(const PointerEventData&) {
  if (!_isDown) return;
  // Disarmed before the event, so handlers already see `IsDown()` false and another release needs
  // a new press.
  _isDown = false;
  OnButtonClickEvent.Raise();
}

}  // namespace cf
