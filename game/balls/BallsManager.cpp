#include "game/balls/BallsManager.h"

#include <fmt/core.h>

#include "engine/core/Log.h"

namespace cf {

std::vector<SmallBall*> BallsManager::InstantiateBallsForBorderPart(int ballsAmount, Transform*, BorderChunk*,
                                                                    BorderChunkOutput, bool) {
  Log::Warning(fmt::format("BallsManager: small balls are not built yet; {} balls for the border part are not created",
                           ballsAmount));
  return {};
}

}  // namespace cf
