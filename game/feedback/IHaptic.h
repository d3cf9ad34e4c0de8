#pragma once
// A haptic back end: maps each game request to one preset of the haptics library, or to nothing.
// HapticService picks the back end from the player's haptic switch and throttles the requests.
#include "engine/routines/Routine.h"

namespace cf {

class IHaptic {
 public:
  virtual ~IHaptic() = default;
  virtual void MakeSoft() = 0;
  virtual void SetFinishCup() = 0;
  virtual void MakeBallAfterFinishCup() = 0;
  virtual void MakeShootBall() = 0;
  virtual void MakeLight() = 0;
  virtual void MakeMedium() = 0;
  virtual void MakeHeavy() = 0;
  virtual void MakeMultiplyBalls() = 0;
  virtual void MakeRemoveBall() = 0;
  virtual void MakeSuccess() = 0;
  virtual void MakeFailScreen() = 0;
  virtual void MakeBallsInCup() = 0;
  virtual void MakeFailure() = 0;
  virtual void MakeDisableDraw() = 0;
  virtual void MakeSelection() = 0;
  virtual void MakeTeleport() = 0;
  virtual void MakeFan() = 0;
  virtual void PlayBallsInTube() = 0;
  // The delayed pulse after the lasso's balls explode, as a routine for the service to run. The
  // routine must not touch the back end: a switch flip replaces the back end while it waits.
  virtual Routine MakeBallsBurstWait() = 0;
  virtual void Update() = 0;
};

}  // namespace cf
