#include "game/ui/Panels.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/ui/HudButtons.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf {

namespace {
std::string LevelNumber() {
  GameManager* gm = GameManager::Instance();
  const SessionData* s = gm ? gm->GetSessionData() : nullptr;
  return std::to_string(s ? s->GetLevelDisplayNumber() : 1);
}
void ShowLevel(LocalizedText* label) {
  if (!label) return;
  label->SetVal1(LevelNumber());
  label->RefreshView();
}
}  // namespace

void WinPanel::Describe(Fields<WinPanel>& f) {
  f.Field("btnNext", &WinPanel::btnNext)
      .Field("shopButton", &WinPanel::shopButton)
      .Field("labelLevel", &WinPanel::labelLevel);
}

void WinPanel::Init(ShopScreen* shopScreen) {
  _shopScreen = shopScreen;
  if (Button* b = btnNext.Get()) _next = b->onClick.Subscribe([this] { OnNextClick(); });
  Ref<ShopScreen> shop(shopScreen);
  if (Button* b = shopButton.Get())
    _shop = b->onClick.Subscribe([shop] {
      if (ShopScreen* s = shop.Get()) s->ShowWith(nullptr);
    });
}

void WinPanel::Show(int deltaStars, float showDelay) {
  _deltaStars = deltaStars;
  // The panel is inactive until it appears: the wait runs on the UI manager.
  if (showDelay > 0.0f) {
    if (GameManager* gm = GameManager::Instance())
      if (UIManager* host = gm->GetUiManager()) {
        host->StartRoutine(Appear(showDelay));
        return;
      }
  }
  ShowLevel(labelLevel.Get());
  UIScreen::Show();
}

Routine WinPanel::Appear(float delay) {
  co_await WaitSeconds(delay);
  ShowLevel(labelLevel.Get());
  UIScreen::Show();
}

void WinPanel::OnNextClick() {
  if (_leaving) return;  // a second tap starts nothing
  _leaving = true;
  _next.Reset();
  if (GameManager* gm = GameManager::Instance())
    gm->RestartWithInterstitial("ad_interstitial_win_next", false);
}

FailPanel::FailPanel() : _countLevelFailOnLevel(KeyCountFailOnLevel, 0) {}

void FailPanel::Describe(Fields<FailPanel>& f) {
  f.Field("btnRestart", &FailPanel::btnRestart)
      .Field("labelLevel", &FailPanel::labelLevel)
      .Field("reasonTitle", &FailPanel::reasonTitle)
      .Field("reasonHint", &FailPanel::reasonHint)
      .Field("skipLevelButton", &FailPanel::skipLevelButton);
}

void FailPanel::Init() {
  if (Button* b = btnRestart.Get()) _restart = b->onClick.Subscribe([this] { OnRestartClick(); });
  if (RewardedButtonHandler* skip = skipLevelButton.Get()) {
    skip->Init("ad_rewarded_skip_level_fail", [](bool success) { SkipLevel(success); });
    skip->GetObject()->SetActive(false);
  }
  // A new level starts a new count.
  const int level = GameData::HasInst() ? GameData::Inst().GetCurrentLevelIndex() : 0;
  PrefsNonNegativeIntValue counted(KeyNumberLevelFail, 0);
  if (counted.GetValue() != level) {
    counted.SetValue(level);
    _countLevelFailOnLevel.SetValue(0);
  }
}

FailPanel::ReasonKeys FailPanel::KeysFor(LevelFailReason reason) {
  switch (reason) {
    case LevelFailReason::BigBallLeftOutside:
      return {"fail_big_ball_outside_title", "fail_big_ball_outside_hint"};
    case LevelFailReason::NothingCaught:
      return {"fail_nothing_caught_title", "fail_nothing_caught_hint"};
    case LevelFailReason::LassoHitHazard:
      return {"fail_lasso_hazard_title", "fail_lasso_hazard_hint"};
    case LevelFailReason::Unknown:
      break;
  }
  return {"banner_fail_title", "banner_fail_hint"};
}

void FailPanel::Show(Component& host) {
  _countLevelFailOnLevel.AddValue(1);
  if (RewardedButtonHandler* skip = skipLevelButton.Get())
    skip->GetObject()->SetActive(_countLevelFailOnLevel.GetValue() >=
                                 PluvioGameConfig::Current().showSkipButtonAfterFailsAmount);
  GameManager* gm = GameManager::Instance();
  if (gm)
    if (HapticService* haptic = gm->HapticService()) haptic->MakeFailScreen();
  host.StartRoutine(Appear());
}

Routine FailPanel::Appear() {
  co_await WaitSeconds(ShowDelay);
  GameManager* gm = GameManager::Instance();
  if (gm)
    if (SoundsManager* sounds = gm->GetSoundManager()) sounds->FailState();
  ShowLevel(labelLevel.Get());
  LevelFailReason reason = LevelFailReason::Unknown;
  if (gm)
    if (const SessionData* s = gm->GetSessionData()) reason = s->GetFailReason();
  const ReasonKeys keys = KeysFor(reason);
  if (Text* t = reasonTitle.Get()) t->SetText(Pluvio::getLocalizedString(keys.title));
  if (Text* t = reasonHint.Get()) t->SetText(Pluvio::getLocalizedString(keys.hint));
  UIScreen::Show();
}

void FailPanel::OnRestartClick() {
  _restart.Reset();  // one restart per panel
  if (GameManager* gm = GameManager::Instance())
    gm->RestartWithInterstitial("ad_interstitial_fail_retry", false);
}

void FailPanel::SkipLevel(bool success) {
  if (!success) return;
  if (GameManager* gm = GameManager::Instance()) gm->SkipLevel();
}

void SimpleScreen::Describe(Fields<SimpleScreen>& f) {
  f.Field("closeButton", &SimpleScreen::closeButton);
}
void ChestRoomPanel::Describe(Fields<ChestRoomPanel>& f) {
  f.Inherit<SimpleScreen>();
}
void InLevelShopPanel::Describe(Fields<InLevelShopPanel>& f) {
  f.Inherit<SimpleScreen>();
}
void ShopScreen::Describe(Fields<ShopScreen>& f) {
  f.Inherit<SimpleScreen>();
}

void SimpleScreen::Awake() {
  if (Button* b = closeButton.Get()) _close = b->onClick.Subscribe([this] { Close(); });
}

void SimpleScreen::ShowWith(std::function<void()> closeListener) {
  _closeListener = std::move(closeListener);
  UIScreen::Show();
}

void SimpleScreen::Close() {
  Hide();
  if (std::function<void()> listener = std::move(_closeListener)) listener();
}

}  // namespace cf
