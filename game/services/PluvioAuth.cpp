/*
 * Signs the player in through the platform plugin, keeps the resulting identity and reports the
 * outcome as kit events. A SignInTask ticks at frame start, waits for the kit, reads the remote
 * config and calls the manager, which applies its guards, stores one callback and calls the
 * bridge. The bridge wraps the manager's handlers in a CallbackProxy; plugin answers pass through
 * the MainThreadDispatcher queue to OnSuccess or OnFailed, which update the shared ManagerState
 * and run the stored callback. The dispatcher has to be drained, normally through AttachToRuntime,
 * or those answers stay queued. The state lives in function-local statics, so resetting it affects
 * the whole process.
 */
#include "game/services/PluvioAuth.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/templates/DataFile.h"
#include "game/core/PluvioGameConfig.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/CrossPromoService.h"
#include "kit/Pluvio.h"
#include "kit/PluvioDevice.h"

namespace cf {

namespace {

const char* Bool(bool b) {
  return b ? "True" : "False";
}
std::string Prefixed(const std::string& text) {
  return std::string(PluvioAuthManager::LogPrefix) + " " + text;
}

// ---- Settings ----

struct SettingsSlot {
  // Set even when loading failed, so the asset is tried once and the warnings are logged once.
  bool loaded = false;
  PluvioAuthSettings settings;
};
SettingsSlot& Settings() {
  static SettingsSlot s;
  return s;
}

// ---- Manager state (main thread only) ----

struct ManagerState {
  bool isAuthenticated = false;
  std::string playerId, gamePlayerId, displayName;
  PlatformAuthType lastAuthType = PlatformAuthType::None;
  // True from the moment the guards pass until the bridge answers; a second sign-in is refused
  // meanwhile.
  bool authInProgress = false;
  PlatformAuthCallback onComplete;
};
ManagerState& Manager() {
  static ManagerState s;
  return s;
}

// Drops the identity only. authInProgress and the stored callback belong to the running attempt
// and are handled by the callers.
void ClearSignedIn() {
  ManagerState& m = Manager();
  m.isAuthenticated = false;
  m.playerId.clear();
  m.gamePlayerId.clear();
  m.displayName.clear();
  m.lastAuthType = PlatformAuthType::None;
}

PlatformAuthResult Failure(const std::string& message, int code) {
  PlatformAuthResult r;
  r.ErrorMessage = message;
  r.ErrorCode = code;
  return r;
}

// Answers and forgets the stored callback.
void Answer(const PlatformAuthResult& result) {
  // Taken out of the slot before it runs: a callback that starts another sign-in stores its own
  // callback there, and clearing the slot afterwards would wipe that one.
  PlatformAuthCallback cb = std::move(Manager().onComplete);
  // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
  Manager().onComplete = nullptr;
  if (cb) cb(result);
}

// Only reports that the plugin will show its UI. The attempt stays open until OnSuccess or
// OnFailed arrives.
void OnUiRequired() {
  PluvioAuthLogger::Info(Prefixed("[PlatformAuth/Android] UI required for authentication"));
  AnalyticsEvents::PauthUiRequired();
}

void OnSuccess(const std::string& playerId, const std::string& displayName, int authType) {
  ManagerState& m = Manager();
  // Cleared before Answer runs the callback, so that the callback can start a new sign-in without
  // being refused with -50.
  m.authInProgress = false;
  const PlatformAuthType type = static_cast<PlatformAuthType>(authType);
  m.isAuthenticated = true;
  m.playerId = playerId;
  m.gamePlayerId = playerId;
  m.displayName = displayName;
  m.lastAuthType = type;
  PluvioAuthLogger::Info(Prefixed("[PlatformAuth/Android] Authenticated! PlayerId: " + playerId +
                                  ", DisplayName: " + displayName));
  AnalyticsEvents::PauthSuccess(type == PlatformAuthType::Silent, playerId, m.gamePlayerId);
  PlatformAuthResult r;
  r.Success = true;
  r.AuthType = type;
  r.PlayerId = playerId;
  r.GamePlayerId = playerId;
  r.DisplayName = displayName;
  Answer(r);
}

void OnFailed(int code, const std::string& message) {
  Manager().authInProgress = false;
  // A failed attempt also forgets the identity of an earlier successful one. Refusals in
  // BeginSignIn do not come through here and leave it in place.
  ClearSignedIn();
  PluvioAuthLogger::Info(Prefixed(
      fmt::format("[PlatformAuth/Android] Authentication failed. Code: {}, Message: {}", code, message)));
  AnalyticsEvents::PauthFailed(code, message);
  Answer(Failure(message, code));
}

// The guards that Authenticate and ShowAuthUI share. True when the sign-in may start.
bool BeginSignIn(PlatformAuthCallback& onComplete) {
  ManagerState& m = Manager();
  // Checked before the callback is stored: the running attempt keeps its own callback, and the
  // refused caller is answered directly through the one it passed in.
  if (m.authInProgress) {
    PluvioAuthLogger::Warning(Prefixed("[PlatformAuth] Authentication already in progress"));
    if (onComplete) onComplete(Failure("Authentication already in progress", -50));
    return false;
  }
  // Stored before the settings check, because the refusal below is delivered by Answer, which
  // reads this slot.
  m.onComplete = std::move(onComplete);
  if (!PluvioAuthSettings::Instance()._enableAndroid) {
    PluvioAuthLogger::Warning(Prefixed("[PlatformAuth] Android disabled in PluvioAuthSettings"));
    // -2 as the platform's own "cancelled": the message tells a switched-off platform apart.
    Answer(Failure("Android authentication disabled", -2));
    return false;
  }
  // Has to be set before the bridge is called. The bridge can fail before it returns (-110 without
  // a plugin), and OnFailed then clears the flag; setting it afterwards would leave it stuck on
  // true.
  m.authInProgress = true;
  return true;
}

void CallBridge(bool allowInteractive) {
  GPGSBridge::Authenticate(OnSuccess, OnFailed, OnUiRequired, allowInteractive);
}

// ---- The sign-in task ----

// One automatic or manual sign-in, moved on once per frame. The runner lives outside any scene, so
// scene loads do not end it.
struct SignInTask {
  enum class Step { WaitForKit = 0, Waiting = 1 };
  bool manual = false;
  Runtime* runtime = nullptr;
  Subscription frames;
  Step step = Step::WaitForKit;
  float timeout = 10.0f;
  double timer = 0;
  // Shared with the callback given to the manager. The task may time out and be destroyed before
  // the plugin answers, so the callback holds this flag and not the task.
  std::shared_ptr<bool> completed = std::make_shared<bool>(false);

