#pragma once
// The live 0-3 star rating of a level; comes with the stars feature. Until then a level earns no
// stars.
#include "engine/scene/Component.h"

namespace cf {

class StarManager : public Component {
 public:
  void Init() {}
  int CurrentLevelStarCount() const { return _currentLevelStarCount; }
  // The finish reports the reference count the star thresholds come from, and the balls in the
  // cup; until the rating exists they are only kept.
  void SetFinishBallsCount(int count) { _finishBallsCount = count; }
  void SetBalls(int ballsCount) { _ballsCount = ballsCount; }
  int GetFinishBallsCount() const { return _finishBallsCount; }
  int GetBalls() const { return _ballsCount; }

 private:
  int _currentLevelStarCount = 0;
  int _finishBallsCount = 0;
  int _ballsCount = 0;
};

}  // namespace cf
