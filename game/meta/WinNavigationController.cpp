#include "game/meta/WinNavigationController.h"

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/services/AnalyticsService.h"
#include "game/ui/LevelEnd.h"
#include "game/ui/UIManager.h"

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
  LevelEnd::Report(LevelEnd::Outcome::Win);
  // The stars and coins of the win come with the meta game: nothing newly earned to show yet.
  if (UIManager* ui = gm.GetUiManager()) ui->ShowWinPanel(0);
}

}  // namespace cf
