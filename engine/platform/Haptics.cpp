/*
 * Keeps one haptics back end in a single owning slot: Instance() hands out what the slot holds,
 * SetInstance() swaps it, and the desktop back end turns a preset into a log line through its
 * name.
 */
#include "engine/platform/Haptics.h"

#include <string>

#include "engine/core/Log.h"

namespace cf {
namespace {
std::unique_ptr<Haptics>& Slot() {
  static std::unique_ptr<Haptics> haptics = std::make_unique<DesktopHaptics>();
  return haptics;
}
}  // namespace

const char* HapticPresetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection:
      return "Selection";
    case HapticPreset::Success:
      return "Success";
    case HapticPreset::Failure:
      return "Failure";
    case HapticPreset::LightImpact:
      return "LightImpact";
    case HapticPreset::MediumImpact:
      return "MediumImpact";
    case HapticPreset::HeavyImpact:
      return "HeavyImpact";
    case HapticPreset::SoftImpact:
      return "SoftImpact";
  }
  // Reached only by a value outside the enum, such as 7 cast to it.
  return "Unknown";
}

Haptics& Haptics::Instance() {
  return *Slot();
}

std::unique_ptr<Haptics> Haptics::SetInstance(std::unique_ptr<Haptics> haptics) {
  // Moved out first, because assigning to the slot would destroy the old object before it could be
  // returned.
  std::unique_ptr<Haptics> previous = std::move(Slot());
  Slot() = haptics ? std::move(haptics) : std::make_unique<DesktopHaptics>();
  return previous;
}

void DesktopHaptics::Play(HapticPreset preset) {
  Log::Info(std::string("HAPTIC ") + HapticPresetName(preset));
}

}  // namespace cf
