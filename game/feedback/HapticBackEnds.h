#pragma once
// The haptic back ends. The service uses the Android one while the player's haptic switch is on
// and the empty one while it is off; the iOS and debug mappings implement the same requests for
// the other platforms and for looking at what a level asks for.
#include "game/feedback/IHaptic.h"

namespace cf {

// Presets for Android phones. Balls reaching the cup have a second throttle of their own.
class HapticServiceAndroid final : public IHaptic {
 public:
  // Reads the finish cooldown from the remote settings.
  HapticServiceAndroid();
  explicit HapticServiceAndroid(float finishCooldown) : _cooldown(finishCooldown) {}

  void MakeSoft() override;
  void SetFinishCup() override {}
  void MakeBallAfterFinishCup() override {}
  void MakeShootBall() override {}
  void MakeLight() override;
  void MakeMedium() override;
  void MakeHeavy() override;
  void MakeMultiplyBalls() override;
  void MakeRemoveBall() override;
  void MakeSuccess() override;
  void MakeFailScreen() override {}
  void MakeBallsInCup() override;
  void MakeFailure() override;
  void MakeDisableDraw() override;
  void MakeSelection() override;
  void MakeTeleport() override {}
  void MakeFan() override {}
  void PlayBallsInTube() override {}
  Routine MakeBallsBurstWait() override;
  void Update() override {}

 private:
  double _lastCallTime = 0.0;  // unscaled seconds of the last ball-in-cup pulse
  float _cooldown;             // seconds
};

// Haptics switched off: swallows everything.
class HapticServiceEmpty final : public IHaptic {
 public:
  void MakeSoft() override {}
  void SetFinishCup() override {}
  void MakeBallAfterFinishCup() override {}
  void MakeShootBall() override {}
  void MakeLight() override {}
  void MakeMedium() override {}
  void MakeHeavy() override {}
  void MakeMultiplyBalls() override {}
  void MakeRemoveBall() override {}
  void MakeSuccess() override {}
  void MakeFailScreen() override {}
  void MakeBallsInCup() override {}
  void MakeFailure() override {}
  void MakeDisableDraw() override {}
  void MakeSelection() override {}
  void MakeTeleport() override {}
  void MakeFan() override {}
  void PlayBallsInTube() override {}
  Routine MakeBallsBurstWait() override;  // ends after one frame
  void Update() override {}
};

// Presets for iPhones.
class HapticServiceIOS final : public IHaptic {
 public:
  void MakeSoft() override;
  void SetFinishCup() override;
  void MakeBallAfterFinishCup() override;
  void MakeShootBall() override;
  void MakeLight() override;
  void MakeMedium() override;
  void MakeHeavy() override;
  void MakeMultiplyBalls() override;
  void MakeRemoveBall() override;
  void MakeSuccess() override;
  void MakeFailScreen() override;
  void MakeBallsInCup() override;
  void MakeFailure() override;
  void MakeDisableDraw() override;
  void MakeSelection() override;
  void MakeTeleport() override;
  void MakeFan() override;
  void PlayBallsInTube() override;
  Routine MakeBallsBurstWait() override;
  void Update() override {}
};

// One "HAPTIC <request>" log line per request instead of a pulse.
class HapticServiceDebug final : public IHaptic {
 public:
  void MakeSoft() override;
  void SetFinishCup() override;
  void MakeBallAfterFinishCup() override;
  void MakeShootBall() override;
  void MakeLight() override;
  void MakeMedium() override;
  void MakeHeavy() override;
  void MakeMultiplyBalls() override;
  void MakeRemoveBall() override;
  void MakeSuccess() override;
  void MakeFailScreen() override;
  void MakeBallsInCup() override;
  void MakeFailure() override;
  void MakeDisableDraw() override;
  void MakeSelection() override;
  void MakeTeleport() override;
  void MakeFan() override;
  void PlayBallsInTube() override;
  Routine MakeBallsBurstWait() override;  // logs at once, ends next frame
  void Update() override {}
};

}  // namespace cf
