/*
 * Counts down before an interstitial and then asks the kit to show it, passing on the caller's
 * close callback. GetInstance creates the single popup and ties Tick to the current runtime's
 * AfterUpdate; ShowPopup starts a countdown, Tick runs it down and HidePopUp ends it. The
 * application's pause event holds the countdown.
 */
#include "game/services/PluvioInterstitialCirclePopup.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/PluvioApp.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {
std::unique_ptr<PluvioInterstitialCirclePopup>& Slot() {
  static std::unique_ptr<PluvioInterstitialCirclePopup> popup;
  return popup;
}

// Whole seconds rounded up, as digits only (the same in every language).
std::string SecondsLabel(float seconds) {
  // 4.2 gives "5", and "0" appears only when no time is left.
  return std::to_string(static_cast<int>(std::ceil(seconds > 0.0f ? seconds : 0.0f)));
}
}  // namespace

PluvioInterstitialCirclePopup::PluvioInterstitialCirclePopup() {
  _pause = PluvioApp::OnApplicationPause().Subscribe([this](bool paused) { SetPaused(paused); });
}

PluvioInterstitialCirclePopup& PluvioInterstitialCirclePopup::GetInstance() {
  auto& slot = Slot();
  if (!slot) {
    slot.reset(new PluvioInterstitialCirclePopup());
    Log::Info(std::string(Name) + " created");
  }
  // Repeated on each call, so the popup follows a runtime that was replaced since the last one.
  slot->HookTo(Runtime::Current());
  return *slot;
}

const PluvioInterstitialCirclePopup* PluvioInterstitialCirclePopup::Find() {
  return Slot().get();
}

void PluvioInterstitialCirclePopup::DestroyInstance() {
  Slot().reset();
}

void PluvioInterstitialCirclePopup::HookTo(Runtime* runtime) {
  // Nothing to do for the same runtime with a live subscription, or when there is still no
  // runtime.
  if (runtime == _runtime && (_frame.Connected() || !runtime)) return;
  _runtime = runtime;
  _frame.Reset();
  if (runtime) _frame = runtime->AfterUpdate.Subscribe([this] { Tick(Time::UnscaledDeltaTime()); });
}

void PluvioInterstitialCirclePopup::ShowPopup(const std::string& place,
                                              std::function<void()> onInterstitialClosed, int countdown) {
  if (isShowing) {
    // The running countdown keeps its place and callback; the refused request's callback is
    // neither stored nor run.
    AnalyticsEvents::InterstitialPopupSkip(place, _place);
    return;
  }
  _interstitialCloseCallback = std::move(onInterstitialClosed);
  _place = place;
  Show(countdown);
}

void PluvioInterstitialCirclePopup::Show(int countdown) {
  // Zero or a negative countdown means the kit's own delay. The event below still reports the
  // value as passed in.
  const float seconds = countdown > 0 ? static_cast<float>(countdown) : Pluvio::InterstitialPopupDelay();
  _duration = _remainingTime = seconds;
  AnalyticsEvents::InterstitialPopupShow(countdown, _place);
  isShowing = true;
  _isPaused = false;
  _shouldSkipUpdate = false;
  UpdateView();
}

void PluvioInterstitialCirclePopup::Tick(float unscaledDeltaSeconds) {
  if (!isShowing || _isPaused) return;
  // Drops one frame after a resume, as its delta may include the time spent in the background.
  if (_shouldSkipUpdate) {
    _shouldSkipUpdate = false;
    return;
  }
  _remainingTime -= unscaledDeltaSeconds;
  if (_remainingTime <= 0.0f) {
    _remainingTime = 0.0f;
    isShowing = false;
    HidePopUp(EventHide, false, "");
  }
  // Reads the fields afresh, so it also fits a countdown restarted by a callback inside HidePopUp.
  UpdateView();
}

void PluvioInterstitialCirclePopup::UpdateView() {
  const float left = _remainingTime > 0.0f ? _remainingTime : 0.0f;
  // With 1.5 of 5 seconds left the fill is 0.3 and the label "2"; a zero duration gives 0 and
  // avoids the division.
  _fill = _duration > 0.0f ? left / _duration : 0.0f;
  _label = SecondsLabel(left);
}

void PluvioInterstitialCirclePopup::HidePopUp(const std::string& eventName, bool force,
                                              const std::string& rewardPlace) {
  // Cleared before any callback runs, or a ShowPopup from there would be skipped.
  isShowing = false;
  AnalyticsEvents::InterstitialPopupHidden(eventName, _place, rewardPlace);
  if (!force) {
    // The kit runs the callback once the interstitial closes (or at once when it shows none).
    std::function<void()> closed = std::move(_interstitialCloseCallback);
    _interstitialCloseCallback = nullptr;
    Pluvio::showInterstitial(_place, std::move(closed));
    return;
  }
  // A forced hide shows no interstitial and runs the callback at once.
  std::function<void()> closed = std::move(_interstitialCloseCallback);
  _interstitialCloseCallback = nullptr;
  if (closed) closed();
}

void PluvioInterstitialCirclePopup::SetPaused(bool paused) {
  if (!isShowing) return;
  if (paused) {
    _isPaused = true;
  } else if (_isPaused) {
    _isPaused = false;
    _shouldSkipUpdate = true;
  }
}

}  // namespace cf
