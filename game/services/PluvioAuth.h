#pragma once
// Platform sign-in: the player is signed in to the platform's game services without any game code
// asking. Shortly after the first scene the automatic sign-in waits for the kit, reads the remote
// switch "pluvioAuthConfig", asks the platform's plugin for a silent (or, when allowed, an
// interactive) sign-in and reports the outcome as "pauth_*" kit events. The game never reads the
// result; the events are the product.
//
// The plugin calls back on its own thread; the bridge hands every callback to the main thread
// through MainThreadDispatcher, so all sign-in state is touched on the main thread only.
//
// The whole attempt is guarded by a timeout on real (unscaled) time: a paused game does not stop
// it. A completion that arrives after the timeout is still recorded.
//
// Error codes of a failed PlatformAuthResult:
//   -1    the plugin could only try silently and failed (reported as "silent_only")
//   -2    cancelled by the player, and also "Android authentication disabled" (the settings switch
//         it off): both are reported as "cancelled"; the message tells them apart
//   -50   "Authentication already in progress" (the running sign-in is left alone)
//   -100  calling the plugin failed with an exception
//   -110  there is no platform activity to sign in from (every desktop run: the missing platform)
//   -999  "Not running on iOS device" (the Game Center bridge outside iOS)
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/events/Event.h"

namespace cf {

template <class T>
class Fields;
class Runtime;

enum class PluvioAuthLogLevel { All = 0, Warning = 1, Error = 2, None = 3 };
enum class PlatformAuthType { None = 0, Silent = 1, Interactive = 2 };
enum class AuthPlatform { None = 0, iOS = 1, Android = 2 };

// The settings asset "Pluvio/PluvioAuthConfig" (data/Pluvio/PluvioAuthConfig.json).
struct PluvioAuthSettings {
  bool _autoLogin = true;
  PluvioAuthLogLevel _logLevel = PluvioAuthLogLevel::All;
  bool _enableiOS = false;
  bool _enableAndroid = false;

  static void Describe(Fields<PluvioAuthSettings>& f);
  // Loaded once and kept; a missing or unreadable asset gives the defaults with a warning.
  static const PluvioAuthSettings& Instance();
  // Replaces the kept instance (tests); Reset forgets it so the next Instance() loads again.
  static void Set(const PluvioAuthSettings& settings);
  static void Reset();
};

// The remote switch, from the JSON text of the remote setting "pluvioAuthConfig".
struct PluvioAuthRemoteConfig {
  int Enabled = 1;
  int InteractiveEnabled = 0;
  float Timeout = 10.0f;

  static PluvioAuthRemoteConfig Default() { return {}; }
  // Empty text, text that does not parse, and JSON null give Default(); a key of the wrong type
  // keeps its default.
  static PluvioAuthRemoteConfig Parse(const std::string& text);
};

struct PlatformAuthResult {
  bool Success = false;
  PlatformAuthType AuthType = PlatformAuthType::None;
  std::string PlayerId;
  std::string GamePlayerId;
  std::string DisplayName;
  std::string ErrorMessage;
  int ErrorCode = 0;
};

using PlatformAuthCallback = std::function<void(const PlatformAuthResult&)>;

class PluvioAuthLogger {
 public:
  static void Info(const std::string& text);
  static void Warning(const std::string& text);
  static void Error(const std::string& text);
};

// Actions queued from any thread and run on the main thread, in arrival order, once per frame.
class MainThreadDispatcher {
 public:
  // Made once, before the first scene (the first call creates it; later calls return it).
  static MainThreadDispatcher& Create();
  // The dispatcher; used before Create it logs a warning and creates it.
  static MainThreadDispatcher& Instance();
  static bool Exists();

  void Enqueue(std::function<void()> action);
  // Runs what was queued until now. Actions queued while it runs wait for the next call.
  void Drain();
  // Drains at the start of every frame of `runtime` while the subscription is held.
  Subscription AttachToRuntime(Runtime& runtime);
  std::size_t Pending();

