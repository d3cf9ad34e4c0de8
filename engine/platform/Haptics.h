#pragma once
// The haptics presets library: short vibration patterns the game asks for by name. The game
// chooses which preset an event gets; how a preset feels is the platform's business.
//
// Desktop has no vibration motor: each pulse is one logged line, "HAPTIC " and the preset name.
// A web build would call the browser's vibration with a pattern per preset, a phone build the
// system's feedback generators; both go behind this interface. Tests install a recording one.
#include <memory>
#include <vector>

namespace cf {

enum class HapticPreset {
  Selection = 0,
  Success = 1,
  Failure = 2,
  LightImpact = 3,
  MediumImpact = 4,
  HeavyImpact = 5,
  SoftImpact = 6,
};

const char* HapticPresetName(HapticPreset preset);

class Haptics {
 public:
  virtual ~Haptics() = default;
  // One pulse of `preset`.
  virtual void Play(HapticPreset preset) = 0;
  // The preset a device plays for presets it cannot render itself.
  virtual void SetFallbackPreset(HapticPreset preset) = 0;
  virtual HapticPreset FallbackPreset() const = 0;

  // The library in use; the desktop one until SetInstance replaces it.
  static Haptics& Instance();
  // Replaces the library (null restores the desktop one); returns the previous one.
  static std::unique_ptr<Haptics> SetInstance(std::unique_ptr<Haptics> haptics);
};

// Logs "HAPTIC <preset>" per pulse.
class DesktopHaptics final : public Haptics {
 public:
  void Play(HapticPreset preset) override;
  void SetFallbackPreset(HapticPreset preset) override { _fallback = preset; }
  HapticPreset FallbackPreset() const override { return _fallback; }

 private:
  HapticPreset _fallback = HapticPreset::LightImpact;
};

// Remembers every pulse, for tests.
class RecordingHaptics final : public Haptics {
 public:
  void Play(HapticPreset preset) override { pulses.push_back(preset); }
  void SetFallbackPreset(HapticPreset preset) override { fallback = preset; }
  HapticPreset FallbackPreset() const override { return fallback; }

  std::vector<HapticPreset> pulses;
  HapticPreset fallback = HapticPreset::LightImpact;
};

}  // namespace cf
