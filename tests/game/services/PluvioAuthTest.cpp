/*
 * Exercises the platform sign-in from the start-up task and the direct calls down to a scripted
 * plugin, judging it by result callbacks, tracked events and log lines. An answer from the plugin
 * arrives on a foreign thread, waits in the dispatcher's queue and takes effect when rt.Frames
 * drains it, so a test runs a frame before checking the outcome. Refusals and bridge errors skip
 * that path and reach the caller before the call returns. Manager, settings, bridge, dispatcher
 * and kit are process-wide state, which the fixture sets up and clears around its tests. Two plain
 * tests at the end cover the dispatcher by itself and the Game Center bridge outside iOS.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/services/PluvioAuth.h"
#include "kit/Pluvio.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// The platform's plugin as tests script it: it keeps the callback it was given, and the test
// answers through it from another thread, as the platform does.
class ScriptedPlugin final : public GPGSPlugin {
 public:
  bool HasActivity() override { return activity; }
  // Fails for the one name held in missingClass and writes exceptionText only then, so a test can
  // lose the callback interface while the plugin class is still found.
  bool FindClass(const std::string& name, std::string& exceptionText) override {
    if (missingClass == name) {
      exceptionText = "ClassNotFoundException: " + name;
      return false;
    }
    return true;
  }
  std::string getDebugInfo() override {
    if (debugThrows) throw std::runtime_error("no debug info");
    return "plugin 1.0";
  }
  // The throw comes first, so a failed call leaves calls, interactive and callback as they were. A
  // later successful call replaces the stored callback, and an answer then goes to the newest
  // sign-in.
  void authenticate(bool allowInteractive, std::shared_ptr<AuthCallback> cb) override {
    if (authenticateThrows) throw std::runtime_error("JNI call failed");
    ++calls;
    interactive = allowInteractive;
    callback = std::move(cb);
  }
  // Throws on every call, which lets a test check that the bridge turns a plugin exception into
  // false.
  bool isAuthenticated() override { throw std::runtime_error("not bound"); }
  std::string getPlayerId() override { return "p-1"; }
  std::string getDisplayName() override { return "Player One"; }

  // Calls back on a thread of its own and waits for it.
  template <class F>
  void AnswerOnPluginThread(F f) {
    // Needs an earlier authenticate call, since callback is dereferenced unchecked. The join keeps
    // the by-reference captures alive for the thread and guarantees that whatever f posts is
    // already queued when this returns.
    std::thread t([&] { f(*callback); });
    t.join();
  }

  bool activity = true;
  bool debugThrows = false;
  bool authenticateThrows = false;
  std::string missingClass;
  int calls = 0;
  bool interactive = false;
  std::shared_ptr<AuthCallback> callback;
};

// Keeps tracking order, which the sequence checks depend on. rfind with position 0 can match only
// at the start of the name, so it is a prefix test; an event without a name is treated as having
// an empty one.
std::vector<nlohmann::json> Events(const std::string& prefix) {
  std::vector<nlohmann::json> out;
  for (const auto& e : Pluvio::TrackedEvents())
    if (e.value("name", "").rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}
std::vector<std::string> EventNames() {
  std::vector<std::string> out;
  for (const auto& e : Events("pauth_")) out.push_back(e["name"]);
  return out;
}

// Gives the tests a kit with sign-in enabled, Android allowed and a working plugin; a test then
// changes only the part it is about.
class PluvioAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.runtime.SetBuildScenes({"Test", "Game"});
    // Drops a dispatcher left by an earlier test, so that Create starts with no queued actions
    // from it.
    MainThreadDispatcher::Destroy();
    // The subscription ties draining to the runtime's frames; it has to be kept in a member,
    // because the queue must go on being drained for the whole test.
    dispatcherFrames = MainThreadDispatcher::Create().AttachToRuntime(rt.runtime);
    PluvioAuthManager::Reset();
    PluvioAuthSettings s;
    // Auto login stays at its default, which is on: the manual sign-in test sees it refused with
    // exactly these settings.
    s._enableAndroid = true;
    PluvioAuthSettings::Set(s);
    plugin = std::make_shared<ScriptedPlugin>();
    GPGSBridge::SetPlugin(plugin);
    StartKit(R"({"enabled":1,"interactive_enabled":0,"timeout":10})");
  }
  // The frame subscription is released before the dispatcher is destroyed, so no frame hook
  // outlives the object it drains.
  void TearDown() override {
    PluvioAuthManager::Reset();
    GPGSBridge::SetPlugin(nullptr);
    PluvioAuthSettings::Reset();
    dispatcherFrames.Reset();
    MainThreadDispatcher::Destroy();
    Pluvio::Reset(PVStorage::Memory);
  }
  // authConfig goes in as a JSON string inside the outer JSON, not as a nested object; dump
  // escapes its quotes, and malformed text can therefore still be passed. ASSERT_TRUE leaves only
  // this helper, so a config that fails to load does not stop the calling test by itself. With
  // initialized false the test must call CompleteInitialization itself.
  void StartKit(const std::string& authConfig, bool initialized = true) {
    // Calling StartKit again inside a test is allowed: it replaces the fixture's config, and the
    // timeout loop counts on the tracked events starting empty.
    Pluvio::Reset(PVStorage::Memory);
    nlohmann::json root = {{"game_settings", {{"pluvioAuthConfig", authConfig}}}};
    ASSERT_TRUE(Pluvio::LoadConfigText(root.dump()));
    Pluvio::init(PluvioConfig{"test", {}});
    if (initialized) Pluvio::CompleteInitialization();
  }

  test::TestRuntime rt;
  Subscription dispatcherFrames;
  std::shared_ptr<ScriptedPlugin> plugin;
};

TEST_F(PluvioAuthTest, AutoSignInWaitsForTheKitAndTakesTheAnswerOnTheMainThread) {
  StartKit(R"({"enabled":1,"interactive_enabled":1,"timeout":10})", /*initialized=*/false);
  PluvioAuthAutoInit::OnFirstSceneLoaded(rt.runtime);
  rt.Frames(3);
  EXPECT_EQ(plugin->calls, 0);  // the kit is not ready yet
  Pluvio::CompleteInitialization();
  rt.Frames(1);
  // One frame after the kit becomes ready is enough for the waiting task to reach the plugin.
  ASSERT_EQ(plugin->calls, 1);
  EXPECT_TRUE(plugin->interactive);
  EXPECT_TRUE(PluvioAuthManager::InProgress());

  LogCapture log;
  // Two callbacks in one answer make two queued actions, hence the pending count of 2 below; their
  // order must survive into the event list.
  plugin->AnswerOnPluginThread([](GPGSPlugin::AuthCallback& cb) {
    cb.onUIRequired();
    cb.onSuccess("p-1", "Player One", static_cast<int>(PlatformAuthType::Silent));
  });
  EXPECT_FALSE(PluvioAuthManager::IsAuthenticated());  // queued, not run on the plugin's thread
  EXPECT_EQ(MainThreadDispatcher::Instance().Pending(), 2u);
  rt.Frames(2);
  EXPECT_TRUE(PluvioAuthManager::IsAuthenticated());
  EXPECT_EQ(PluvioAuthManager::PlayerId(), "p-1");
  EXPECT_EQ(PluvioAuthManager::GamePlayerId(), "p-1");
  EXPECT_EQ(PluvioAuthManager::DisplayName(), "Player One");
  EXPECT_EQ(PluvioAuthManager::LastAuthType(), PlatformAuthType::Silent);
  EXPECT_FALSE(PluvioAuthAutoInit::IsRunning());
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"pauth_started", "pauth_ui_required", "pauth_success"}));
  // Copies the element, because Events returns a temporary vector and a reference into it would
  // dangle after this statement.
  const auto success = Events("pauth_success")[0];
  // param1 tells a silent sign-in (1) from an interactive one, for which the timeout test expects
  // 0.
  EXPECT_EQ(success["param1"], 1);
  EXPECT_EQ(success["extra1"], "p-1");
  EXPECT_EQ(success["extra2"], "p-1");
  EXPECT_TRUE(log.Contains("[PluvioAuth] Auto-login successful! PlayerId: p-1, DisplayName: Player One"));
  EXPECT_TRUE(log.Contains("[GPGS_DIAG] [GPGSBridge] onSuccess - playerId: p-1"));
}