  const char* Tag() const { return manual ? "[PlatformAuth] " : "[PluvioAuth] "; }
  // True when the task has ended.
  bool Tick();
};

std::unique_ptr<SignInTask>& AutoTask() {
  static std::unique_ptr<SignInTask> t;
  return t;
}
std::unique_ptr<SignInTask>& ManualTask() {
  static std::unique_ptr<SignInTask> t;
  return t;
}

constexpr const char* kPlatformName = "GPGS";

bool SignInTask::Tick() {
  if (step == Step::WaitForKit) {
    // Waiting for the kit has no time limit: the timer starts only with the sign-in itself, and
    // until then the task just polls each frame.
    if (!Pluvio::isInitialized()) return false;
    const PluvioAuthRemoteConfig config =
        PluvioAuthRemoteConfig::Parse(PluvioGameConfig::Current().pluvioAuthConfig);
    // Zero or a negative timeout falls back to 10 seconds: -5 gives 10, while 2.5 stays 2.5.
    timeout = config.Timeout > 0 ? config.Timeout : 10.0f;
    if (config.Enabled == 0) {
      PluvioAuthLogger::Info(std::string(Tag()) + kPlatformName +
                             " disabled via remote config, sending event: pauth_disabled");
      AnalyticsEvents::PauthDisabled();
      return true;
    }
    const bool interactive = config.InteractiveEnabled != 0;
    PluvioAuthLogger::Info(manual
                               ? fmt::format("[PlatformAuth] Starting {} auth (allowInteractive: {})",
                                             kPlatformName, Bool(interactive))
                               : fmt::format("[PluvioAuth] Starting {} auto-login (allowInteractive: {})...",
                                             kPlatformName, Bool(interactive)));
    // The step moves on before Authenticate is called, so later ticks only watch the flag and the
    // timer and never start a second attempt.
    step = Step::Waiting;
    timer = 0;
    std::shared_ptr<bool> done = completed;
    // Copied into a local so that the callback does not need the task, which may be gone by then.
    const bool isManual = manual;
    PluvioAuthManager::Authenticate(
        [done, isManual](const PlatformAuthResult& r) {
          *done = true;
          if (isManual) {
            PluvioAuthLogger::Info(fmt::format("[PlatformAuth] Auth result: Success={}, Type={}, PlayerId={}",
                                               Bool(r.Success), static_cast<int>(r.AuthType), r.PlayerId));
            PluvioAuthLogger::Info(
                fmt::format("[PlatformAuth] Auth finished. Authenticated: {}, PlayerId: {}",
                            Bool(PluvioAuthManager::IsAuthenticated()), PluvioAuthManager::PlayerId()));
          } else if (r.Success) {
            PluvioAuthLogger::Info("[PluvioAuth] Auto-login successful! PlayerId: " + r.PlayerId +
                                   ", DisplayName: " + r.DisplayName);
          } else {
            PluvioAuthLogger::Info(
                fmt::format("[PluvioAuth] Auto-login failed: {} (Code: {})", r.ErrorMessage, r.ErrorCode));
          }
        },
        interactive);
    // The callback may already have run inside Authenticate, for instance on a refused start or a
    // missing plugin. The task then ends in this same frame and cannot report a timeout.
    return *completed;
  }
  // Checked before the timer, so an answer that came in since the last tick wins over a timeout
  // due in this frame.
  if (*completed) return true;
  // Real time: a paused or slowed game must not hold the sign-in's timeout back.
  timer += runtime->GetClock().unscaledDeltaTime;
  // With a timeout of 10 and frames of 0.25 s, the 40th waiting tick reaches 10.0 and ends the
  // task.
  if (timer >= timeout) {
    PluvioAuthLogger::Warning(
        manual ? fmt::format(
                     "[PlatformAuth] {} authentication timed out after {}s, sending event: pauth_timeout",
                     kPlatformName, timeout)
               : fmt::format("[PluvioAuth] {} auto-login timed out after {}s, sending event: pauth_timeout",
                             kPlatformName, timeout));
    AnalyticsEvents::PauthTimeout();
    // Ends the task only. The manager still holds the callback and authInProgress until the bridge
    // answers, which is how a late result is still recorded.
    return true;
  }
  return false;
}

// Starts a task that is moved on by the runtime's FrameStart event. The runtime is kept as a plain
// pointer, so it must outlive the task.
void StartTask(std::unique_ptr<SignInTask>& slot, Runtime& runtime, bool manual) {
  // Replaces a task already in the slot; its subscription goes with it, so the old one gets no
  // more ticks.
  slot = std::make_unique<SignInTask>();
  slot->manual = manual;
  slot->runtime = &runtime;
  SignInTask* task = slot.get();
  // Points at the function-local static behind AutoTask or ManualTask, which stays valid after the
  // task itself is destroyed.
  std::unique_ptr<SignInTask>* owner = &slot;
  task->frames = runtime.FrameStart.Subscribe([task, owner] {
    // The runner goes once the task has ended (dropping it here is safe while the event runs).
    if (task->Tick()) owner->reset();
  });
}

// ---- Bridge state ----

struct BridgeState {
  std::shared_ptr<GPGSPlugin> plugin;
  GPGSBridge::SuccessHandler onSuccess;
  GPGSBridge::FailureHandler onFailed;
};
BridgeState& Bridge() {
  static BridgeState s;
  return s;
}

// Writes straight to the engine log, so _logLevel does not filter bridge lines as it does those of
// PluvioAuthLogger.
void BridgeLog(LogLevel level, const std::string& text) {
  Log::Write(level, Prefixed(text));
}

// Rethrows the stored exception to get at its type, so that one catch (...) at the call site can
// still log the text of a std::exception.
std::string ExceptionText(const std::exception_ptr& e) {
  if (!e) return "<null>";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

// What the plugin calls back on its thread. The engine's log is the main thread's, so the line
// is written together with the handler when the dispatcher runs them.
class CallbackProxy final : public GPGSPlugin::AuthCallback {
 public:
  CallbackProxy(GPGSBridge::SuccessHandler s, GPGSBridge::FailureHandler f, GPGSBridge::UiHandler u)
      : _success(std::move(s)), _failed(std::move(f)), _ui(std::move(u)) {}
  void onSuccess(const std::string& playerId, const std::string& displayName, int authType) override {
    // The queued action captures a copy of the handler and not this, so it can run after the
    // plugin has released the proxy. The arguments are captured by value for the same reason: the
    // references end with this call.
    auto handler = _success;
    MainThreadDispatcher::Instance().Enqueue([handler, playerId, displayName, authType] {
      BridgeLog(LogLevel::Info,
                fmt::format("[GPGSBridge] onSuccess - playerId: {}, displayName: {}, authType: {}", playerId,
                            displayName, authType));
      if (handler) handler(playerId, displayName, authType);
    });
  }
  void onFailed(int errorCode, const std::string& errorMessage) override {
    auto handler = _failed;
    MainThreadDispatcher::Instance().Enqueue([handler, errorCode, errorMessage] {
      BridgeLog(LogLevel::Info,
                fmt::format("[GPGSBridge] onFailed - errorCode: {}, message: {}", errorCode, errorMessage));
      if (handler) handler(errorCode, errorMessage);
    });
  }
  void onUIRequired() override {
    auto handler = _ui;
    MainThreadDispatcher::Instance().Enqueue([handler] {
      BridgeLog(LogLevel::Info, "[GPGSBridge] onUIRequired - sign-in UI will be shown");
      if (handler) handler();
    });
  }

 private:
  GPGSBridge::SuccessHandler _success;
  GPGSBridge::FailureHandler _failed;
  GPGSBridge::UiHandler _ui;
};

// ---- Dispatcher ----

std::mutex g_dispatcherCreation;
// Takes no lock itself; callers hold g_dispatcherCreation. That mutex guards the dispatcher's
// existence, while each dispatcher's own _mutex guards its queue.
std::unique_ptr<MainThreadDispatcher>& DispatcherSlot() {
  static std::unique_ptr<MainThreadDispatcher> d;
  return d;
}

}  // namespace

// ---- Settings ----

void PluvioAuthSettings::Describe(Fields<PluvioAuthSettings>& f) {
  f.Field("_autoLogin", &PluvioAuthSettings::_autoLogin)
      .Field("_logLevel", &PluvioAuthSettings::_logLevel)
      .Field("_enableiOS", &PluvioAuthSettings::_enableiOS)
      .Field("_enableAndroid", &PluvioAuthSettings::_enableAndroid);
}

const PluvioAuthSettings& PluvioAuthSettings::Instance() {
  SettingsSlot& s = Settings();
  if (!s.loaded) {
    // Marked before loading, so a failed load is not repeated on the next call.
    s.loaded = true;
    std::string error;
    if (!LoadData("Pluvio/PluvioAuthConfig", s.settings, error)) {
      // Starts again from plain defaults, whatever the failed load left in the slot.
      s.settings = PluvioAuthSettings{};
      // Logged through Log directly, because PluvioAuthLogger needs these very settings to choose
      // its level.
      Log::Warning("[PluvioAuth] PluvioAuthSettings not found in Resources. Using defaults.");
      Log::Warning("[PluvioAuth] " + error);
    }
  }
  return s.settings;
}

void PluvioAuthSettings::Set(const PluvioAuthSettings& settings) {
  // Counts as loaded, or the next Instance() would overwrite the given settings with the asset.
  Settings().loaded = true;
  Settings().settings = settings;
}

void PluvioAuthSettings::Reset() {
  Settings() = SettingsSlot{};
}

PluvioAuthRemoteConfig PluvioAuthRemoteConfig::Parse(const std::string& text) {
  PluvioAuthRemoteConfig c;
  if (text.empty()) return c;
  // With exceptions switched off, a parse error comes back as a discarded value, which the next
  // line turns into the defaults.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return c;
  auto number = [&](const char* key, auto& out) {
    auto it = j.find(key);
    // JSON booleans are not numbers here, so "enabled": false keeps the default 1; the switch has
    // to be written as 0.
    if (it != j.end() && it->is_number() && std::isfinite(it->template get<double>()))
      out = static_cast<std::decay_t<decltype(out)>>(std::clamp(it->template get<double>(), -1e9, 1e9));
  };
  number("enabled", c.Enabled);
  number("interactive_enabled", c.InteractiveEnabled);
  number("timeout", c.Timeout);
  return c;
}

// ---- Logger ----

void PluvioAuthLogger::Info(const std::string& text) {
  // The level names the least serious kind still written: with Warning, warnings and errors pass
  // and Info lines are dropped; with Error, only errors pass.
  if (PluvioAuthSettings::Instance()._logLevel == PluvioAuthLogLevel::All) Log::Info(text);
}
void PluvioAuthLogger::Warning(const std::string& text) {
  const auto level = PluvioAuthSettings::Instance()._logLevel;
  if (level == PluvioAuthLogLevel::All || level == PluvioAuthLogLevel::Warning) Log::Warning(text);
}
void PluvioAuthLogger::Error(const std::string& text) {
  if (PluvioAuthSettings::Instance()._logLevel != PluvioAuthLogLevel::None) Log::Error(text);
}

// ---- Dispatcher ----

MainThreadDispatcher& MainThreadDispatcher::Create() {
  std::lock_guard<std::mutex> lock(g_dispatcherCreation);
  if (!DispatcherSlot()) {
    DispatcherSlot() = std::make_unique<MainThreadDispatcher>();
    Log::Info("[MainThreadDispatcher] created");
  }
  return *DispatcherSlot();
}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  {
    std::lock_guard<std::mutex> lock(g_dispatcherCreation);
    // The lock is held in a block of its own because Create takes the same mutex, and std::mutex
    // cannot be locked twice by one thread. If another thread creates the dispatcher in between,
    // Create returns that one.
    if (DispatcherSlot()) return *DispatcherSlot();
  }
  Log::Warning("[MainThreadDispatcher] used before it was created; creating it now");
  return Create();
}

bool MainThreadDispatcher::Exists() {
  std::lock_guard<std::mutex> lock(g_dispatcherCreation);
  return DispatcherSlot() != nullptr;
}

void MainThreadDispatcher::Destroy() {
  std::lock_guard<std::mutex> lock(g_dispatcherCreation);
  // Queued actions are discarded without running, and references obtained earlier become invalid.
  DispatcherSlot().reset();
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(_mutex);
  _queue.push_back(std::move(action));
}

std::size_t MainThreadDispatcher::Pending() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _queue.size();
}

