#include "game/feedback/HapticBackEnds.h"

#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Time.h"
#include "game/core/PluvioGameConfig.h"

namespace cf {
namespace {

void Pulse(HapticPreset preset) { Haptics::Instance().Play(preset); }

// The burst waits are free routines, not members: the back end may be replaced (the player flips
// the switch) while one waits.
constexpr float kBurstDelay = 0.5f;  // seconds

Routine PulseAfterBurst() {
  co_await WaitSeconds(kBurstDelay);
  Pulse(HapticPreset::LightImpact);
}

Routine PulseAfterBurstIOS() {
  co_await WaitSeconds(kBurstDelay);
  Haptics::Instance().SetFallbackPreset(HapticPreset::SoftImpact);
  Pulse(HapticPreset::MediumImpact);
}

Routine OneFrame() { co_await NextFrame(); }

Routine LogThenOneFrame() {
  Log::Info("HAPTIC MakeBallsBurst");
  co_await NextFrame();
}

}  // namespace

// ---- Android ----

HapticServiceAndroid::HapticServiceAndroid() : _cooldown(PluvioGameConfig::Current().hapticFinishCooldown) {}

void HapticServiceAndroid::MakeSoft() { Pulse(HapticPreset::SoftImpact); }
void HapticServiceAndroid::MakeLight() { Pulse(HapticPreset::LightImpact); }
void HapticServiceAndroid::MakeMedium() { Pulse(HapticPreset::MediumImpact); }
void HapticServiceAndroid::MakeHeavy() { Pulse(HapticPreset::HeavyImpact); }
void HapticServiceAndroid::MakeMultiplyBalls() { Pulse(HapticPreset::LightImpact); }
void HapticServiceAndroid::MakeRemoveBall() { Pulse(HapticPreset::LightImpact); }
void HapticServiceAndroid::MakeSuccess() { Pulse(HapticPreset::Success); }
void HapticServiceAndroid::MakeFailure() { Pulse(HapticPreset::Failure); }
void HapticServiceAndroid::MakeDisableDraw() { Pulse(HapticPreset::LightImpact); }
void HapticServiceAndroid::MakeSelection() { Pulse(HapticPreset::Selection); }

void HapticServiceAndroid::MakeBallsInCup() {
  const double now = Time::Current()->unscaledTime;
  if (static_cast<double>(_cooldown) >= now - _lastCallTime) return;
  _lastCallTime = now;
  Pulse(HapticPreset::LightImpact);
}

Routine HapticServiceAndroid::MakeBallsBurstWait() { return PulseAfterBurst(); }

// ---- Empty ----

Routine HapticServiceEmpty::MakeBallsBurstWait() { return OneFrame(); }

// ---- iOS ----

void HapticServiceIOS::MakeSoft() { Pulse(HapticPreset::SoftImpact); }
void HapticServiceIOS::SetFinishCup() { Pulse(HapticPreset::Failure); }
void HapticServiceIOS::MakeBallAfterFinishCup() { Pulse(HapticPreset::MediumImpact); }
void HapticServiceIOS::MakeShootBall() { Pulse(HapticPreset::SoftImpact); }
void HapticServiceIOS::MakeLight() { Pulse(HapticPreset::LightImpact); }
void HapticServiceIOS::MakeMedium() { Pulse(HapticPreset::MediumImpact); }
void HapticServiceIOS::MakeHeavy() { Pulse(HapticPreset::HeavyImpact); }
void HapticServiceIOS::MakeMultiplyBalls() { Pulse(HapticPreset::SoftImpact); }
void HapticServiceIOS::MakeRemoveBall() { Pulse(HapticPreset::HeavyImpact); }
void HapticServiceIOS::MakeSuccess() { Pulse(HapticPreset::Success); }
void HapticServiceIOS::MakeFailScreen() { Pulse(HapticPreset::Success); }
void HapticServiceIOS::MakeBallsInCup() { Pulse(HapticPreset::MediumImpact); }
void HapticServiceIOS::MakeFailure() { Pulse(HapticPreset::Failure); }
void HapticServiceIOS::MakeDisableDraw() { Pulse(HapticPreset::Failure); }
void HapticServiceIOS::MakeSelection() { Pulse(HapticPreset::Selection); }
void HapticServiceIOS::MakeTeleport() { Pulse(HapticPreset::Selection); }
void HapticServiceIOS::MakeFan() { Pulse(HapticPreset::SoftImpact); }
void HapticServiceIOS::PlayBallsInTube() { Pulse(HapticPreset::SoftImpact); }
Routine HapticServiceIOS::MakeBallsBurstWait() { return PulseAfterBurstIOS(); }

// ---- Debug ----

void HapticServiceDebug::MakeSoft() { Log::Info("HAPTIC MakeLSoft"); }
void HapticServiceDebug::SetFinishCup() { Log::Info("HAPTIC SetFinishCup"); }
void HapticServiceDebug::MakeBallAfterFinishCup() { Log::Info("HAPTIC MakeBallAfterFinishCup"); }
void HapticServiceDebug::MakeShootBall() { Log::Info("HAPTIC MakeShootBall"); }
void HapticServiceDebug::MakeLight() { Log::Info("HAPTIC MakeLight"); }
void HapticServiceDebug::MakeMedium() { Log::Info("HAPTIC MakeMedium"); }
void HapticServiceDebug::MakeHeavy() { Log::Info("HAPTIC MakeHeavy"); }
void HapticServiceDebug::MakeMultiplyBalls() { Log::Info("HAPTIC MakeMultiplyBalls"); }
void HapticServiceDebug::MakeRemoveBall() { Log::Info("HAPTIC MakeRemoveBall"); }
void HapticServiceDebug::MakeSuccess() { Log::Info("HAPTIC MakeSuccess"); }
void HapticServiceDebug::MakeFailScreen() { Log::Info("HAPTIC MakeFailScreen"); }
void HapticServiceDebug::MakeBallsInCup() { Log::Info("HAPTIC MakeBallsInCup"); }
void HapticServiceDebug::MakeFailure() { Log::Info("HAPTIC MakeFailure"); }
void HapticServiceDebug::MakeDisableDraw() { Log::Info("HAPTIC MakeDisableDraw"); }
void HapticServiceDebug::MakeSelection() { Log::Info("HAPTIC MakeSelection"); }
void HapticServiceDebug::MakeTeleport() { Log::Info("HAPTIC MakeTeleport"); }
void HapticServiceDebug::MakeFan() { Log::Info("HAPTIC MakeFan"); }
void HapticServiceDebug::PlayBallsInTube() { Log::Info("HAPTIC PlayBallsInTube"); }
Routine HapticServiceDebug::MakeBallsBurstWait() { return LogThenOneFrame(); }

}  // namespace cf
