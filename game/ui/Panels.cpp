/*
 * Runs the win and fail panels and a simple closable screen. Both level panels are wired by Init,
 * then shown by a routine started on another component, which waits before it fills the panel in
 * and calls UIScreen::Show. The win panel moves from stars and cup gauge to Next, directly or
 * after the player takes or declines a finished cup, and leaves through one guarded path. The fail
 * panel keeps a count of failures on the current level to decide when to offer a skip. Both go on
 * through the game manager's restart.
 */
#include "game/ui/Panels.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/CupsData.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/meta/GameUtils.h"
#include "game/meta/GameVisualData.h"
#include "game/meta/StarManager.h"
#include "game/services/PluvioPromoWrapper.h"
#include "game/ui/HudButtons.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/StarWidgets.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf {

namespace {
std::string LevelNumber() {
  GameManager* gm = GameManager::Instance();
  const SessionData* s = gm ? gm->GetSessionData() : nullptr;
  // Falls back to level 1 when there is no manager or session.
  return std::to_string(s ? s->GetLevelDisplayNumber() : 1);
}
void ShowLevel(LocalizedText* label) {
  if (!label) return;
  label->SetVal1(LevelNumber());
  label->RefreshView();
}
// Lets references to different component types stand in one list of objects; an empty reference
// gives null.
template <class T>
SceneObject* Obj(const Ref<T>& r) {
  T* c = r.Get();
  return c ? c->GetObject() : nullptr;
}
}  // namespace

void WinPanel::Describe(Fields<WinPanel>& f) {
  f.Field("btnNext", &WinPanel::btnNext)
      .Field("btnGetCup", &WinPanel::btnGetCup)
      .Field("btnLoseCup", &WinPanel::btnLoseCup)
      .Field("getCupButtonAnimator", &WinPanel::getCupButtonAnimator)
      .Field("labelLevel", &WinPanel::labelLevel)
      .Field("cupMetaUIPanel", &WinPanel::cupMetaUIPanel)
      .Field("starPanel", &WinPanel::starPanel)
      .Field("shopButton", &WinPanel::shopButton)
      .Field("noAdsButton", &WinPanel::noAdsButton)
      .Field("optionalButtons", &WinPanel::optionalButtons)
      .Field("pluvioPromoWrapper", &WinPanel::pluvioPromoWrapper);
}

void WinPanel::Init(ShopScreen* shopScreen, StarCounter* counter) {
  _shopScreen = shopScreen;
  _starCounter = counter;
  GameManager* gm = GameManager::Instance();
  _starManager = gm ? gm->StarManager() : nullptr;
  // This subscription is kept after the shop closes, so OnShopHidden also hears closings of a shop
  // that was not opened from this panel, and checks _shown for that reason.
  if (shopScreen) _shopClosed = shopScreen->OnHide.Subscribe([this] { OnShopHidden(); });
  if (Button* b = shopButton.Get()) _shop = b->onClick.Subscribe([this] { ShowShop(); });
  if (Button* b = btnNext.Get()) _next = b->onClick.Subscribe([this] { OnNextClick(); });
  if (Button* b = btnLoseCup.Get()) _loseCup = b->onClick.Subscribe([this] { OnLoseCupClick(); });
  if (Button* b = noAdsButton.Get()) _noAds = b->onClick.Subscribe([this] { NoAdsClick(); });
  // The ad callbacks hold a Ref, not this, so a result that arrives after the panel is gone is
  // ignored.
  Ref<WinPanel> self(this);
  if (RewardedButtonHandler* getCup = btnGetCup.Get())
    getCup->Init(
        "ad_rewarded_get_cup",
        [self](bool success) {
          if (WinPanel* p = self.Get()) p->OnGetCupRewardedShown(success);
        },
        [self] { return !self || self->rewardGiven; });
  // Everything below the stars waits for its moment.
  for (SceneObject* o : {Obj(btnNext), Obj(btnGetCup), Obj(btnLoseCup), Obj(shopButton), Obj(noAdsButton),
                         optionalButtons.Get(), cupMetaUIPanel.Get()})
    if (o) o->SetActive(false);
  if (PluvioPromoWrapper* promo = pluvioPromoWrapper.Get()) promo->HidePluvioPromo();
}

// Keeps the star amount for Leave, which adds it to the counter. The routine runs on the UI
// manager because the panel itself is only shown part-way through it.
void WinPanel::Show(int deltaStars, float showDelay) {
  _deltaStars = deltaStars;
  GameManager* gm = GameManager::Instance();
  UIManager* host = gm ? gm->GetUiManager() : nullptr;
  if (host)
    host->StartRoutine(Appear(showDelay));
  else
    Log::Error("WinPanel: no UI manager to show the panel from");
}

