#include "game/meta/WinNavigationController.h"

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "game/core/GameData.h"
#include "game/ui/LevelEndBanner.h"

namespace cf {

// The whole win flow (stars, coins, interludes, the win panel) is still to come; what a won level
// must do already is advance the progress and let the player go on.
void WinNavigationController::OnLevelCompleted(GameManager&, int stars) {
  Log::Info(fmt::format("Level won with {} stars", stars));
  if (GameData::HasInst()) GameData::Inst().IncCurrentLevelIndex();
  LevelEndBanner::Report(LevelEndBanner::Outcome::Win);
}

}  // namespace cf
