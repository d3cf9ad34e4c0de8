#pragma once
// Short vibrations for game events. Game code calls the named requests here; a request that comes
// within the common cooldown (remote setting) of the last one passed on is dropped, the rest go to
// the back end chosen by the player's haptic switch.
#include <memory>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "game/core/CupFeedback.h"

namespace cf {

class IHaptic;

class HapticService : public Component, public CupHaptics {
 public:
  HapticService();
  ~HapticService() override;

  // Reads the cooldown from the remote settings, picks the back end from the haptic switch and
  // follows later flips of the switch. Called by the level start.
  void Initialize();
  void Update() override;

  void SetFinishCup() override;
  void MakeBallInCupAfterFinishCup();
  void MakeShootBall();
  void MakeLight();
  // The light tick of a pressed button.
  void MakeSelection();
  void MakeSoft();
  void MakeMedium();
  void MakeHeavy();
  void MakeMultiplyBalls();
  void MakeRemoveBall();
  void MakeSuccess();
  void MakeFailScreen();
  void MakeBallInCup() override;
  void MakeFailure();
  void MakeDisableDraw();
  void MakeTeleport();
  void MakeFan();
  // Not throttled: the back end pulses half a second later.
  void MakeBallsBurst();

  // True when a request now would be dropped; otherwise records now as the last passed request.
  bool ShouldThrottleHaptic();

  // The back end in use (shared by every service), null before the first Initialize.
  static IHaptic* CurrentHaptic() { return _currentHaptic.get(); }
  float Cooldown() const { return _cooldown; }

 private:
  static void ChooseBackEnd();

  static std::unique_ptr<IHaptic> _currentHaptic;
  void Pass(void (IHaptic::*request)());

  // Unscaled seconds of the last request passed on. Kept in double: the boundary case (a request
  // exactly one cooldown later is dropped) must not depend on float rounding late in a session.
  double _lastCallTime = 0.0;
  float _cooldown = 0.05f;  // seconds
  Subscription _settingChanged;
};

}  // namespace cf
