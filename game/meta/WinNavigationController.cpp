#include "game/meta/WinNavigationController.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/meta/GameUtils.h"
#include "game/meta/StarManager.h"
#include "game/services/AnalyticsService.h"

namespace cf {

WinNavigationController::Routes& WinNavigationController::Screens() {
  static Routes routes;
  return routes;
}

void WinNavigationController::OnLevelCompleted(GameManager& gm, int stars) {
  GameData& data = GameData::Inst();
  const SessionData* session = gm.GetSessionData();
  const int levelIndex = session ? session->GetLevelIndex() : data.GetCurrentLevelIndex();

  // Winning exactly at the goal passes no star share (they are strict), yet it is a win. The live
  // rating is raised with it, so the heads-up plate and the win panel show what was recorded.
  stars = std::clamp(stars, 1, StarManager::MaxStars);
  if (StarManager* rating = gm.StarManager()) rating->RaiseTo(stars);
  Log::Info(fmt::format("Level {} won with {} stars", levelIndex + 1, stars));

  const int deltaStars = GameUtils::TrySetStarsForLevel(levelIndex, stars);
  data.IncCurrentLevelIndex();
  // The session keeps the number of the level just won, whatever the saved index says now.
  if (session) AnalyticsService::Instance().TrackLevelComplete(session->GetLevelNumberForAnalytics());
  if (HapticService* haptic = gm.HapticService()) haptic->MakeHeavy();

  const bool completesCup = GameUtils::WillCupBeUnlocked();
  GameUtils::AddCupUnlockPointForWin();

  Routes& routes = Screens();
  InLevelShopPanelData offer;
  auto showWinPanel = [deltaStars] { Screens().ShowWinPanel.Raise(deltaStars); };
  if (completesCup) {
    showWinPanel();
  } else if (PluvioGameConfig::Current().IsChestRoomEnabled() && GameUtils::GetChestKeys() > 2) {
    GameUtils::SetChestKeys(ChestRoomKeys);
    routes.ShowChestRoom.Raise(showWinPanel);
  } else if (GameUtils::TryOfferInLevelShop(levelIndex, offer)) {
    routes.ShowInLevelShop.Raise(offer, showWinPanel);
  } else {
    showWinPanel();
  }
}

}  // namespace cf