  // Forgets the dispatcher and what it holds (tests).
  static void Destroy();

 private:
  std::mutex _mutex;
  std::vector<std::function<void()>> _queue;
};

// The platform's sign-in plugin as the bridge calls it. The platform's build supplies one; the
// desktop has none (the missing platform). Its methods may throw to say that calling it failed.
class GPGSPlugin {
 public:
  // What the plugin calls back, on its own thread.
  class AuthCallback {
   public:
    virtual ~AuthCallback() = default;
    virtual void onSuccess(const std::string& playerId, const std::string& displayName, int authType) = 0;
    virtual void onFailed(int errorCode, const std::string& errorMessage) = 0;
    virtual void onUIRequired() = 0;
  };

  virtual ~GPGSPlugin() = default;
  // The platform's current activity to sign in from.
  virtual bool HasActivity() = 0;
  // Whether a class of the plugin can be found; false with the lookup's exception text.
  virtual bool FindClass(const std::string& name, std::string& exceptionText) = 0;
  virtual std::string getDebugInfo() = 0;
  virtual void authenticate(bool allowInteractive, std::shared_ptr<AuthCallback> callback) = 0;
  virtual bool isAuthenticated() = 0;
  virtual std::string getPlayerId() = 0;
  virtual std::string getDisplayName() = 0;
};

class GPGSBridge {
 public:
  static constexpr const char* kPluginClass = "com.halyard.gpgs.GPGSPlugin";
  static constexpr const char* kCallbackInterface = "com.halyard.gpgs.GPGSPlugin$AuthCallback";

  using SuccessHandler =
      std::function<void(const std::string& playerId, const std::string& displayName, int authType)>;
  using FailureHandler = std::function<void(int code, const std::string& message)>;
  using UiHandler = std::function<void()>;

  static void Authenticate(SuccessHandler onSuccess, FailureHandler onFailed, UiHandler onUIRequired,
                           bool allowInteractive);
  static bool IsAuthenticated();
  static std::string GetPlayerId();
  static std::string GetDisplayName();

  // The plugin in use (null: none, as on the desktop).
  static void SetPlugin(std::shared_ptr<GPGSPlugin> plugin);
};

// Game Center as built outside iOS: every call fails with -999.
class GameCenterBridge {
 public:
  static void Authenticate(const PlatformAuthCallback& onComplete);
  static void ShowAuthUI(const PlatformAuthCallback& onComplete);
  static bool IsAuthenticated() { return false; }
  static std::string GetTeamPlayerId() { return {}; }
  static std::string GetGamePlayerId() { return {}; }
  static std::string GetDisplayName() { return {}; }
};

class PluvioAuthManager {
 public:
  static constexpr const char* LogPrefix = "[GPGS_DIAG]";
  static constexpr AuthPlatform Platform = AuthPlatform::Android;

  static void Authenticate(PlatformAuthCallback onComplete, bool allowInteractive);
  static void ShowAuthUI(PlatformAuthCallback onComplete);
  // The manual sign-in for set-ups without the automatic one (nothing in the game starts it).
  // Moved on by the runtime it is given; ends on its own.
  static void Authenticate(Runtime& runtime);

  static bool IsAuthenticated();
  static const std::string& PlayerId();
  static const std::string& GamePlayerId();
  static const std::string& DisplayName();
  static PlatformAuthType LastAuthType();
  static bool InProgress();

  // Forgets the signed-in state, the pending callback and any running sign-in task (tests).
  static void Reset();
};

class PluvioAuthAutoInit {
 public:
  // Run once right after the first scene has loaded.
  static void OnFirstSceneLoaded(Runtime& runtime);
  // The sign-in task is running (the "PluvioAuthAutoLogin" runner).
  static bool IsRunning();
};

}  // namespace cf
