#pragma once
// The heads-up buttons and the rewarded-ad button widget.
//
// - SettingsButton: visible while the player may draw (lasso or border state Draw), gone as soon
//   as a stroke starts; fades in and out in 0.1 s; opens the settings panel.
// - RewardedButtonHandler: a button that gives its reward for a watched rewarded ad (or at once
//   when a free reward is forced); interactable only while an ad is available, polled twice a
//   second in real time.
// - SkipButtonHandler: the heads-up skip button, shown from the first stroke on unless the run
//   is over (a border chunk won or lost, the lasso failed, or a lasso-only level won); a watched
//   ad skips the level.
#include <functional>
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Button;
class Image;
class SceneObject;
class SessionData;
class SettingsPanel;

class SettingsButton : public Component {
 public:
  Ref<Image> image;
  Ref<Button> btn;

  static void Describe(Fields<SettingsButton>& f);

  void Init(SettingsPanel* panel, SessionData& session);
  void Show();
  void Hide();
  void OnStateChanged();
  void OnDrawInput() { Hide(); }
  bool IsShown() const { return _shown; }

 private:
  Ref<SessionData> _sessionData;
  bool _shown = false;
  Subscription _drawInput, _stateChanged, _click;
  Tween _fade;
};

enum class RewardedButtonState { RewardedAvailable = 0, RewardedNotAvailable = 1 };

class RewardedButtonHandler : public Component {
 public:
  static constexpr float RefreshDelayDuration = 0.5f;

  Ref<Button> button;
  Ref<Animator> iconGroup;  // its flag "loaderActive" shows a loader while no ad is ready
  Ref<Animator> buttonAnimator, buttonShineAnimator;

  static void Describe(Fields<RewardedButtonHandler>& f);

  void Init(std::string place, std::function<void(bool)> onClickResultAction,
            std::function<bool()> preClickHandler = nullptr);
  void SetStateChangeListener(std::function<void(RewardedButtonState)> listener) {
    _stateChangeListener = std::move(listener);
  }
  void SetForceFreeReward(bool value);
  void RefreshState(bool force);
  bool IsRewardedAvailable() const;
  bool IsAbleToClick() const { return _currentState != RewardedButtonState::RewardedNotAvailable; }
  RewardedButtonState State() const { return _currentState; }
  std::function<void()> GetClickAction() {
    return [this] { OnClick(); };
  }
  Button* GetButton() const { return button.Get(); }

  void OnEnable() override;
  void Update() override;
  void OnClick();

 private:
  void EnableStep();
  void SetState(RewardedButtonState state);
  std::string _place;
  float _refreshDelay = 0.0f;
  bool _forceFreeReward = false;
  RewardedButtonState _currentState = RewardedButtonState::RewardedNotAvailable;
  std::function<void(bool)> _onClickResultAction;
  std::function<bool()> _preClickHandler;
  std::function<void(RewardedButtonState)> _stateChangeListener;
  bool _initialized = false;
  Subscription _click;
};

class SkipButtonHandler {
 public:
  SkipButtonHandler(RewardedButtonHandler* btnSkip, SessionData& sessionData);
  // From the first stroke of the level on, the button follows the session's state.
  void SetActive();
  void OnStateChanged();
  void OnSkipClick(bool success);

 private:
  Ref<RewardedButtonHandler> _btnSkip;
  Ref<SessionData> _sessionData;
  Subscription _stateChanged;
};

}  // namespace cf
