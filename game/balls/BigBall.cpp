#include "game/balls/BigBall.h"

#include "engine/core/Log.h"

namespace cf {

int BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;

void BigBall::Explode(std::function<void()> listener) {
  _listener = std::move(listener);
  Log::Warning("BigBall: the burst into small balls is not built yet; nothing is released");
}

}  // namespace cf
