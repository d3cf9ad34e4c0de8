#pragma once
// The settings panel, its consent button and the blocking message popup.
//
// SettingsPanel: sound and haptics switches that act at once and are stored (SettingsData), the
// no-ads and restore buttons (shown only while purchases are enabled and the player is not
// premium), the consent button, a close button and a backdrop whose click closes the panel. Every
// listener that Show wires is unwired by CloseClick, so reopening wires each exactly once. Each
// switch's animator shows its state through the flag "on".
//
// GdprButton: shown only while the kit says consent rules apply; a click revokes the consent (the
// kit runs the consent flow).
//
// InteractionBlockerPopup: a full-screen popup that blocks input and shows a message (optionally
// with a busy indicator); it hides after its duration, or when its caller hides it. Hiding fires
// the animator's "hide"; the clip ends by calling HideCompleted, which switches it off.
#include <functional>
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/ui/Widgets.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Button;
class SceneObject;
class SettingsData;
class Text;

class GdprButton : public Component {
 public:
  Ref<Button> button;
  static void Describe(Fields<GdprButton>& f);
  void Awake() override;
  void UpdateState();
  void GdprRevoke();

 private:
  Subscription _click;
};

class SettingsPanel : public UIScreen {
 public:
  static constexpr const char* ON = "on";

  Ref<Button> soundButton, hapticButton, closeButton, noAdsButton, restorePurchasesButton;
  Ref<GdprButton> gdprButton;
  Ref<BackgroundClickHandler> backgroundClickHandler;
  Ref<SceneObject> hapticPanel;

  // The purchase flows, set by the purchases service once it exists: the no-ads purchase, from a
  // screen named by `context` ("settings_panel", "win_panel"; its callback says whether it went
  // through), and the restore. Without them the buttons log. The win panel's no-ads offer uses the
  // same purchase.
  using NoAdsPurchaseFn = std::function<void(const std::string& context, std::function<void(bool)>)>;
  static constexpr const char* PurchaseContext = "settings_panel";
  static NoAdsPurchaseFn& NoAdsPurchase();
  static std::function<void()>& RestorePurchases();

  static void Describe(Fields<SettingsPanel>& f);

  void Init();
  void Show() override;
  void CloseClick();
  void SetSound();
  void SetHaptic();
  void NoAdsClick();
  void OnNoAdsPurchaseResult(bool success);
  void RestorePurchasesClick();
  void UpdateSettingsValue();
  void SetNoAdsSectionVisibility(bool visible);

  // How many listeners Show wired that CloseClick has not unwired yet (tests).
  int WiredCount() const;

 private:
  Ref<Animator> _soundToggleAnimator;
  Ref<Animator> _hapticToggleAnimator;
  SettingsData* _settingsData = nullptr;
  Subscription _sound, _haptic, _close, _noAds, _background, _restore;
};

class InteractionBlockerPopup : public Component {
 public:
  static constexpr const char* TriggerHide = "hide";
  static constexpr bool DontUseLocalization = false;

  Ref<Text> messageText;
  Ref<SceneObject> loader;

  static void Describe(Fields<InteractionBlockerPopup>& f);

  void ShowLoading(float duration, const std::string& messageKey) { Show(duration, messageKey, true); }
  void ShowStatic(float duration, const std::string& messageKey) { Show(duration, messageKey, false); }
  void Show(float duration, const std::string& messageKey, bool showLoadingIndicator);
  void Hide();
  void HideCompleted();
  void Update() override;

  float HideAfter() const { return _hideAfter; }

 private:
  float _hideAfter = 0.0f;
};

}  // namespace cf