TEST_F(PluvioAuthTest, RemoteSwitchIsReadWithItsDefaults) {
  struct Case {
    const char* text;
    int enabled, interactive;
    float timeout;
  };
  // Text that does not parse, or parses to something other than an object, gives all the defaults:
  // enabled 1, interactive 0, timeout 10. Inside an object each field falls back separately, so
  // the string "0" does not switch sign-in off and a null timeout stays 10. A negative timeout is
  // kept as read; turning it into 10 s happens later, when the sign-in waits.
  const Case cases[] = {
      {"", 1, 0, 10},
      {"not json", 1, 0, 10},
      {"null", 1, 0, 10},
      {"[1]", 1, 0, 10},
      {R"({"enabled":0})", 0, 0, 10},
      {R"({"interactive_enabled":1,"timeout":2.5})", 1, 1, 2.5f},
      {R"({"enabled":"0","timeout":null})", 1, 0, 10},
      {R"({"timeout":-4})", 1, 0, -4},
  };
  for (const Case& c : cases) {
    const PluvioAuthRemoteConfig r = PluvioAuthRemoteConfig::Parse(c.text);
    EXPECT_EQ(r.Enabled, c.enabled) << c.text;
    EXPECT_EQ(r.InteractiveEnabled, c.interactive) << c.text;
    EXPECT_FLOAT_EQ(r.Timeout, c.timeout) << c.text;
  }
}

