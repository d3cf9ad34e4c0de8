#pragma once
// The player's own switches: sound and haptics.
#include "engine/events/Event.h"
#include "game/core/Prefs.h"

namespace cf {

class SettingsData {
 public:
  static constexpr const char* KeyHapticOn = "SettingsHapticOn";
  static constexpr const char* KeySoundOn = "SettingsSoundOn";

  SettingsData();

  bool IsHapticOn() const { return _hapticOn.GetValue(); }
  bool IsSoundOn() const { return _soundOn.GetValue(); }
  // Stores the flipped switch, then raises OnHapticSettingChanged with the stored value.
  void ToggleHaptic();
  // Stores the flipped switch. No event: sounds read IsSoundOn() whenever they play.
  void ToggleSound();

  Event<bool> OnHapticSettingChanged;

 private:
  PrefsBoolValue _hapticOn;
  PrefsBoolValue _soundOn;
};

}  // namespace cf