Routine WinPanel::Appear(float delay) {
  if (delay > 0.0f) co_await WaitSeconds(delay);
  ShowLevel(labelLevel.Get());
  UIScreen::Show();
  StarPanel* stars = starPanel.Get();
  if (stars) {
    stars->GetObject()->SetActive(true);
    // Subscribed before SetActiveStars below, so that no finished star is missed. Each one adds 1
    // to the coins shown.
    _starFinished = stars->OnStarFinished.Subscribe([this] {
      if (CurrencyVisualData* shown = ShownCoins()) shown->ChangeAmount(1);
    });
  }
  // The cup gauge shows the cup's progress before and after this win's point (taken when the
  // level was won); when the point completes the cup, Next waits until the player has taken or
  // declined it (OnCupFullFillCompleted).
  _gaugeShown = ShowCupGauge();
  // The flag is also false when there is no gauge at all, so a level without a cup to fill still
  // gets its Next button.
  if (!_gaugeOffersCup) ShowNextButton(true);
  if (StarCounter* counter = _starCounter.Get()) counter->ShowOnAnotherScreen(*GetObject());
  if (stars) stars->SetActiveStars(_starManager ? _starManager->CurrentLevelStarCount() : 0);
  co_await WaitSeconds(PromoDelay);
  // The player may have tapped Next during the wait. Leave has then already hidden the promo, and
  // showing it now would bring it back over a panel that is closing.
  if (PluvioPromoWrapper* promo = pluvioPromoWrapper.Get(); promo && !_leaving) promo->ShowPluvioPromo();
}

void WinPanel::ShowNextButton(bool tryToShowOptionalButtons) {
  if (Button* b = btnNext.Get()) {
    b->GetObject()->SetActive(true);
    b->GetTransform().SetLocalScale(Vec3(1.0f));
  }
  if (!tryToShowOptionalButtons) return;
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  GameManager* gm = GameManager::Instance();
  const SessionData* session = gm ? gm->GetSessionData() : nullptr;
  // Without a session the index is 0, so an offer appears only if its configured first level is 0
  // or lower.
  const int levelIndex = session ? session->GetLevelIndex() : 0;
  if (levelIndex >= config.showShopOptionFromLevelIndex) {
    ShowShopButton();
    // The shop button takes the pulse from Next only when the player's coins already cover the
    // next random ball.
    if (GameData::HasInst() && GameData::Inst().GetStarCoins() >= GameUtils::GetNextRandomBallPrice())
      SetFocusOnShopButton(true);
  }
  // Comes after the shop button, because ShowNoAdsButton looks at that button to decide whether
  // the shared row stays visible.
  if (levelIndex >= config.showNoAdsOptionFromLevelIndex) ShowNoAdsButton();
}

namespace {
bool ActiveSelf(const Component* c) {
  return c && c->GetObject()->ActiveSelf();
}
// Switches a button's pulse on or off; a pulse switched off leaves the button at its own size.
void SetPulse(Button* button, bool on) {
  Animator* a = button ? button->GetComponent<Animator>() : nullptr;
  if (!a) return;
  a->SetEnabled(on);
  if (!on) button->GetTransform().SetLocalScale(Vec3(1.0f));
}
}  // namespace

void WinPanel::ShowShopButton() {
  if (Button* b = shopButton.Get()) b->GetObject()->SetActive(true);
  if (SceneObject* row = optionalButtons.Get()) row->SetActive(true);
}

void WinPanel::ShowNoAdsButton() {
  const bool offered = PluvioGameConfig::Current().InAppPurchasesEnabled() && !Pluvio::isPremium();
  if (Button* b = noAdsButton.Get()) b->GetObject()->SetActive(offered);
  // The row also holds the shop button, so it is hidden only when neither offer is there.
  if (SceneObject* row = optionalButtons.Get()) row->SetActive(offered || ActiveSelf(shopButton.Get()));
}

// Exactly one of the two buttons is asked to pulse: focus on the shop stills Next, and taking it
// away sets Next pulsing.
void WinPanel::SetFocusOnShopButton(bool focus) {
  _shopFocused = focus;
  SetPulse(shopButton.Get(), focus);
  SetPulse(btnNext.Get(), !focus);
}

