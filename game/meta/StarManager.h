#pragma once
// The live star rating of a level: 0 to 3 stars from the number of balls that reach the finish cup.
//
// The finish cup gives the reference count (the full number of balls the last chunk is expected
// to deliver: the win amount divided by the first star's share) and its running count of balls
// after each one that lands. A star is earned when the count passes its share of the reference
// (strictly: with a reference of 100 and the shares 0.8, 0.83 and 0.85 the stars come at 81, 84
// and 86 balls). One ball that passes two shares at once earns both stars. The rating never goes
// down during a level; a won level has at least one star (WinNavigationController raises it).
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "game/core/CupFeedback.h"

namespace cf {

template <class T>
class Fields;

class StarManager : public Component, public FinishScore {
 public:
  static constexpr int MaxStars = 3;

  // Raised once per star earned, with the new rating (the level plate pops a star in for each).
  Event<int> OnStarEarned;

  static void Describe(Fields<StarManager>&) {}

  // Takes the star shares from the remote game settings (at scene start).
  void Init();
  void SetFinishBallsCount(int count) override { _finishBallsCount = count; }
  void SetBalls(int ballsCount) override;
  // Raises the rating to `stars` (at most 3), one star at a time; a higher rating stays.
  void RaiseTo(int stars);

  int CurrentLevelStarCount() const { return _currentLevelStarCount; }
  int GetFinishBallsCount() const { return _finishBallsCount; }
  int GetBalls() const { return _ballsCount; }

 private:
  bool Passes(int ballsCount, float coeff) const;
  int _finishBallsCount = 0;
  int _ballsCount = 0;
  float _firstStarCoeff = 0.8f, _secondStarCoeff = 0.83f, _thirdStarCoeff = 0.85f;
  int _currentLevelStarCount = 0;
};

}  // namespace cf
