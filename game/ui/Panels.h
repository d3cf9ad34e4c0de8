#pragma once
// The screens the UI manager routes to at the end of a level and between levels. What they show
// beyond the essentials (stars, the cup gauge, prizes, skins) comes with the meta game; for now:
// - WinPanel: "Level N complete!" and Next, which goes to the next level behind an interstitial.
// - FailPanel: "Level N failed", why (the session's fail reason), Retry behind an interstitial
//   and, from the second fail on the same level, Skip for a rewarded ad. It appears 1 s after
//   the failure, so the field shows what went wrong first.
// - ChestRoomPanel, InLevelShopPanel, ShopScreen: a titled screen with a close button; closing
//   calls the listener given to Show.
#include <functional>
#include <string>

#include "engine/routines/Routine.h"
#include "game/core/Prefs.h"
#include "game/ui/Widgets.h"

namespace cf {

template <class T>
class Fields;
class Button;
class LocalizedText;
class RewardedButtonHandler;
class ShopScreen;
class Text;
enum class LevelFailReason;

class WinPanel : public UIScreen {
 public:
  Ref<Button> btnNext, shopButton;
  Ref<LocalizedText> labelLevel;

  static void Describe(Fields<WinPanel>& f);
  void Init(ShopScreen* shopScreen);
  void Show(int deltaStars, float showDelay);
  void OnNextClick();
  int DeltaStars() const { return _deltaStars; }

 private:
  Routine Appear(float delay);
  Ref<ShopScreen> _shopScreen;
  int _deltaStars = 0;
  bool _leaving = false;
  Subscription _next, _shop;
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

class ChestRoomPanel : public SimpleScreen {
 public:
  static void Describe(Fields<ChestRoomPanel>& f);
};
class InLevelShopPanel : public SimpleScreen {
 public:
  static void Describe(Fields<InLevelShopPanel>& f);
};
class ShopScreen : public SimpleScreen {
 public:
  static void Describe(Fields<ShopScreen>& f);
};

}  // namespace cf
