#pragma once
// The screens the UI manager routes to at the end of a level and between levels.
//
// - WinPanel: "Level N complete!", the level's stars growing in, the cup gauge (the cup being
//   unlocked, filling with this win's point; a full one is offered for a rewarded ad), from level index 5 the
//   no-ads offer and from 10 the shop (focused when the coins cover the next ball), and Next: the stars fly
//   into the coin counter (the new ones adding a coin each) and the next level loads behind an interstitial.
//   Next works once.
// - FailPanel: "Level N failed" and why (the session's fail reason), Retry behind an interstitial
//   and, from the second fail on the same level, Skip for a rewarded ad. It appears a second after
//   the failure, once the level's red failure flashes are over, so the field shows what went wrong
//   first.
#include <functional>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/Prefs.h"
#include "game/ui/CupMetaUIPanel.h"
#include "game/ui/ShopScreen.h"
#include "game/ui/Widgets.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Button;
class CurrencyVisualData;
class LocalizedText;
class PluvioPromoWrapper;
class RewardedButtonHandler;
class SceneObject;
class SessionData;
class StarCounter;
class StarManager;
class StarPanel;
class Text;
enum class LevelFailReason;

class WinPanel : public UIScreen, public CupMetaUIPanel::CupMetaController {
 public:
  static constexpr const char* TriggerDisappear = "disappear";
  static constexpr const char* PurchaseContext = "win_panel";
  static constexpr float PromoDelay = 0.5f;
  static constexpr float LeaveButtonsSeconds = 0.2f;
  static constexpr float LeaveWait = 1.5f;
  static constexpr float LoseCupGrowSeconds = 0.5f;
  static constexpr float CupReceivedWait = 0.5f;

  Ref<Button> btnNext;
  Ref<RewardedButtonHandler> btnGetCup;  // takes the offered cup for a rewarded ad
  Ref<Button> btnLoseCup;                // declines it
  Ref<Animator> getCupButtonAnimator;    // its trigger "disappear" plays the exit
  Ref<LocalizedText> labelLevel;
  Ref<SceneObject> cupMetaUIPanel;  // the cup gauge (a CupMetaUIPanel)
  Ref<StarPanel> starPanel;
  Ref<Button> shopButton, noAdsButton;
  Ref<SceneObject> optionalButtons;            // the row of the shop and no-ads offers
  Ref<PluvioPromoWrapper> pluvioPromoWrapper;  // the cross-promotion box and its idle wait
  bool rewardGiven = false;

  static void Describe(Fields<WinPanel>& f);
  void Init(ShopScreen* shopScreen, StarCounter* counter);
  // Appears `showDelay` seconds later (the wait runs on the UI manager: the panel is inactive).
  void Show(int deltaStars, float showDelay);
  void OnNextClick();
  void OnLoseCupClick();
  void OnGetCupRewardedShown(bool success);
  void ShowNextButton(bool tryToShowOptionalButtons);
  void SetFocusOnShopButton(bool focus);
  void ShowShop();
  // The skins shop opened from the panel has closed: the gauge and the stars come back.
  void OnShopHidden();
  void ShowNoAdsButton();
  void ShowShopButton();
  // The cup gauge's calls: a partly filled gauge needs nothing; a full one offers the cup.
  void OnCupPartialFillCompleted() override {}
  void OnCupFullFillCompleted() override;

  int DeltaStars() const { return _deltaStars; }
  bool IsLeaving() const { return _leaving; }
  bool IsShopFocused() const { return _shopFocused; }

 private:
  Routine Appear(float delay);
  Routine Leave();
  Routine CupReceived();
  // Shows the gauge when a cup is being unlocked; false when there is none to show.
  bool ShowCupGauge();
  void NoAdsClick();
  void StartLeaving();
  Ref<ShopScreen> _shopScreen;
  Ref<StarManager> _starManager;
  Ref<StarCounter> _starCounter;
  int _deltaStars = 0;
  bool _leaving = false;
  bool _gaugeShown = false;
  bool _gaugeOffersCup = false;
  bool _shopFocused = false;
  Subscription _next, _shop, _loseCup, _noAds, _shopClosed, _starFinished;
  Tween _loseCupGrow;
};

class FailPanel : public UIScreen {
 public:
  static constexpr float ShowDelay = 1.0f;
  static constexpr const char* KeyNumberLevelFail = "KeyNumberLevelFail";
  static constexpr const char* KeyCountFailOnLevel = "KeyCountFailOnLevel";

  Ref<Button> btnRestart;
  Ref<LocalizedText> labelLevel;
  Ref<Text> reasonTitle, reasonHint;
  Ref<RewardedButtonHandler> skipLevelButton;

  FailPanel();
  static void Describe(Fields<FailPanel>& f);
  void Init();
  // Counts the fail at once; the panel itself appears ShowDelay later (`host` runs the wait: the
  // panel is inactive until then).
  void Show(Component& host);
  void OnRestartClick();
  static void SkipLevel(bool success);
  int FailCount() const { return _countLevelFailOnLevel.GetValue(); }

  // The text keys of what went wrong, by reason.
  struct ReasonKeys {
    const char* title;
    const char* hint;
  };
  static ReasonKeys KeysFor(LevelFailReason reason);

 private:
  Routine Appear();
  PrefsNonNegativeIntValue _countLevelFailOnLevel;
  Subscription _restart;
};

// A screen the meta game fills later: a title and a close button.
class SimpleScreen : public UIScreen {
 public:
  Ref<Button> closeButton;
  static void Describe(Fields<SimpleScreen>& f);
  void Awake() override;
  void ShowWith(std::function<void()> closeListener);
  void Close();

 private:
  std::function<void()> _closeListener;
  Subscription _close;
};

}  // namespace cf
