#pragma once
// A container ball of the lasso chunk that bursts into small balls. Only what the level flow uses
// is here so far; the burst itself comes with the balls feature.
#include <functional>

#include "engine/scene/Component.h"

namespace cf {

class BigBall : public Component {
 public:
  static constexpr int DefaultBallsCapacity = 60;
  // Small balls released by each big ball in this run; set by the level start before any burst.
  static int SmallBallsCapacity;

  // Bursts the ball; `listener` (may be empty) runs once the swell is over.
  void Explode(std::function<void()> listener);

 private:
  std::function<void()> _listener;
};

}  // namespace cf
