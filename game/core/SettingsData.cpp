/*
 * Loads the player's haptic and sound switches from the store, with haptics off and sound on by
 * default, and flips them on request.
 */
#include "game/core/SettingsData.h"

#include "engine/core/Log.h"

namespace cf {

SettingsData::SettingsData() : _hapticOn(KeyHapticOn, false), _soundOn(KeySoundOn, true) {}

void SettingsData::ToggleHaptic() {
  _hapticOn.SetValue(!_hapticOn.GetValue());
  OnHapticSettingChanged.Raise(_hapticOn.GetValue());
}

void SettingsData::ToggleSound() {
  const bool next = !_soundOn.GetValue();
  Log::Info(std::string("Change on ") + (next ? "True" : "False"));
  _soundOn.SetValue(next);
}

}  // namespace cf
