#pragma once
// The countdown ring shown before an interstitial that is asked for with a countdown: "the ad
// starts in 3" over the game, then the interstitial. One popup for the process, made on first use
// and kept across scene loads (a plain object; the window draws it over everything, see Label()
// and Fill()). The game's own flows do not ask for a countdown.
//
// ShowPopup(place, onClosed, countdown): while a countdown runs a new request is dropped with the
// event "pv_interstitial_popup_skip" and its callback is never called. Otherwise the countdown
// starts (0 or less takes the kit's remote "pv_interstitial_popup_delay") with the event
// "pv_interstitial_popup_show" (param2 = the countdown as passed). When it runs out the popup
// hides with "pv_interstitial_popup_hide" and the kit shows the interstitial, which runs
// onClosed when it closes. HidePopUp(event, force = true) ends it early and runs onClosed now.
// The countdown runs on unscaled time and holds while the application is in the background; the
// frame that spans the pause is skipped, so the time away does not count.
#include <functional>
#include <string>

#include "engine/events/Event.h"

namespace cf {

class Runtime;

class PluvioInterstitialCirclePopup {
 public:
  static constexpr const char* Name = "[PluvioInterstitialCirclePopup]";
  static constexpr const char* EventShow = "pv_interstitial_popup_show";
  static constexpr const char* EventHide = "pv_interstitial_popup_hide";
  static constexpr const char* EventSkip = "pv_interstitial_popup_skip";

  // The live popup, made on first use. It advances every frame of the current runtime.
  static PluvioInterstitialCirclePopup& GetInstance();
  // The popup if it was made, else null (drawing asks without making one).
  static const PluvioInterstitialCirclePopup* Find();
  // Drops the popup (tests); a pending callback is dropped with it.
  static void DestroyInstance();

  void ShowPopup(const std::string& place, std::function<void()> onInterstitialClosed, int countdown);
  void HidePopUp(const std::string& eventName, bool force, const std::string& rewardPlace);

  // One frame of `unscaledDeltaSeconds` (the runtime's frame hook calls it; tests call it by hand).
  void Tick(float unscaledDeltaSeconds);
  void SetPaused(bool paused);

  bool IsShowing() const { return isShowing; }
  bool IsPaused() const { return _isPaused; }
  const std::string& Place() const { return _place; }
  float RemainingTime() const { return _remainingTime; }
  float Duration() const { return _duration; }
  // The ring's fill (1 full to 0 empty) and the seconds label, rounded up.
  float Fill() const { return _fill; }
  const std::string& Label() const { return _label; }

 private:
  PluvioInterstitialCirclePopup();
  void Show(int countdown);
  void UpdateView();
  void HookTo(Runtime* runtime);

  std::string _place;
  float _remainingTime = 0.0f;
  float _duration = 0.0f;
  bool isShowing = false;
  bool _isPaused = false;
  bool _shouldSkipUpdate = false;
  std::function<void()> _interstitialCloseCallback;
  float _fill = 0.0f;
  std::string _label;

  Runtime* _runtime = nullptr;
  Subscription _frame, _pause;
};

}  // namespace cf