void WinPanel::NoAdsClick() {
  SettingsPanel::NoAdsPurchaseFn& purchase = SettingsPanel::NoAdsPurchase();
  // The purchase function is a replaceable hook and may be empty.
  if (!purchase) {
    Log::Warning("WinPanel: the no-ads purchase is not available in this build");
    return;
  }
  // Only a Ref to the button is captured, so the answer may come after the panel is gone. A failed
  // purchase leaves the button in place for another try.
  Ref<Button> button = noAdsButton;
  purchase(PurchaseContext, [button](bool success) {
    if (Button* b = button.Get(); b && success) b->GetObject()->SetActive(false);
  });
}

void WinPanel::ShowShop() {
  // Not undone in OnShopHidden, so after a visit to the shop it is Next that pulses.
  SetFocusOnShopButton(false);
  // The gauge is hidden, and later brought back, only if this win showed it; otherwise closing the
  // shop would reveal a gauge that was never filled in.
  if (SceneObject* gauge = cupMetaUIPanel.Get(); gauge && _gaugeShown) gauge->SetActive(false);
  if (StarPanel* stars = starPanel.Get()) stars->GetObject()->SetActive(false);
  if (ShopScreen* shop = _shopScreen.Get()) shop->ShowWith(nullptr);
}

void WinPanel::OnShopHidden() {
  if (!_shown) return;
  if (SceneObject* gauge = cupMetaUIPanel.Get(); gauge && _gaugeShown) gauge->SetActive(true);
  if (StarPanel* stars = starPanel.Get()) stars->GetObject()->SetActive(true);
  if (PluvioPromoWrapper* promo = pluvioPromoWrapper.Get()) promo->HidePluvioPromo();
}

// Offers the finished cup: the ad button appears at once, while the decline button starts at zero
// size and grows only after the configured delay.
void WinPanel::OnCupFullFillCompleted() {
  if (RewardedButtonHandler* getCup = btnGetCup.Get()) getCup->GetObject()->SetActive(true);
  Button* lose = btnLoseCup.Get();
  if (!lose) return;
  lose->GetObject()->SetActive(true);
  Transform& t = lose->GetTransform();
  t.SetLocalScale(Vec3(0.0f));
  _loseCupGrow.Kill();
  _loseCupGrow = Tweens::Scale(t, 1.0f, LoseCupGrowSeconds)
                     .SetDelay(PluvioGameConfig::Current().loseCupButtonDelaySeconds);
}

void WinPanel::OnGetCupRewardedShown(bool success) {
  if (!success || rewardGiven) return;  // an ad closed early changes nothing
  // Also read by the lambda given to the button handler in Init, so it must be set for a granted
  // cup whatever happens to the animations below.
  rewardGiven = true;
  GameUtils::ReceiveCupToUnlock();
  if (Animator* a = getCupButtonAnimator.Get()) a->SetTrigger(TriggerDisappear);
  // The decline button may still be waiting to grow. It is stopped and hidden, so a cup already
  // received cannot be discarded.
  _loseCupGrow.Kill();
  if (Button* lose = btnLoseCup.Get()) lose->GetObject()->SetActive(false);
  StartRoutine(CupReceived());
}

// Fills the gauge and returns whether it is in use. It sets _gaugeOffersCup, which Appear reads
// right after, and clears it first so that the early returns leave Next available.
bool WinPanel::ShowCupGauge() {
  _gaugeOffersCup = false;
  SceneObject* holder = cupMetaUIPanel.Get();
  CupMetaUIPanel* gauge = holder ? holder->GetComponent<CupMetaUIPanel>() : nullptr;
  if (!gauge || !GameData::HasInst() || !PluvioGameConfig::Current().IsCupsFillingMetaEnable()) return false;
  CupsData& cups = GameData::Inst().GetCupsData();
  const CupData* cup = cups.GetCupToUnlock();
  if (!cup) return false;
  const float target = static_cast<float>(cup->GetUnlockPointsTarget());
  const int points = cups.GetCupUnlockProgressPoints();
  _gaugeOffersCup = cups.IsCupUnlockProgressTargetReached();
  gauge->Init(this);
  // The win's point is already counted, so the gauge runs from points - 1 to points: with 3 points
  // of 5 it goes from 0.4 to 0.6. The max keeps the start at 0 when there are no points yet.
  gauge->Show(cup->Style.cup.Path(), static_cast<float>(std::max(0, points - 1)) / target,
              static_cast<float>(points) / target, _gaugeOffersCup);
  return true;
}