void MainThreadDispatcher::Drain() {
  // Taken out under the lock and run outside it, so that an action may queue another (which then
  // waits for the next frame) without locking itself out.
  std::vector<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    // Swapping leaves the queue empty and keeps the lock short, so plugin threads can enqueue
    // while the batch runs.
    due.swap(_queue);
  }
  for (auto& action : due) {
    try {
      action();
    } catch (const std::exception& e) {
      // Caught per action, so a std::exception from one does not stop the rest of the batch.
      Log::Error(std::string("[MainThreadDispatcher] an action failed: ") + e.what());
    }
  }
}

Subscription MainThreadDispatcher::AttachToRuntime(Runtime& runtime) {
  // The handler captures this, so the subscription must be released before Destroy().
  return runtime.FrameStart.Subscribe([this] { Drain(); });
}

// ---- Bridge ----

void GPGSBridge::SetPlugin(std::shared_ptr<GPGSPlugin> plugin) {
  Bridge().plugin = std::move(plugin);
}

void GPGSBridge::Authenticate(SuccessHandler onSuccess, FailureHandler onFailed, UiHandler onUIRequired,
                              bool allowInteractive) {
  BridgeState& b = Bridge();
  b.onSuccess = onSuccess;
  b.onFailed = onFailed;
  const PVRuntimeInfo info = PluvioDevice::runtimeInfo();
  BridgeLog(
      LogLevel::Info,
      fmt::format("[GPGSBridge] Authenticate requested (allowInteractive: {}). app: {}, version: {}, engine: "
                  "cupfall, device: {}, os: {}",
                  Bool(allowInteractive), CrossPromoService::Settings().applicationId,
                  PluvioDevice::versionNumber(), info.deviceModel, info.operatingSystem));
  // A local owner keeps the plugin alive for the whole call, even if SetPlugin replaces it
  // meanwhile.
  std::shared_ptr<GPGSPlugin> plugin = b.plugin;
  if (!plugin || !plugin->HasActivity()) {
    const std::string text =
        "[GPGSBridge] No current activity: platform sign-in is not available on this device";
    BridgeLog(LogLevel::Error, text);
    // Runs before Authenticate returns, not through the dispatcher, so callers must have their
    // state ready before calling.
    if (onFailed) onFailed(-110, text);
    return;
  }
  try {
    // These lookups only feed the log: a class that is not found does not stop the attempt.
    for (const char* name : {kPluginClass, kCallbackInterface}) {
      std::string exceptionText;
      if (plugin->FindClass(name, exceptionText))
        BridgeLog(LogLevel::Info, std::string("[GPGSBridge] Class.forName OK: ") + name);
      else
        BridgeLog(LogLevel::Error,
                  std::string("[GPGSBridge] Class.forName FAILED: ") + name + ". " + exceptionText);
    }
    // Has its own try block, so that failing debug info is logged and the sign-in still goes
    // ahead; the outer catch would turn it into a -100 failure.
    try {
      const std::string debug = plugin->getDebugInfo();
      if (!debug.empty()) BridgeLog(LogLevel::Info, "[GPGSBridge] Java debug info: " + debug);
    } catch (...) {
      BridgeLog(LogLevel::Info,
                "[GPGSBridge] Java debug info unavailable: " + ExceptionText(std::current_exception()));
    }
    // onFailed is copied while the other two handlers are moved, because the catch below still
    // needs it if the plugin throws.
    plugin->authenticate(allowInteractive, std::make_shared<CallbackProxy>(std::move(onSuccess), onFailed,
                                                                           std::move(onUIRequired)));
  } catch (...) {
    const std::string text = ExceptionText(std::current_exception());
    BridgeLog(LogLevel::Error, "[GPGSBridge] Error calling authenticate: " + text);
    if (onFailed) onFailed(-100, text);
  }
}

