/*
 * Turns the running ball count into a star rating that only rises. SetBalls and RaiseTo step the
 * same counter and raise OnStarEarned for each step, so a star given by one is not announced again
 * by the other.
 */
#include "game/meta/StarManager.h"

#include <algorithm>

#include "game/core/PluvioGameConfig.h"

namespace cf {

void StarManager::Init() {
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  _firstStarCoeff = config.firstStarCoeff;
  _secondStarCoeff = config.secondStarCoeff;
  _thirdStarCoeff = config.thirdStarCoeff;
}

// Compared in float, as the shares are floats: 0.83 × 100 is exactly 83 there, so 83 balls do not
// pass it.
bool StarManager::Passes(int ballsCount, float coeff) const {
  return static_cast<float>(ballsCount) > coeff * static_cast<float>(_finishBallsCount);
}

void StarManager::SetBalls(int ballsCount) {
  _ballsCount = ballsCount;
  const float shares[MaxStars] = {_firstStarCoeff, _secondStarCoeff, _thirdStarCoeff};
  // The current rating is the index of the next share, and testing it against MaxStars first keeps
  // it inside the array.
  while (_currentLevelStarCount < MaxStars && Passes(ballsCount, shares[_currentLevelStarCount])) {
    ++_currentLevelStarCount;
    OnStarEarned.Raise(_currentLevelStarCount);
  }
}

void StarManager::RaiseTo(int stars) {
  stars = std::min(stars, MaxStars);
  while (_currentLevelStarCount < stars) {
    ++_currentLevelStarCount;
    OnStarEarned.Raise(_currentLevelStarCount);
  }
}

}  // namespace cf