TEST_F(PluvioAuthTest, SwitchedOffRemotelyTheTaskNeverCallsThePlugin) {
  StartKit(R"({"enabled":0})");
  LogCapture log;
  PluvioAuthAutoInit::OnFirstSceneLoaded(rt.runtime);
  rt.Frames(3);
  EXPECT_EQ(plugin->calls, 0);
  // The disabled event stands alone: pauth_started must not appear, since no sign-in was begun.
  EXPECT_EQ(EventNames(), std::vector<std::string>{"pauth_disabled"});
  EXPECT_TRUE(log.Contains("[PluvioAuth] GPGS disabled via remote config, sending event: pauth_disabled"));
  EXPECT_FALSE(PluvioAuthAutoInit::IsRunning());
}

TEST_F(PluvioAuthTest, TimeoutRunsOnRealTimeAndALateAnswerStillCounts) {
  struct Case {
    const char* config;
    int framesBefore;  // frames of 1/60 s that must not time out yet
    int framesAfter;   // and the frames by which it must have
  };
  // At 60 frames a second, 28 frames are about 0.47 s and 32 are about 0.53 s, on either side of
  // the 0.5 s limit. For the 10 s limit, 595 frames are about 9.92 s and 603 are 10.05 s. The gaps
  // leave a few frames of slack for the task to start.
  const Case cases[] = {
      {R"({"timeout":0.5})", 28, 4},
      {R"({"timeout":0})", 595, 8},  // 0 or below means 10 s
      {R"({"timeout":-1})", 595, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    // No case gets an answer inside the loop, so the manager is reset before the next sign-in
    // begins.
    PluvioAuthManager::Reset();
    StartKit(c.config);
    // With scale 0 the scaled time stands still, so a timeout measured on it would never come.
    rt.runtime.GetClock().SetTimeScale(0.0f);  // a paused game
    PluvioAuthAutoInit::OnFirstSceneLoaded(rt.runtime);
    rt.Frames(c.framesBefore);
    EXPECT_TRUE(Events("pauth_timeout").empty());
    rt.Frames(c.framesAfter);
    EXPECT_EQ(Events("pauth_timeout").size(), 1u);
    EXPECT_FALSE(PluvioAuthAutoInit::IsRunning());
  }
  // The stored callback is the one from the last case, whose wait has already timed out. Its
  // success must still be accepted, so a timeout ends the waiting task but not the sign-in's
  // chance to succeed.
  plugin->AnswerOnPluginThread([](GPGSPlugin::AuthCallback& cb) { cb.onSuccess("late", "Late", 2); });
  rt.Frames(1);
  EXPECT_TRUE(PluvioAuthManager::IsAuthenticated());
  EXPECT_EQ(PluvioAuthManager::LastAuthType(), PlatformAuthType::Interactive);
  EXPECT_EQ(Events("pauth_success")[0]["param1"], 0);
  rt.runtime.GetClock().SetTimeScale(1.0f);
}

TEST_F(PluvioAuthTest, ASecondSignInIsRefusedAtOnceAndTheFirstKeepsItsCallback) {
  std::vector<PlatformAuthResult> first, second;
  PluvioAuthManager::Authenticate([&](const PlatformAuthResult& r) { first.push_back(r); }, false);
  PluvioAuthManager::Authenticate([&](const PlatformAuthResult& r) { second.push_back(r); }, true);
  // No frame has run yet: the refusal is delivered inside the second Authenticate call, not
  // through the dispatcher.
  ASSERT_EQ(second.size(), 1u);
  EXPECT_FALSE(second[0].Success);
  EXPECT_EQ(second[0].ErrorCode, -50);
  EXPECT_EQ(second[0].ErrorMessage, "Authentication already in progress");
  EXPECT_EQ(plugin->calls, 1);
  EXPECT_TRUE(first.empty());
  plugin->AnswerOnPluginThread([](GPGSPlugin::AuthCallback& cb) { cb.onSuccess("p-1", "One", 1); });
  rt.Frames(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].Success);
  EXPECT_EQ(first[0].PlayerId, "p-1");
  // Still one result: the answer to the first sign-in must not reach the refused caller as well.
  EXPECT_EQ(second.size(), 1u);
}

