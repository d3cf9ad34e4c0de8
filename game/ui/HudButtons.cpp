/*
 * Shows, hides and enables the heads-up buttons in answer to session events and to whether a
 * rewarded ad is ready. The settings and skip buttons follow the session's state through
 * subscriptions, while the rewarded button polls the ads service from Update. The skip handler
 * sits on top of a rewarded button: it hands its callback to that button's Init, the ad result
 * comes back through it, and a success goes on to the game manager. Init has to run before either
 * component reacts to anything.
 */
#include "game/ui/HudButtons.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTweens.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/services/AdsService.h"
#include "game/services/AnalyticsEvents.h"
#include "game/ui/SettingsPanel.h"

namespace cf {

namespace {
constexpr float kFadeSeconds = 0.1f;
}

void SettingsButton::Describe(Fields<SettingsButton>& f) {
  f.Field("image", &SettingsButton::image).Field("btn", &SettingsButton::btn);
}

// Marks the button as shown without touching the object or the image, so it expects both to be
// visible already. Show would return early in that state, which is why the draw subscription is
// made here as well.
void SettingsButton::Init(SettingsPanel* panel, SessionData& session) {
  _sessionData = &session;
  _shown = true;
  _drawInput = session.OnDrawInput.Subscribe([this] { OnDrawInput(); });
  _stateChanged = session.OnStateChanged.Subscribe([this] { OnStateChanged(); });
  Ref<SettingsPanel> target(panel);
  if (Button* b = btn.Get())
    _click = b->onClick.Subscribe([target] {
      if (SettingsPanel* p = target.Get()) p->Show();
    });
}

void SettingsButton::OnStateChanged() {
  if (!_sessionData) return;
  if (_sessionData->IsLassoPhaseState(LassoPhaseState::Draw) ||
      _sessionData->IsBorderPhaseState(BorderPhaseState::Draw))
    Show();
  else
    Hide();
}

void SettingsButton::Show() {
  if (_shown) return;
  // Hide dropped this subscription, so it is renewed for the next stroke.
  if (_sessionData) _drawInput = _sessionData->OnDrawInput.Subscribe([this] { OnDrawInput(); });
  GetObject()->SetActive(true);
  // A fade-out still running ends by switching the object off. If Show comes 0.05 s into the 0.1 s
  // fade, leaving it alive would hide the button again 0.05 s later.
  _fade.Kill();
  if (Image* i = image.Get()) _fade = UiTweens::Fade(*i, 1.0f, kFadeSeconds);
  _shown = true;
}

void SettingsButton::Hide() {
  if (!_shown) return;
  _drawInput.Reset();
  _fade.Kill();
  Ref<SceneObject> self(GetObject());
  if (Image* i = image.Get()) {
    // The object stays active until the fade ends, but _shown turns false at once, so a Show
    // during the fade is not refused.
    _fade = UiTweens::Fade(*i, 0.0f, kFadeSeconds).OnComplete([self] {
      if (SceneObject* o = self.Get()) o->SetActive(false);
    });
  } else {
    GetObject()->SetActive(false);
  }
  _shown = false;
}

void RewardedButtonHandler::Describe(Fields<RewardedButtonHandler>& f) {
  f.Field("button", &RewardedButtonHandler::button)
      .Field("iconGroup", &RewardedButtonHandler::iconGroup)
      .Field("buttonAnimator", &RewardedButtonHandler::buttonAnimator)
      .Field("buttonShineAnimator", &RewardedButtonHandler::buttonShineAnimator);
}

void RewardedButtonHandler::Init(std::string place, std::function<void(bool)> onClickResultAction,
                                 std::function<bool()> preClickHandler) {
  _place = std::move(place);
  _onClickResultAction = std::move(onClickResultAction);
  _preClickHandler = std::move(preClickHandler);
  if (!button) button = GetComponent<Button>();
  if (_onClickResultAction) {
    if (Button* b = button.Get()) {
      // Drops every listener on the button, including those added elsewhere, so that a click runs
      // OnClick once even after a second Init.
      b->onClick.Clear();
      _click = b->onClick.Subscribe([this] { OnClick(); });
    }
  } else {
    Log::Error("Forgot to provide not null onClick action");
  }
  _initialized = true;
  // OnEnable does nothing before Init, so a button that is already active catches up here; an
  // inactive one does it when enabled.
  if (IsActiveAndEnabled()) EnableStep();
}

void RewardedButtonHandler::OnEnable() {
  if (_initialized) EnableStep();
}

void RewardedButtonHandler::EnableStep() {
  // Forced, because the state starts as RewardedNotAvailable: if no ad is ready, an unforced
  // refresh would see no change and leave the widgets unset.
  RefreshState(true);
  _refreshDelay = RefreshDelayDuration;
  AnalyticsEvents::RewardedOffer(_place);
}

void RewardedButtonHandler::Update() {
  if (!_initialized || _forceFreeReward) return;
  _refreshDelay -= Time::UnscaledDeltaTime();
  if (_refreshDelay > 0.0f) return;
  RefreshState(false);
  // Restarts from the full 0.5 s instead of carrying the overshoot, so a long frame leads to one
  // check, not several.
  _refreshDelay = RefreshDelayDuration;
}

bool RewardedButtonHandler::IsRewardedAvailable() const {
  if (_place.empty()) {
    Log::Error("Placement is not set (rewarded button \"" + GetObject()->Name() + "\")");
    return false;
  }
  return AdsService::IsRewardedAvailable(_place);
}

void RewardedButtonHandler::RefreshState(bool force) {
  // A forced free reward short-circuits the check, so neither the ads service nor the empty
  // placement error is reached.
  const RewardedButtonState state = _forceFreeReward || IsRewardedAvailable()
                                        ? RewardedButtonState::RewardedAvailable
                                        : RewardedButtonState::RewardedNotAvailable;
  if (force || state != _currentState) SetState(state);
  if (Animator* icons = iconGroup.Get()) icons->GetObject()->SetActive(!_forceFreeReward);
}

void RewardedButtonHandler::SetState(RewardedButtonState state) {
  _currentState = state;
  const bool available = state == RewardedButtonState::RewardedAvailable;
  if (Animator* icons = iconGroup.Get()) icons->SetBool("loaderActive", !available);
  if (Button* b = button.Get()) b->interactable = available;
  if (Animator* a = buttonAnimator.Get()) a->SetEnabled(available);
  if (Animator* a = buttonShineAnimator.Get()) a->SetEnabled(available);
  // Called last, so the listener already sees the new state and updated widgets.
  if (_stateChangeListener) _stateChangeListener(state);
}

void RewardedButtonHandler::SetForceFreeReward(bool value) {
  _forceFreeReward = value;
  RefreshState(true);
}

void RewardedButtonHandler::OnClick() {
  // A pre-click handler that returns true consumes the click: no reward and no ad.
  if (_preClickHandler && _preClickHandler()) return;
  if (!_onClickResultAction) return;
  if (_forceFreeReward) {
    _onClickResultAction(true);
    return;
  }
  // The result may arrive after this button is gone, so the callback goes through a reference and
  // checks it.
  Ref<RewardedButtonHandler> self(this);
  AdsService::ShowRewarded(_place, [self](bool success) {
    if (RewardedButtonHandler* h = self.Get())
      if (h->_onClickResultAction) h->_onClickResultAction(success);
  });
}

SkipButtonHandler::SkipButtonHandler(RewardedButtonHandler* btnSkip, SessionData& sessionData)
    : _btnSkip(btnSkip), _sessionData(&sessionData) {
  // The callback captures this, so the handler must stay at its address while the button can still
  // deliver a result.
  if (btnSkip) btnSkip->Init("ad_rewarded_skip_level_hud", [this](bool success) { OnSkipClick(success); });
}

void SkipButtonHandler::SetActive() {
  if (!_sessionData) return;
  _stateChanged = _sessionData->OnStateChanged.Subscribe([this] { OnStateChanged(); });
  OnStateChanged();
}

void SkipButtonHandler::OnStateChanged() {
  RewardedButtonHandler* b = _btnSkip.Get();
  const SessionData* session = _sessionData.Get();
  if (!b || !session) return;
  const SessionData& s = *session;
  bool visible = true;
  // The border phase is tested first, so a lasso Success does not count while it runs.
  if (s.GetGameState() == GameState::BorderPhase) {
    visible =
        !s.IsBorderPhaseState(BorderPhaseState::Fail) && !s.IsBorderPhaseState(BorderPhaseState::Success);
  } else if (s.IsLassoPhaseState(LassoPhaseState::Fail)) {
    visible = false;
  } else if (s.IsLassoPhaseState(LassoPhaseState::Success)) {
    const ChunkedLevel* level = s.GetCurrentLevel();
    // A won lasso hides the button only on a lasso-only level; with no current level it stays
    // visible.
    visible = !(level && level->IsSoloLassoChunkedLevel());
  }
  b->GetObject()->SetActive(visible);
}

void SkipButtonHandler::OnSkipClick(bool success) {
  if (!success) return;
  if (GameManager* gm = GameManager::Instance()) gm->SkipLevel();
}

}  // namespace cf