// Asks the plugin itself, not the manager's recorded state. Without a plugin, or when the call
// throws, the answer is false; the two getters below return an empty string in the same cases.
bool GPGSBridge::IsAuthenticated() {
  auto plugin = Bridge().plugin;
  if (!plugin) return false;
  try {
    return plugin->isAuthenticated();
  } catch (...) {
    BridgeLog(LogLevel::Error,
              "[GPGSBridge] Error calling isAuthenticated: " + ExceptionText(std::current_exception()));
    return false;
  }
}

std::string GPGSBridge::GetPlayerId() {
  auto plugin = Bridge().plugin;
  if (!plugin) return {};
  try {
    return plugin->getPlayerId();
  } catch (...) {
    BridgeLog(LogLevel::Error,
              "[GPGSBridge] Error calling getPlayerId: " + ExceptionText(std::current_exception()));
    return {};
  }
}

std::string GPGSBridge::GetDisplayName() {
  auto plugin = Bridge().plugin;
  if (!plugin) return {};
  try {
    return plugin->getDisplayName();
  } catch (...) {
    BridgeLog(LogLevel::Error,
              "[GPGSBridge] Error calling getDisplayName: " + ExceptionText(std::current_exception()));
    return {};
  }
}

void GameCenterBridge::Authenticate(const PlatformAuthCallback& onComplete) {
  Log::Info("[GameCenterBridge] Authenticate called in non-iOS environment");
  // Answered before the call returns; an empty callback is allowed.
  if (onComplete) onComplete(Failure("Not running on iOS device", -999));
}