TEST_F(PluvioAuthTest, FailuresAreReportedByTheirCode) {
  struct Case {
    int code;
    const char* message;
    int param1;
    const char* extra1;
    const char* extra2;
  };
  // Codes -2 and -1 are expected outcomes, so the event carries param1 0 and a word in extra1.
  // Other codes pass through, as 13 does, with the message in extra2 or "unknown" when it is
  // empty. The caller's result is not rewritten: for {13, ""} the event says "unknown" while
  // ErrorMessage stays empty.
  const Case cases[] = {
      {-2, "Sign-in cancelled", 0, "cancelled", ""},
      {-1, "silent only", 0, "silent_only", ""},
      {13, "", 13, "error", "unknown"},
      {13, "network", 13, "error", "network"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's events, so that exactly one pauth_failed can be required.
    Pluvio::ClearTrackedEvents();
    std::vector<PlatformAuthResult> results;
    PluvioAuthManager::Authenticate([&](const PlatformAuthResult& r) { results.push_back(r); }, false);
    const int code = c.code;
    const std::string message = c.message;
    plugin->AnswerOnPluginThread([&](GPGSPlugin::AuthCallback& cb) { cb.onFailed(code, message); });
    rt.Frames(1);
    const auto failed = Events("pauth_failed");
    ASSERT_EQ(failed.size(), 1u) << c.code;
    EXPECT_EQ(failed[0]["param1"], c.param1);
    EXPECT_EQ(failed[0]["extra1"], c.extra1);
    EXPECT_EQ(failed[0]["extra2"], c.extra2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ErrorCode, c.code);
    EXPECT_EQ(results[0].ErrorMessage, c.message);
    EXPECT_FALSE(PluvioAuthManager::IsAuthenticated());
    // A failure must free the manager; the next case signs in without a Reset and would otherwise
    // be refused with -50.
    EXPECT_FALSE(PluvioAuthManager::InProgress());
  }
}

TEST_F(PluvioAuthTest, BridgeFailuresEndTheSignInWithTheirCode) {
  struct Case {
    const char* name;
    // May be empty, in which case the plugin is left as constructed.
    std::function<void(ScriptedPlugin&)> setUp;
    bool noPlugin;
    int code;
    const char* logged;
  };
  const Case cases[] = {
      {"desktop: no platform", nullptr, true, -110, "[GPGS_DIAG] [GPGSBridge] No current activity"},
      {"no activity", [](ScriptedPlugin& p) { p.activity = false; }, false, -110, "No current activity"},
      {"call throws", [](ScriptedPlugin& p) { p.authenticateThrows = true; }, false, -100,
       "[GPGSBridge] Error calling authenticate: JNI call failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluvioAuthManager::Reset();
    Pluvio::ClearTrackedEvents();
    auto p = std::make_shared<ScriptedPlugin>();
    if (c.setUp) c.setUp(*p);
    GPGSBridge::SetPlugin(c.noPlugin ? nullptr : p);
    LogCapture log;
    std::vector<PlatformAuthResult> results;
    PluvioAuthManager::Authenticate([&](const PlatformAuthResult& r) { results.push_back(r); }, false);
    // Checked without running a frame, because the bridge reports its own failures within the
    // call.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ErrorCode, c.code);
    EXPECT_TRUE(log.Contains(c.logged, LogLevel::Error));
    // The start is tracked before the bridge is tried, so even a sign-in that never reached the
    // plugin shows both events.
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"pauth_started", "pauth_failed"}));
    // Bridge codes keep their value in the event, unlike the plugin's -1 and -2, which become 0.
    EXPECT_EQ(Events("pauth_failed")[0]["param1"], c.code);
    EXPECT_FALSE(PluvioAuthManager::InProgress());
  }
  // A missing class and missing debug info are logged; the sign-in goes on.
  PluvioAuthManager::Reset();
  auto p = std::make_shared<ScriptedPlugin>();
  // Only the callback interface is missing; the plugin class is still found, so one lookup logs OK
  // and the other FAILED.
  p->missingClass = GPGSBridge::kCallbackInterface;
  p->debugThrows = true;
  GPGSBridge::SetPlugin(p);
  LogCapture log;
  // Unlike Authenticate, this takes no flag and always asks for the interactive form. It must also
  // accept a null callback.
  PluvioAuthManager::ShowAuthUI(nullptr);
  EXPECT_EQ(p->calls, 1);
  EXPECT_TRUE(p->interactive);
  EXPECT_TRUE(log.Contains("[GPGSBridge] Class.forName OK: com.halyard.gpgs.GPGSPlugin"));
  EXPECT_TRUE(
      log.Contains("[GPGSBridge] Class.forName FAILED: com.halyard.gpgs.GPGSPlugin$AuthCallback. "
                   "ClassNotFoundException",
                   LogLevel::Error));
  EXPECT_TRUE(log.Contains("[GPGSBridge] Java debug info unavailable: no debug info"));
  EXPECT_FALSE(GPGSBridge::IsAuthenticated());  // the plugin's exception gives false
  EXPECT_TRUE(log.Contains("[GPGSBridge] Error calling isAuthenticated: not bound", LogLevel::Error));
}

