/*
 * Runs the settings screen's switches and purchase buttons, the consent button and the timed
 * message popup. The settings panel looks up its animators and the stored settings once in Init,
 * so Init has to run before Show for the switches to do anything; Show then wires the clicks and
 * CloseClick drops them. Purchases go through two process-wide function slots, and while a slot is
 * empty its button only logs. The popup counts down in Update and ends in Hide, which leaves the
 * switching off to the hide clip when there is an animator with a controller.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SettingsData.h"
#include "kit/Pluvio.h"

namespace cf {

void GdprButton::Describe(Fields<GdprButton>& f) {
  f.Field("button", &GdprButton::button);
}

void GdprButton::Awake() {
  if (!button) button = GetComponent<Button>();
  if (Button* b = button.Get()) _click = b->onClick.Subscribe([this] { GdprRevoke(); });
  UpdateState();
}

// An empty answer counts as no, so the button stays hidden while the kit has no value.
// SettingsPanel::Show calls this again on each opening, which picks up an answer that came after
// Awake.
void GdprButton::UpdateState() {
  const std::optional<bool> applies = Pluvio::isGdprApplicable();
  GetObject()->SetActive(applies.has_value() && *applies);
}

void GdprButton::GdprRevoke() {
  Pluvio::revokeGdprConsent();
}

// The slot is a function-local static, made on the first call, so it can be filled or tested at
// any point of startup. The reference is writable: assigning to it installs the flow for all
// panels at once.
SettingsPanel::NoAdsPurchaseFn& SettingsPanel::NoAdsPurchase() {
  static NoAdsPurchaseFn f;
  return f;
}
std::function<void()>& SettingsPanel::RestorePurchases() {
  static std::function<void()> f;
  return f;
}

void SettingsPanel::Describe(Fields<SettingsPanel>& f) {
  f.Field("soundButton", &SettingsPanel::soundButton)
      .Field("hapticButton", &SettingsPanel::hapticButton)
      .Field("closeButton", &SettingsPanel::closeButton)
      .Field("noAdsButton", &SettingsPanel::noAdsButton)
      .Field("restorePurchasesButton", &SettingsPanel::restorePurchasesButton)
      .Field("gdprButton", &SettingsPanel::gdprButton)
      .Field("backgroundClickHandler", &SettingsPanel::backgroundClickHandler)
      .Field("hapticPanel", &SettingsPanel::hapticPanel);
}

void SettingsPanel::Init() {
  _soundToggleAnimator = soundButton ? soundButton->GetComponent<Animator>() : nullptr;
  _hapticToggleAnimator = hapticButton ? hapticButton->GetComponent<Animator>() : nullptr;
  _settingsData = GameData::HasInst() ? &GameData::Inst().GetSettings() : nullptr;
}

// Goes from 0 after CloseClick up to 6 after Show; a missing button leaves its subscription
// unconnected and lowers the count. The consent button's click is not counted, since GdprButton
// holds it itself.
int SettingsPanel::WiredCount() const {
  int n = 0;
  for (const Subscription* s : {&_sound, &_haptic, &_close, &_noAds, &_background, &_restore})
    n += s->Connected() ? 1 : 0;
  return n;
}

void SettingsPanel::Show() {
  if (GdprButton* g = gdprButton.Get()) g->UpdateState();
  auto wire = [](Ref<Button>& b, Subscription& s, std::function<void()> fn) {
    if (Button* button = b.Get()) s = button->onClick.Subscribe(std::move(fn));
  };
  wire(soundButton, _sound, [this] { SetSound(); });
  wire(hapticButton, _haptic, [this] { SetHaptic(); });
  wire(closeButton, _close, [this] { CloseClick(); });
  wire(noAdsButton, _noAds, [this] { NoAdsClick(); });
  if (BackgroundClickHandler* bg = backgroundClickHandler.Get())
    _background = bg->onClick.Subscribe([this] { CloseClick(); });
  wire(restorePurchasesButton, _restore, [this] { RestorePurchasesClick(); });
  UIScreen::Show();
  UpdateSettingsValue();
  SetNoAdsSectionVisibility(PluvioGameConfig::Current().InAppPurchasesEnabled() && !Pluvio::isPremium());
}

void SettingsPanel::UpdateSettingsValue() {
  if (!_settingsData) return;
  if (_soundToggleAnimator) _soundToggleAnimator->SetBool(ON, _settingsData->IsSoundOn());
  if (_hapticToggleAnimator) _hapticToggleAnimator->SetBool(ON, _settingsData->IsHapticOn());
}

void SettingsPanel::SetSound() {
  if (!_settingsData) return;
  _settingsData->ToggleSound();
  if (_soundToggleAnimator) _soundToggleAnimator->SetBool(ON, _settingsData->IsSoundOn());
}

void SettingsPanel::SetHaptic() {
  if (!_settingsData) return;
  _settingsData->ToggleHaptic();
  if (_hapticToggleAnimator) _hapticToggleAnimator->SetBool(ON, _settingsData->IsHapticOn());
}

void SettingsPanel::NoAdsClick() {
  if (!NoAdsPurchase()) {
    Log::Warning("SettingsPanel: the no-ads purchase is not available in this build");
    return;
  }
  // The purchase may answer long after the click. The callback holds a Ref and looks the panel up
  // again, so an answer for a panel that is gone is dropped.
  Ref<SettingsPanel> self(this);
  NoAdsPurchase()(PurchaseContext, [self](bool success) {
    if (SettingsPanel* p = self.Get()) p->OnNoAdsPurchaseResult(success);
  });
}

void SettingsPanel::OnNoAdsPurchaseResult(bool success) {
  if (success) SetNoAdsSectionVisibility(false);
}

void SettingsPanel::RestorePurchasesClick() {
  if (!RestorePurchases()) {
    Log::Warning("SettingsPanel: restoring purchases is not available in this build");
    return;
  }
  RestorePurchases()();
}

void SettingsPanel::SetNoAdsSectionVisibility(bool visible) {
  for (Ref<Button>* b : {&noAdsButton, &restorePurchasesButton})
    if (Button* button = b->Get()) button->GetObject()->SetActive(visible);
}

void SettingsPanel::CloseClick() {
  for (Subscription* s : {&_sound, &_haptic, &_close, &_noAds, &_background, &_restore}) s->Reset();
  Hide();
}

void InteractionBlockerPopup::Describe(Fields<InteractionBlockerPopup>& f) {
  f.Field("messageText", &InteractionBlockerPopup::messageText)
      .Field("loader", &InteractionBlockerPopup::loader);
}

void InteractionBlockerPopup::Show(float duration, const std::string& messageKey, bool showLoadingIndicator) {
  if (GetObject()->ActiveSelf()) {
    // Shown again while hiding: the pending hide is cancelled, a running hide clip is undone.
    if (Animator* a = GetComponent<Animator>()) {
      // A trigger not yet consumed would start the hide clip right after this call.
      a->ResetTrigger(TriggerHide);
      if (const AnimatorController* c = a->Controller()) {
        const std::string& shown = c->States()[static_cast<std::size_t>(c->DefaultState())].name;
        if (!a->IsInState(shown)) a->Play(shown, 1.0f);
      }
    }
  } else {
    GetObject()->SetActive(true);
  }
  // A positive duration starts the countdown; zero or less leaves the popup up until Hide is
  // called. Showing again replaces the time left: 2 seconds over a remaining 0.5 gives 2, not 2.5.
  _hideAfter = duration;
  if (SceneObject* l = loader.Get()) l->SetActive(showLoadingIndicator);
  if (Text* t = messageText.Get()) t->SetText(Pluvio::getLocalizedString(messageKey));
}

void InteractionBlockerPopup::Update() {
  if (_hideAfter <= 0.0f) return;
  // Unscaled time keeps the countdown running while the game's time scale is zero.
  _hideAfter -= Time::UnscaledDeltaTime();
  if (_hideAfter <= 0.0f) Hide();
}

void InteractionBlockerPopup::Hide() {
  // Zeroing the countdown first stops Update from firing a second hide while the clip plays.
  _hideAfter = 0.0f;
  if (!GetObject()->ActiveSelf()) return;
  Animator* a = GetComponent<Animator>();
  if (a && a->Controller())
    a->SetTrigger(TriggerHide);
  else
    HideCompleted();
}

void InteractionBlockerPopup::HideCompleted() {
  GetObject()->SetActive(false);
}

}  // namespace cf
