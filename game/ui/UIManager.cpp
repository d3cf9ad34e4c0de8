#include "game/ui/UIManager.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/core/StageDisplayer.h"
#include "game/drawing/CountLinesController.h"
#include "game/services/RateUsPanel.h"
#include "game/ui/HudLayout.h"
#include "game/ui/LevelEndBanner.h"
#include "game/ui/LocalizedText.h"

namespace cf {

namespace {
// Canvas units kept free on either side of the level plate's text, together.
constexpr float kPlatePadding = 40.0f;
constexpr float kPlateMinTextScale = 0.75f;
}  // namespace

void UIManager::Describe(Fields<UIManager>& f) {
  f.Field("rateUsPanel", &UIManager::rateUsPanel)
      .Field("levelText", &UIManager::levelText)
      .Field("stageDisplayer", &UIManager::stageDisplayer);
}

void UIManager::Init(SessionData& session) {
  _sessionData = &session;
  if (Text* t = levelText.Get()) {
    const std::string number = std::to_string(session.GetLevelDisplayNumber());
    if (LocalizedText* localized = t->GetComponent<LocalizedText>()) {
      localized->SetVal1(number);
      localized->RefreshView();
    } else {
      t->SetText(number);
    }
    // Languages differ a lot in length: a long text is set smaller (down to a floor), and the plate
    // is as wide as its text then needs, so that the layout keeps the whole text off the level.
    if (RectTransform* plate = t->Rect() ? t->Rect()->ParentRect() : nullptr) {
      const float room = plate->sizeDelta.x - kPlatePadding, width = t->PreferredSize().x;
      if (width > room && width > 0.0f) t->fontSize *= std::max(kPlateMinTextScale, room / width);
      plate->sizeDelta.x = std::max(plate->sizeDelta.x, t->PreferredSize().x + kPlatePadding);
    }
  }
  _chunkChanged = session.OnChunkIndexChanged.Subscribe([this] { RefreshStages(); });
  RefreshStages();
  // The lines counter pops out of the middle of the screen to its place; it is moved only once
  // that is over.
  if (GameManager* gm = GameManager::Instance())
    if (CountLinesController* lines = gm->countLinesController.Get())
      if (SceneObject* holder = lines->textHolder.Get())
        if (HudPlacement* placement = holder->GetComponent<HudPlacement>()) {
          Ref<CountLinesController> ref(lines);
          placement->busy = [ref] { return ref && ref->IsAnimating(); };
        }
  if (HudLayout* layout = GetComponent<HudLayout>()) {
    layout->Arrange();
    // A chunk ready for drawing has switched on what guards its entrance.
    _stateChanged = session.OnStateChanged.Subscribe([this] {
      if (_sessionData && (_sessionData->IsLassoPhaseState(LassoPhaseState::Draw) ||
                           _sessionData->IsBorderPhaseState(BorderPhaseState::Draw)))
        if (HudLayout* l = GetComponent<HudLayout>()) l->RequestArrange();
    });
  }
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