TEST_F(PluvioAuthTest, SettingsGuardsStopTheSignInBeforeThePlugin) {
  struct Case {
    const char* name;
    bool autoLogin, android;
    const char* buildFirst;  // the scene at build index 0
    const char* logged;
  };
  // Each row trips a single guard and satisfies the other two, so the logged line shows which
  // guard stopped the sign-in.
  const Case cases[] = {
      {"auto login off", false, true, "Test",
       "[PluvioAuth] AutoLogin disabled, skipping automatic authentication"},
      {"not the first scene", true, true, "Loader",
       "[PluvioAuth] Not on first scene (index 0), skipping auto-login"},
      {"android off", true, false, "Test",
       "[PluvioAuth] Android platform disabled in config, skipping auto-login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluvioAuthSettings s;
    s._autoLogin = c.autoLogin;
    s._enableAndroid = c.android;
    PluvioAuthSettings::Set(s);
    // With "Loader" in front, "Test" moves to build index 1, and that alone makes auto login skip.
    rt.runtime.SetBuildScenes({c.buildFirst, "Test"});
    LogCapture log;
    PluvioAuthAutoInit::OnFirstSceneLoaded(rt.runtime);
    rt.Frames(2);
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_FALSE(PluvioAuthAutoInit::IsRunning());
  }
  // Checked once for all three rows, since neither calls nor events are cleared between them. A
  // local setting stops the sign-in silently, while the remote switch sends pauth_disabled.
  EXPECT_EQ(plugin->calls, 0);
  EXPECT_TRUE(EventNames().empty());

  // Called directly with Android off: -2 with its own message, and no event.
  std::vector<PlatformAuthResult> results;
  // Still uses the settings of the last row, where Android is off. The plugin's "cancelled" code
  // is -2 as well, so the message is what tells the two apart.
  PluvioAuthManager::Authenticate([&](const PlatformAuthResult& r) { results.push_back(r); }, false);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].ErrorCode, -2);
  EXPECT_EQ(results[0].ErrorMessage, "Android authentication disabled");
  EXPECT_TRUE(EventNames().empty());

  // Quiet logging still keeps every event.
  PluvioAuthSettings quiet;
  quiet._enableAndroid = true;
  quiet._logLevel = PluvioAuthLogLevel::None;
  PluvioAuthSettings::Set(quiet);
  LogCapture log;
  // Left unanswered on purpose of the check: only the start matters here, and TearDown resets the
  // manager.
  PluvioAuthManager::Authenticate(nullptr, false);
  EXPECT_FALSE(log.Contains("[PlatformAuth/Android] Starting GPGS authentication"));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"pauth_started"});
}

