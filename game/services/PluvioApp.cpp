#include "game/services/PluvioApp.h"

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {
bool g_started = false;
Subscription g_pauseForward;

// The one action handed to the kit: every notice reaches whoever subscribed at that time.
void RaiseNonConfirmedPurchase() {
  Event<>& e = PluvioApp::OnNonConfirmedPurchaseReceived();
  if (!e.Empty()) e.Raise();
}
}  // namespace

void PluvioApp::init() {
  g_started = true;
  PluvioConfig config;
  config.appKey = APP_KEY_ANDROID;
  config.nonConfirmedPurchaseReceived = RaiseNonConfirmedPurchase;
  // The kit keeps the first call of a process (of a kit reset, in tools) and logs any other.
  Pluvio::init(config);
  if (!g_pauseForward.Connected())
    g_pauseForward = Screen::ApplicationPaused().Subscribe([](bool paused) {
      Log::Info(paused ? "PluvioApp: application paused" : "PluvioApp: application resumed");
      OnApplicationPause().Raise(paused);
    });
}

bool PluvioApp::IsStarted() {
  return g_started;
}

Event<>& PluvioApp::OnNonConfirmedPurchaseReceived() {
  static Event<> e;
  return e;
}

Event<bool>& PluvioApp::OnApplicationPause() {
  static Event<bool> e;
  return e;
}

}  // namespace cf
