#include "game/ui/UIManager.h"

#include <algorithm>
#include <string>

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/core/StageDisplayer.h"
#include "game/drawing/CountLinesController.h"
#include "game/meta/GameUtils.h"
#include "game/meta/GameVisualData.h"
#include "game/meta/StarManager.h"
#include "game/meta/WinNavigationController.h"
#include "game/ui/ChestRoomScreens.h"
#include "game/ui/DebugUI.h"
#include "game/ui/HudButtons.h"
#include "game/ui/HudLayout.h"
#include "game/ui/InLevelShopPanel.h"
#include "game/ui/KeysLayout.h"
#include "game/ui/LevelEnd.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/Panels.h"
#include "game/ui/PurchaseViews.h"
#include "game/ui/RateUsPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/StarWidgets.h"

namespace cf {

namespace {
// Canvas units kept free on either side of the level plate's text, together.
constexpr float kPlatePadding = 40.0f;
constexpr float kPlateMinTextScale = 0.75f;
constexpr float kPlateMaxTextWidth = 320.0f;
// The stage bar's cells (Templates/UI/Hud).
constexpr float kStageCellWidth = 64.0f;
constexpr float kStageCellSpacing = 14.0f;

// The player owns a skin beyond the default ones.
bool HasReasonToShowShopButtonOnHud() {
  return GameData::HasInst() && GameUtils::HasReasonToShowShopButtonOnHud();
}
}  // namespace

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::Describe(Fields<UIManager>& f) {
  f.Field("btnRestart", &UIManager::btnRestart)
      .Field("winPanel", &UIManager::winPanel)
      .Field("failPanel", &UIManager::failPanel)
      .Field("labelLevelAndStarPanel", &UIManager::labelLevelAndStarPanel)
      .Field("levelText", &UIManager::levelText)
      .Field("stageDisplayer", &UIManager::stageDisplayer)
      .Field("debugUI", &UIManager::debugUI)
      .Field("settingsButton", &UIManager::settingsButton)
      .Field("btnSkip", &UIManager::btnSkip)
      .Field("starCounter", &UIManager::starCounter)
      .Field("settingsPanel", &UIManager::settingsPanel)
      .Field("shopButton", &UIManager::shopButton)
      .Field("shopScreen", &UIManager::shopScreen)
      .Field("inLevelShopPanel", &UIManager::inLevelShopPanel)
      .Field("chestRoomPanel", &UIManager::chestRoomPanel)
      .Field("keysCounter", &UIManager::keysCounter)
      .Field("interactionBlockerPopup", &UIManager::interactionBlockerPopup)
      .Field("rateUsPanel", &UIManager::rateUsPanel);
}

void UIManager::Init(SessionData& session) {
  // Restart.
  if (Button* b = btnRestart.Get()) _restart = b->onClick.Subscribe([this] { OnRestartClick(); });
  // The panels, in this order (the coin counter first: the win panel borrows it).
  GameManager* gm = GameManager::Instance();
  if (StarCounter* c = starCounter.Get())
    if (GameVisualData* visual = gm ? gm->GetGameVisualData() : nullptr) c->Init(*visual);
  if (WinPanel* w = winPanel.Get()) w->Init(shopScreen.Get(), starCounter.Get());
  if (FailPanel* f = failPanel.Get()) f->Init();
  if (ChestRoomPanel* c = chestRoomPanel.Get()) c->Init(starCounter.Get());
  if (InLevelShopPanel* p = inLevelShopPanel.Get()) p->Init(shopScreen.Get());
  if (KeysLayoutController* k = keysCounter.Get()) k->Init();
  if (DebugUI* d = debugUI.Get()) d->Init(session);
  if (SettingsPanel* s = settingsPanel.Get()) s->Init();
  if (SettingsButton* s = settingsButton.Get()) s->Init(settingsPanel.Get(), session);
  ConnectPurchaseViews(interactionBlockerPopup.Get());
  if (ShopScreen* s = shopScreen.Get()) {
    if (!s->starCounter) s->starCounter = starCounter;
    s->Init();
  }
  // The level plate, with the star row that follows the rating.
  if (LevelNumAndStartHolder* plate = labelLevelAndStarPanel.Get())
    plate->Init(session, gm ? gm->StarManager() : nullptr);
  ShowLevelNumber(session);
  _chunkChanged = session.OnChunkIndexChanged.Subscribe([this] { RefreshStages(); });
  _getSessionData = &session;
  RefreshStages();
  // The skip button waits for the first stroke.
  _skipButtonHandler = std::make_unique<SkipButtonHandler>(btnSkip.Get(), session);
  if (RewardedButtonHandler* skip = btnSkip.Get()) skip->GetObject()->SetActive(false);
  // The heads-up shop button opens the skins shop.
  if (Button* b = shopButton.Get()) {
    Ref<ShopScreen> shop = shopScreen;
    _shop = b->onClick.Subscribe([shop] {
      if (ShopScreen* s = shop.Get()) s->ShowWith(nullptr);
    });
  }
  // The first stroke of the level.
  _firstStroke = session.OnDrawInput.Subscribe([this] { OnGameStarted(); });
  // The heads-up shop button shows only when there is a reason for it; then the heads-up layout.
  if (Button* b = shopButton.Get()) b->GetObject()->SetActive(HasReasonToShowShopButtonOnHud());
  ArrangeHud(session);
  // Between levels.
  WinNavigationController::Routes& routes = WinNavigationController::Screens();
  _winRoute = routes.ShowWinPanel.Subscribe([this](int deltaStars) { ShowWinPanel(deltaStars); });
  _chestRoomRoute = routes.ShowChestRoom.Subscribe([this](std::function<void()> onClose) {
    if (ChestRoomPanel* p = chestRoomPanel.Get())
      p->Show(std::move(onClose));
    else if (onClose)
      onClose();
  });
  _inLevelShopRoute = routes.ShowInLevelShop.Subscribe(
      [this](const InLevelShopPanelData& offer, std::function<void()> onClose) {
        ShowInLevelShop(offer, std::move(onClose));
      });
}

void UIManager::ShowLevelNumber(SessionData& session) {
  Text* t = levelText.Get();
  if (!t) return;
  const std::string number = std::to_string(session.GetLevelDisplayNumber());
  if (LevelNumAndStartHolder* holder = labelLevelAndStarPanel.Get()) {
    holder->SetLevelText(session.GetLevelDisplayNumber());
  } else if (LocalizedText* localized = t->GetComponent<LocalizedText>()) {
    localized->SetVal1(number);
    localized->RefreshView();
  } else {
    t->SetText(number);
  }
  // Languages differ a lot in length: a long text is set smaller (down to a floor), and the plate
  // is as wide as its text then needs, so that the layout keeps the whole text off the level.
  if (RectTransform* plate = t->Rect() ? t->Rect()->ParentRect() : nullptr) {
    const float width = t->PreferredSize().x;
    if (width > kPlateMaxTextWidth) t->fontSize *= std::max(kPlateMinTextScale, kPlateMaxTextWidth / width);
    // As narrow as its text and its stage bar allow, so that it fits between walls.
    const ChunkedLevel* level = session.GetCurrentLevel();
    const int chunks = level ? level->GetChunksAmount() : 1;
    const float stages = chunks > 1 ? static_cast<float>(chunks) * kStageCellWidth +
                                          static_cast<float>(chunks - 1) * kStageCellSpacing
                                    : 0.0f;
    float starRow = 0.0f;
    if (LevelNumAndStartHolder* holder = labelLevelAndStarPanel.Get())
      if (StarPanel* stars = holder->starPanel.Get())
        if (RectTransform* row = stars->StarPanelRect()) starRow = row->sizeDelta.x;
    plate->sizeDelta.x = std::max({t->PreferredSize().x, stages, starRow}) + kPlatePadding;
  }
}

void UIManager::ArrangeHud(SessionData& session) {
  HudLayout* layout = GetComponent<HudLayout>();
  if (!layout) return;
  // The lines counter pops out of the middle of the screen to its place; it is moved only once
  // that is over.
  if (GameManager* gm = GameManager::Instance())
    if (CountLinesController* lines = gm->countLinesController.Get())
      if (SceneObject* holder = lines->textHolder.Get())
        if (HudPlacement* placement = holder->GetComponent<HudPlacement>()) {
          Ref<CountLinesController> ref(lines);
          placement->busy = [ref] { return ref && ref->IsAnimating(); };
        }
  layout->Arrange();
  // A chunk ready for drawing has switched on what guards its entrance.
  _stateChanged = session.OnStateChanged.Subscribe([this] {
    if (_getSessionData && (_getSessionData->IsLassoPhaseState(LassoPhaseState::Draw) ||
                            _getSessionData->IsBorderPhaseState(BorderPhaseState::Draw)))
      if (HudLayout* l = GetComponent<HudLayout>()) l->RequestArrange();
  });
}

void UIManager::OnGameStarted() {
  _firstStroke.Reset();
  if (_skipButtonHandler) _skipButtonHandler->SetActive();
  if (Button* b = shopButton.Get()) b->GetObject()->SetActive(false);
}

void UIManager::OnRestartClick() {
  if (GameManager* gm = GameManager::Instance()) gm->RestartWithInterstitial("ad_interstitial_restart", true);
}

void UIManager::ShowWinPanel(int deltaStars) {
  if (WinPanel* w = winPanel.Get()) w->Show(deltaStars, 0.0f);
}

void UIManager::ShowFailPanel() {
  LevelEnd::Report(LevelEnd::Outcome::Fail);
  if (FailPanel* f = failPanel.Get()) f->Show(*this);
}

void UIManager::ShowInLevelShop(const InLevelShopPanelData& offer, std::function<void()> closeListener) {
  if (InLevelShopPanel* p = inLevelShopPanel.Get())
    p->Show(offer, std::move(closeListener));
  else if (closeListener)
    closeListener();
}

void UIManager::RefreshStages() {
  StageDisplayer* stages = stageDisplayer.Get();
  if (!stages || !_getSessionData) return;
  const ChunkedLevel* level = _getSessionData->GetCurrentLevel();
  const int chunks = level ? level->GetChunksAmount() : 1;
  // A one-chunk level has nothing to show progress through.
  stages->GetObject()->SetActive(chunks > 1);
  stages->SetGiftIndexPosition(0);
  stages->currentStage = _getSessionData->GetCurrentChunkIndex() + 1;
  stages->SetElementsAmount(chunks);
  stages->Refresh();
}

}  // namespace cf