TEST_F(PluvioAuthTest, ManualSignInRunsOnlyWithoutTheAutomaticOne) {
  LogCapture log;
  // This overload takes the runtime and runs as a task over frames, so frames are needed before
  // its effect can be seen.
  PluvioAuthManager::Authenticate(rt.runtime);
  rt.Frames(2);
  EXPECT_TRUE(log.Contains("[PlatformAuth] AutoLogin is enabled, skip manual login."));
  EXPECT_EQ(plugin->calls, 0);

  PluvioAuthSettings s;
  s._autoLogin = false;
  s._enableAndroid = true;
  PluvioAuthSettings::Set(s);
  PluvioAuthManager::Authenticate(rt.runtime);
  rt.Frames(1);
  ASSERT_EQ(plugin->calls, 1);
  plugin->AnswerOnPluginThread([](GPGSPlugin::AuthCallback& cb) { cb.onSuccess("m", "Manual", 1); });
  // The queued answer has to be drained and the task waiting for it has to resume before the final
  // log line appears.
  rt.Frames(2);
  EXPECT_TRUE(log.Contains("[PlatformAuth] Starting GPGS auth (allowInteractive: False)"));
  EXPECT_TRUE(log.Contains("[PlatformAuth] Auth result: Success=True, Type=1, PlayerId=m"));
  EXPECT_TRUE(log.Contains("[PlatformAuth] Auth finished. Authenticated: True, PlayerId: m"));
}

TEST(MainThreadDispatcherTest, ActionsFromManyThreadsRunInArrivalOrderOnTheDrainingThread) {
  // Makes sure none exists, so that Instance below has to create one itself and warn about it.
  MainThreadDispatcher::Destroy();
  LogCapture log;
  MainThreadDispatcher& d = MainThreadDispatcher::Instance();  // before Create: a warning
  EXPECT_TRUE(log.Contains("[MainThreadDispatcher]", LogLevel::Warning));
  // One list per posting thread, without a lock: the actions run only on the draining thread, and
  // offMain would count an exception to that.
  std::vector<std::vector<int>> seen(4);
  const auto main = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // t and i are captured by value, because the action runs long after the loop that made it
      // has ended.
      for (int i = 0; i < 500; ++i)
        d.Enqueue([&, t, i] {
          if (std::this_thread::get_id() != main) ++offMain;
          seen[static_cast<std::size_t>(t)].push_back(i);
        });
    });
  // All 2000 actions are queued before the first Drain, so a single Drain must be enough to run
  // them.
  for (auto& th : threads) th.join();
  bool requeued = false;
  // Tests that Drain works on what was queued when it began; if it also ran new arrivals, an
  // action that requeues itself could keep a frame from ending.
  d.Enqueue([&] { d.Enqueue([&] { requeued = true; }); });
  d.Drain();
  EXPECT_FALSE(requeued);  // queued while draining: the next frame's
  d.Drain();
  EXPECT_TRUE(requeued);
  EXPECT_EQ(offMain, 0);
  // 500 entries mean none was lost or run twice, and ascending values mean a thread's own order
  // was kept. How the four threads interleave is left open.
  for (const auto& s : seen) {
    ASSERT_EQ(s.size(), 500u);
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
  }
  // Removes the dispatcher so that its instance does not carry over into later tests.
  MainThreadDispatcher::Destroy();
}

TEST(GameCenterBridgeTest, OutsideIosEveryCallFails) {
  std::vector<PlatformAuthResult> results;
  GameCenterBridge::Authenticate([&](const PlatformAuthResult& r) { results.push_back(r); });
  GameCenterBridge::ShowAuthUI([&](const PlatformAuthResult& r) { results.push_back(r); });
  // Both calls must answer their callback before returning; no dispatcher or frame takes part
  // here.
  ASSERT_EQ(results.size(), 2u);
  for (const auto& r : results) {
    EXPECT_EQ(r.ErrorCode, -999);
    EXPECT_EQ(r.ErrorMessage, "Not running on iOS device");
  }
  EXPECT_FALSE(GameCenterBridge::IsAuthenticated());
}

}  // namespace
}  // namespace cf
