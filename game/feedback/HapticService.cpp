/*
 * Passes the game's haptic requests to the current back end, with one cooldown shared by all kinds
 * of request except the burst. Initialize reads the cooldown, picks the back end from the player's
 * switch and subscribes so that a flip picks again. The request methods go through Pass, which
 * drops a request that comes too soon or finds no back end.
 */
#include "game/feedback/HapticService.h"

#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/feedback/HapticBackEnds.h"

namespace cf {

// Static, so the settings callback can replace it without holding a service instance.
std::unique_ptr<IHaptic> HapticService::_currentHaptic;

HapticService::HapticService() = default;
HapticService::~HapticService() = default;

void HapticService::Initialize() {
  _cooldown = PluvioGameConfig::Current().hapticCommonCooldown;
  ChooseBackEnd();
  // A repeated Initialize refreshes the cooldown and the back end but must not subscribe a second
  // time.
  if (_settingChanged.Connected()) return;
  // The notice's value is not used: the switch is read again.
  _settingChanged =
      GameData::Inst().GetSettings().OnHapticSettingChanged.Subscribe([](bool) { ChooseBackEnd(); });
}

void HapticService::ChooseBackEnd() {
  if (GameData::Inst().GetSettings().IsHapticOn())
    _currentHaptic = std::make_unique<HapticServiceAndroid>();
  else
    _currentHaptic = std::make_unique<HapticServiceEmpty>();
}

void HapticService::Update() {
  if (_currentHaptic) _currentHaptic->Update();
}

// Not a plain query: letting a request through also records its time, so call it once per request.
// With a cooldown of 0.05 s, requests at 2.00, 2.03 and 2.06 pass, fail and pass.
bool HapticService::ShouldThrottleHaptic() {
  const double now = Time::Current()->unscaledTime;
  if (static_cast<double>(_cooldown) >= now - _lastCallTime) return true;
  _lastCallTime = now;
  return false;
}

void HapticService::Pass(void (IHaptic::*request)()) {
  // The cooldown starts even if the back end then ignores the request, as the Android one does
  // with MakeShootBall.
  if (ShouldThrottleHaptic()) return;
  if (IHaptic* h = _currentHaptic.get()) (h->*request)();
}

void HapticService::SetFinishCup() {
  Pass(&IHaptic::SetFinishCup);
}
void HapticService::MakeBallInCupAfterFinishCup() {
  Pass(&IHaptic::MakeBallAfterFinishCup);
}
void HapticService::MakeShootBall() {
  Pass(&IHaptic::MakeShootBall);
}
void HapticService::MakeSelection() {
  Pass(&IHaptic::MakeSelection);
}
void HapticService::MakeLight() {
  Pass(&IHaptic::MakeLight);
}
void HapticService::MakeSoft() {
  Pass(&IHaptic::MakeSoft);
}
void HapticService::MakeMedium() {
  Pass(&IHaptic::MakeMedium);
}
void HapticService::MakeHeavy() {
  Pass(&IHaptic::MakeHeavy);
}
void HapticService::MakeMultiplyBalls() {
  Pass(&IHaptic::MakeMultiplyBalls);
}
void HapticService::MakeRemoveBall() {
  Pass(&IHaptic::MakeRemoveBall);
}
void HapticService::MakeSuccess() {
  Pass(&IHaptic::MakeSuccess);
}
void HapticService::MakeFailScreen() {
  Pass(&IHaptic::MakeFailScreen);
}
// On Android this request passes two throttles: the shared one here, then the back end's own.
void HapticService::MakeBallInCup() {
  Pass(&IHaptic::MakeBallsInCup);
}
void HapticService::MakeFailure() {
  Pass(&IHaptic::MakeFailure);
}
void HapticService::MakeDisableDraw() {
  Pass(&IHaptic::MakeDisableDraw);
}
void HapticService::MakeTeleport() {
  Pass(&IHaptic::MakeTeleport);
}
void HapticService::MakeFan() {
  Pass(&IHaptic::MakeFan);
}

// Skips Pass, so the burst is neither held back by the cooldown nor restarts it.
void HapticService::MakeBallsBurst() {
  if (_currentHaptic) StartRoutine(_currentHaptic->MakeBallsBurstWait());
}

}  // namespace cf
