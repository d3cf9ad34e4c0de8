#include "game/meta/WinNavigationController.h"

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/services/AnalyticsService.h"
#include "game/ui/LevelEndBanner.h"

namespace cf {

// The whole win flow (stars, coins, interludes, the win panel) is still to come; what a won level
// must do already is advance the progress, report the completion and let the player go on.
void WinNavigationController::OnLevelCompleted(GameManager& gm, int stars) {
  Log::Info(fmt::format("Level won with {} stars", stars));
  if (GameData::HasInst()) GameData::Inst().IncCurrentLevelIndex();
  // The session keeps the number of the level just won, whatever the saved index says now.
  if (const SessionData* session = gm.GetSessionData())
    AnalyticsService::Instance().TrackLevelComplete(session->GetLevelNumberForAnalytics());
  if (HapticService* haptic = gm.HapticService()) haptic->MakeHeavy();
  LevelEndBanner::Report(LevelEndBanner::Outcome::Win);
}

}  // namespace cf