void GameCenterBridge::ShowAuthUI(const PlatformAuthCallback& onComplete) {
  Log::Info("[GameCenterBridge] ShowAuthUI called in non-iOS environment");
  if (onComplete) onComplete(Failure("Not running on iOS device", -999));
}

// ---- Manager ----

void PluvioAuthManager::Authenticate(PlatformAuthCallback onComplete, bool allowInteractive) {
  // On a refusal BeginSignIn has already answered the callback, so there is nothing left to do and
  // no start event is sent.
  if (!BeginSignIn(onComplete)) return;
  PluvioAuthLogger::Info(Prefixed(fmt::format(
      "[PlatformAuth/Android] Starting GPGS authentication (allowInteractive: {})", Bool(allowInteractive))));
  AnalyticsEvents::PauthStarted();
  CallBridge(allowInteractive);
}

void PluvioAuthManager::ShowAuthUI(PlatformAuthCallback onComplete) {
  if (!BeginSignIn(onComplete)) return;
  PluvioAuthLogger::Info(
      Prefixed("[PlatformAuth/Android] Showing GPGS auth UI (triggering interactive auth)"));
  // Always allows the interactive sign-in, whatever the remote config says, and sends no start
  // event of its own.
  CallBridge(true);
}

void PluvioAuthManager::Authenticate(Runtime& runtime) {
  // The opposite of the test in OnFirstSceneLoaded, so with unchanged settings only one of the two
  // tasks can be started.
  if (PluvioAuthSettings::Instance()._autoLogin) {
    PluvioAuthLogger::Info("[PlatformAuth] AutoLogin is enabled, skip manual login.");
    return;
  }
  StartTask(ManualTask(), runtime, /*manual=*/true);
}

