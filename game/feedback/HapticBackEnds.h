#pragma once
// The haptic back ends. The service uses the Android one while the player's haptic switch is on
// and the empty one while it is off; the iOS and debug mappings implement the same requests for
// the other platforms and for looking at what a level asks for.
#include "game/feedback/IHaptic.h"

namespace cf {

// The pulse requests of IHaptic, in its order.
enum class HapticRequest {
  Soft = 0,
  SetFinishCup = 1,
  BallAfterFinishCup = 2,
  ShootBall = 3,
  Light = 4,
  Medium = 5,
  Heavy = 6,
  MultiplyBalls = 7,
  RemoveBall = 8,
  Success = 9,
  FailScreen = 10,
  BallsInCup = 11,
  Failure = 12,
  DisableDraw = 13,
  Selection = 14,
  Teleport = 15,
  Fan = 16,
  BallsInTube = 17,
};
constexpr int kHapticRequestCount = 18;

// The back ends differ only in what they do with each request, and in the burst wait.
class HapticBackEnd : public IHaptic {
 public:
  void MakeSoft() final { Handle(HapticRequest::Soft); }
  void SetFinishCup() final { Handle(HapticRequest::SetFinishCup); }
  void MakeBallAfterFinishCup() final { Handle(HapticRequest::BallAfterFinishCup); }
  void MakeShootBall() final { Handle(HapticRequest::ShootBall); }
  void MakeLight() final { Handle(HapticRequest::Light); }
  void MakeMedium() final { Handle(HapticRequest::Medium); }
  void MakeHeavy() final { Handle(HapticRequest::Heavy); }
  void MakeMultiplyBalls() final { Handle(HapticRequest::MultiplyBalls); }
  void MakeRemoveBall() final { Handle(HapticRequest::RemoveBall); }
  void MakeSuccess() final { Handle(HapticRequest::Success); }
  void MakeFailScreen() final { Handle(HapticRequest::FailScreen); }
  void MakeBallsInCup() final { Handle(HapticRequest::BallsInCup); }
  void MakeFailure() final { Handle(HapticRequest::Failure); }
  void MakeDisableDraw() final { Handle(HapticRequest::DisableDraw); }
  void MakeSelection() final { Handle(HapticRequest::Selection); }
  void MakeTeleport() final { Handle(HapticRequest::Teleport); }
  void MakeFan() final { Handle(HapticRequest::Fan); }
  void PlayBallsInTube() final { Handle(HapticRequest::BallsInTube); }
  void Update() override {}

 protected:
  virtual void Handle(HapticRequest request) = 0;
};

// Presets for Android phones. Balls reaching the cup have a second throttle of their own.
class HapticServiceAndroid final : public HapticBackEnd {
 public:
  // Reads the finish cooldown from the remote settings.
  HapticServiceAndroid();
  explicit HapticServiceAndroid(float finishCooldown) : _cooldown(finishCooldown) {}
  Routine MakeBallsBurstWait() override;

 protected:
  void Handle(HapticRequest request) override;

 private:
  double _lastCallTime = 0.0;  // unscaled seconds of the last ball-in-cup pulse
  float _cooldown;             // seconds
};

// Haptics switched off: swallows everything.
class HapticServiceEmpty final : public HapticBackEnd {
 public:
  Routine MakeBallsBurstWait() override;  // ends after one frame

 protected:
  void Handle(HapticRequest) override {}
};

// Presets for iPhones.
class HapticServiceIOS final : public HapticBackEnd {
 public:
  Routine MakeBallsBurstWait() override;

 protected:
  void Handle(HapticRequest request) override;
};

// One "HAPTIC <request>" log line per request instead of a pulse.
class HapticServiceDebug final : public HapticBackEnd {
 public:
  Routine MakeBallsBurstWait() override;  // logs at once, ends next frame

 protected:
  void Handle(HapticRequest request) override;
};

}  // namespace cf
