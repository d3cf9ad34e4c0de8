#include "game/ui/UIManager.h"

#include <fmt/core.h>

#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/SessionData.h"
#include "game/core/StageDisplayer.h"
#include "game/services/RateUsPanel.h"
#include "game/ui/LevelEndBanner.h"

namespace cf {

void UIManager::Describe(Fields<UIManager>& f) {
  f.Field("rateUsPanel", &UIManager::rateUsPanel)
      .Field("levelText", &UIManager::levelText)
      .Field("stageDisplayer", &UIManager::stageDisplayer);
}

void UIManager::Init(SessionData& session) {
  _sessionData = &session;
  if (Text* t = levelText.Get()) t->SetText(fmt::format("LEVEL {}", session.GetLevelDisplayNumber()));
  _chunkChanged = session.OnChunkIndexChanged.Subscribe([this] { RefreshStages(); });
  RefreshStages();
}

void UIManager::RefreshStages() {
  StageDisplayer* stages = stageDisplayer.Get();
  if (!stages || !_sessionData) return;
  const ChunkedLevel* level = _sessionData->GetCurrentLevel();
  const int chunks = level ? level->GetChunksAmount() : 1;
  // A one-chunk level has nothing to show progress through.
  stages->GetObject()->SetActive(chunks > 1);
  stages->SetGiftIndexPosition(0);
  stages->currentStage = _sessionData->GetCurrentChunkIndex() + 1;
  stages->SetElementsAmount(chunks);
  stages->Refresh();
}

// The fail panel itself is still to come; the plain banner offers the retry meanwhile.
void UIManager::ShowFailPanel() {
  LevelEndBanner::Report(LevelEndBanner::Outcome::Fail);
}

}  // namespace cf
