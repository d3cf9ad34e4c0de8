/*
 * Answers each haptic request from one table: the Android, iOS and debug back ends find the
 * request's row through AnswerTo and read their own column, then pulse or log. The public request
 * methods of the base class all lead to Handle, so a back end's behaviour lives there and in its
 * burst wait. The Android back end also keeps a cooldown for balls in the cup.
 */
#include "game/feedback/HapticBackEnds.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Time.h"
#include "game/core/PluvioGameConfig.h"

namespace cf {
namespace {

void Pulse(HapticPreset preset) {
  Haptics::Instance().Play(preset);
}

// The burst waits are free routines, not members: the back end may be replaced (the player flips
// the switch) while one waits.
constexpr float kBurstDelay = 0.5f;  // seconds

Routine PulseAfterBurst() {
  co_await WaitSeconds(kBurstDelay);
  Pulse(HapticPreset::LightImpact);
}

Routine PulseAfterBurstIOS() {
  co_await WaitSeconds(kBurstDelay);
  // Set before the pulse so that the fallback is already in place when Play runs.
  Haptics::Instance().SetFallbackPreset(HapticPreset::SoftImpact);
  Pulse(HapticPreset::MediumImpact);
}

// Gives the caller a routine to wait on even though no pulse follows.
Routine OneFrame() {
  co_await NextFrame();
}

Routine LogThenOneFrame() {
  Log::Info("HAPTIC MakeBallsBurst");
  co_await NextFrame();
}

// What each back end does with each request, in HapticRequest order: the Android preset (none:
// no pulse), the iOS preset, and the name the debug back end logs.
struct RequestAnswer {
  std::optional<HapticPreset> android;
  HapticPreset ios;
  const char* debugName;
};
using P = HapticPreset;
// Rows are found by the enum's number, so adding or moving a HapticRequest means the same change
// here. BallsInCup is 11 and reads the twelfth row: LightImpact on Android, MediumImpact on iOS. A
// row left out still compiles and leaves a null debugName at the end.
constexpr RequestAnswer kAnswers[kHapticRequestCount] = {
    {P::SoftImpact, P::SoftImpact, "MakeLSoft"},
    {std::nullopt, P::Failure, "SetFinishCup"},
    {std::nullopt, P::MediumImpact, "MakeBallAfterFinishCup"},
    {std::nullopt, P::SoftImpact, "MakeShootBall"},
    {P::LightImpact, P::LightImpact, "MakeLight"},
    {P::MediumImpact, P::MediumImpact, "MakeMedium"},
    {P::HeavyImpact, P::HeavyImpact, "MakeHeavy"},
    {P::LightImpact, P::SoftImpact, "MakeMultiplyBalls"},
    {P::LightImpact, P::HeavyImpact, "MakeRemoveBall"},
    {P::Success, P::Success, "MakeSuccess"},
    {std::nullopt, P::Success, "MakeFailScreen"},
    {P::LightImpact, P::MediumImpact, "MakeBallsInCup"},
    {P::Failure, P::Failure, "MakeFailure"},
    {P::LightImpact, P::Failure, "MakeDisableDraw"},
    {P::Selection, P::Selection, "MakeSelection"},
    {std::nullopt, P::Selection, "MakeTeleport"},
    {std::nullopt, P::SoftImpact, "MakeFan"},
    {std::nullopt, P::SoftImpact, "PlayBallsInTube"},
};
const RequestAnswer& AnswerTo(HapticRequest request) {
  return kAnswers[static_cast<int>(request)];
}

}  // namespace

// ---- Android ----

HapticServiceAndroid::HapticServiceAndroid() : _cooldown(PluvioGameConfig::Current().hapticFinishCooldown) {}

void HapticServiceAndroid::Handle(HapticRequest request) {
  const std::optional<HapticPreset>& preset = AnswerTo(request).android;
  // A request without an Android preset ends here.
  if (!preset) return;
  if (request == HapticRequest::BallsInCup) {
    const double now = Time::Current()->unscaledTime;
    // The gap must be longer than the cooldown, and a refused request does not restart it. With
    // 0.1 s and a pulse at 5.0, a request at 5.05 is dropped and one at 5.2 pulses. Unscaled time
    // keeps the gap the same when game time is slowed.
    if (static_cast<double>(_cooldown) >= now - _lastCallTime) return;
    _lastCallTime = now;
  }
  Pulse(*preset);
}

Routine HapticServiceAndroid::MakeBallsBurstWait() {
  return PulseAfterBurst();
}

// ---- Empty ----

Routine HapticServiceEmpty::MakeBallsBurstWait() {
  return OneFrame();
}

// ---- iOS ----

void HapticServiceIOS::Handle(HapticRequest request) {
  Pulse(AnswerTo(request).ios);
}
Routine HapticServiceIOS::MakeBallsBurstWait() {
  return PulseAfterBurstIOS();
}

// ---- Debug ----

void HapticServiceDebug::Handle(HapticRequest request) {
  // Logs the requests that Android leaves silent too, and applies no cooldown.
  Log::Info(std::string("HAPTIC ") + AnswerTo(request).debugName);
}
Routine HapticServiceDebug::MakeBallsBurstWait() {
  return LogThenOneFrame();
}

}  // namespace cf