bool PluvioAuthManager::IsAuthenticated() {
  return Manager().isAuthenticated;
}
const std::string& PluvioAuthManager::PlayerId() {
  return Manager().playerId;
}
const std::string& PluvioAuthManager::GamePlayerId() {
  return Manager().gamePlayerId;
}
const std::string& PluvioAuthManager::DisplayName() {
  return Manager().displayName;
}
PlatformAuthType PluvioAuthManager::LastAuthType() {
  return Manager().lastAuthType;
}
bool PluvioAuthManager::InProgress() {
  return Manager().authInProgress;
}

// Leaves the installed plugin, the settings and the dispatcher as they are.
void PluvioAuthManager::Reset() {
  Manager() = ManagerState{};
  AutoTask().reset();
  ManualTask().reset();
  Bridge().onSuccess = nullptr;
  Bridge().onFailed = nullptr;
}

// ---- Automatic sign-in ----

void PluvioAuthAutoInit::OnFirstSceneLoaded(Runtime& runtime) {
  // With the default settings the automatic sign-in is on but Android is off, so a missing asset
  // ends at the _enableAndroid check below and starts no task.
  const PluvioAuthSettings& s = PluvioAuthSettings::Instance();
  if (!s._autoLogin) {
    PluvioAuthLogger::Info("[PluvioAuth] AutoLogin disabled, skipping automatic authentication");
    return;
  }
  Scene* scene = runtime.ActiveScene();
  // Compares the build index, so starting the runtime in some other scene does not trigger a
  // sign-in.
  if (!scene || runtime.BuildIndexOf(scene->Name()) != 0) {
    PluvioAuthLogger::Info("[PluvioAuth] Not on first scene (index 0), skipping auto-login");
    return;
  }
  if (!s._enableAndroid) {
    PluvioAuthLogger::Info("[PluvioAuth] Android platform disabled in config, skipping auto-login");
    return;
  }
  PluvioAuthLogger::Info("[PluvioAuth] AutoLogin enabled, starting authentication...");
  StartTask(AutoTask(), runtime, /*manual=*/false);
}

bool PluvioAuthAutoInit::IsRunning() {
  // Also true while the task still waits for the kit; a manual sign-in does not count.
  return AutoTask() != nullptr;
}

}  // namespace cf
