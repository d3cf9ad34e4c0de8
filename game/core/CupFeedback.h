#pragma once
// What the finish cup plays when balls land in it and when it fills up, and what the finish reports
// for the level's rating. The game's sounds, haptics and stars implement these and the game manager
// hands them to the cup and the finish trigger, so neither knows them.
namespace cf {

class CupSounds {
 public:
  virtual ~CupSounds() = default;
  // The cup's fill grew; `maxCount` is its ball target.
  virtual void ScaleCup(int maxCount) = 0;
  virtual void WinState() = 0;
};

class CupHaptics {
 public:
  virtual ~CupHaptics() = default;
  virtual void MakeBallInCup() = 0;
  virtual void SetFinishCup() = 0;
};

class FinishScore {
 public:
  virtual ~FinishScore() = default;
  // The reference count the rating's thresholds come from.
  virtual void SetFinishBallsCount(int count) = 0;
  // The balls in the cup.
  virtual void SetBalls(int ballsCount) = 0;
};

}  // namespace cf