Routine WinPanel::CupReceived() {
  if (SceneObject* holder = cupMetaUIPanel.Get())
    if (CupMetaUIPanel* gauge = holder->GetComponent<CupMetaUIPanel>()) gauge->AnimateReceivedState();
  co_await WaitSeconds(CupReceivedWait);
  // After a cup: no shop or no-ads offer.
  ShowNextButton(false);
}

void WinPanel::OnNextClick() {
  StartLeaving();
}

void WinPanel::OnLoseCupClick() {
  // Checked here as well as in StartLeaving, because the cup must not be discarded once the panel
  // is already leaving.
  if (_leaving) return;
  GameUtils::DiscardCupToUnlock();
  StartLeaving();
}

void WinPanel::StartLeaving() {
  if (_leaving) return;  // a second tap starts nothing
  _leaving = true;
  _next.Reset();
  _loseCup.Reset();
  StartRoutine(Leave());
}

Routine WinPanel::Leave() {
  if (PluvioPromoWrapper* promo = pluvioPromoWrapper.Get()) promo->HidePluvioPromo();
  // The pulse animator is stopped before the button shrinks, since both work on its scale.
  SetPulse(btnNext.Get(), false);
  for (Button* b : {btnNext.Get(), btnLoseCup.Get()})
    if (b && b->GetObject()->ActiveSelf()) Tweens::Scale(b->GetTransform(), 0.0f, LeaveButtonsSeconds);
  StarCounter* counter = _starCounter.Get();
  RectTransform* icon = counter ? counter->StarIconRect() : nullptr;
  // The stars need the counter's icon as their target and take its size along; without the panel
  // or the icon the amount is added directly.
  if (StarPanel* stars = starPanel.Get(); stars && icon) {
    stars->MoveStars(*icon, icon->Size(), _deltaStars);
  } else if (CurrencyVisualData* shown = ShownCoins()) {
    shown->ChangeAmount(_deltaStars);  // nowhere to fly to: the coins show at once
  }
  // Gives the shrinking buttons and flying stars their time before the restart.
  co_await WaitSeconds(LeaveWait);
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
    // The lambda captures nothing, because SkipLevel does not use the panel; a result that comes
    // after the panel is gone still skips the level.
    skip->Init("ad_rewarded_skip_level_fail", [](bool success) { SkipLevel(success); });
    skip->GetObject()->SetActive(false);
  }
  // A new level starts a new count.
  const int level = GameData::HasInst() ? GameData::Inst().GetCurrentLevelIndex() : 0;
  PrefsNonNegativeIntValue counted(KeyNumberLevelFail, 0);
  // The count belongs to the level stored beside it. With 4 stored and level 5 current, 5 is
  // stored and the count returns to 0; a retry of level 5 finds 5 and keeps counting.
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
  // Counted before the comparison, so the present failure is included: with a threshold of 3, the
  // skip button appears on the third failure.
  _countLevelFailOnLevel.AddValue(1);
  if (RewardedButtonHandler* skip = skipLevelButton.Get())
    skip->GetObject()->SetActive(_countLevelFailOnLevel.GetValue() >=
                                 PluvioGameConfig::Current().showSkipButtonAfterFailsAmount);
  GameManager* gm = GameManager::Instance();
  if (gm)
    if (HapticService* haptic = gm->HapticService()) haptic->MakeFailScreen();
  // The vibration above comes at once, while the sound and the panel wait in the routine, which
  // runs on the host.
  host.StartRoutine(Appear());
}

Routine FailPanel::Appear() {
  // A second: the lasso's red flash is over, and the field has shown what went wrong.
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
  // An ad that was not watched to the end skips nothing.
  if (!success) return;
  if (GameManager* gm = GameManager::Instance()) gm->SkipLevel();
}

void SimpleScreen::Describe(Fields<SimpleScreen>& f) {
  f.Field("closeButton", &SimpleScreen::closeButton);
}
void SimpleScreen::Awake() {
  if (Button* b = closeButton.Get()) _close = b->onClick.Subscribe([this] { Close(); });
}

// A new listener replaces the one before it without calling it. An empty one is allowed, since
// Close tests it.
void SimpleScreen::ShowWith(std::function<void()> closeListener) {
  _closeListener = std::move(closeListener);
  UIScreen::Show();
}

void SimpleScreen::Close() {
  // Hidden before the listener runs, so a listener that opens another screen does so after this
  // one has been told to hide.
  Hide();
  if (std::function<void()> listener = std::move(_closeListener)) listener();
}

}  // namespace cf
