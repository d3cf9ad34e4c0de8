#pragma once
// Start-up of the publisher kit, before the first scene, and the process-wide hooks around it.
//
// init() runs once per process (once per kit reset, in tools) from the program's start-up, before the loader
// scene is loaded; game code never calls it. It starts the kit with the game's app key and one shared action
// for the kit's "a purchase is waiting for confirmation" notice, which raises OnNonConfirmedPurchaseReceived
// (the purchases controller listens). It also forwards the platform's pause and resume (the window's
// background and foreground events) as OnApplicationPause, on the main thread, for the objects that live for
// the whole process: the purchases controller (which retries a failed store start-up on resume) and the
// interstitial countdown (which holds while paused).
//
// Objects that live for the whole process (the purchases controller, the countdown popup) are
// plain objects owned by their own classes, not scene objects: a scene load destroys every scene
// object, and these survive it. Their per-frame work hangs on the runtime's frame hooks.
#include "engine/events/Event.h"

namespace cf {

class PluvioApp {
 public:
  static constexpr const char* APP_KEY_ANDROID = "vimblyk";
  // Generic placement names the kit knows; no flow of the game uses them.
  static constexpr const char* InterstitialPlacement = "ad_interstitial";
  static constexpr const char* RewardedPlacement = "ad_rewarded";

  static void init();
  static bool IsStarted();

  static Event<>& OnNonConfirmedPurchaseReceived();
  // true: the application went to the background; false: it came back.
  static Event<bool>& OnApplicationPause();
};

}  // namespace cf
