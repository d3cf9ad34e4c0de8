/*
 * Checks how game analytics calls travel from AnalyticsService through its back ends to the kit,
 * and which events AnalyticsEvents sends to the kit directly. The service instance and the kit's
 * event list are shared by the whole process, so the fixture resets both around each test. Results
 * are read in three ways: from a recording back end that writes to a vector owned by the test,
 * from the kit's list of tracked events, and from captured log lines. The two table tests run one
 * operation per row and clear the kit's events before it, so a row sees just its own output.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/services/AnalyticsBackends.h"
#include "game/services/AnalyticsConstants.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/AnalyticsService.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

// Records every call as one text, so order and arguments can be compared at once.
class RecordingBackEnd final : public IAnalyticsService {
 public:
  // The vector is held by reference and must outlive the back end. Two recorders given the same
  // vector write into one sequence, which is what lets a test see the order across back ends.
  explicit RecordingBackEnd(std::vector<std::string>& out, std::string tag)
      : _out(out), _tag(std::move(tag)) {}
  void TrackGameStart(const std::string& v) override { Add("GameStart " + v); }
  void TrackFirstGameStart(const std::string& v) override { Add("FirstGameStart " + v); }
  void TrackLevelStart(int n) override { Add("LevelStart " + std::to_string(n)); }
  void TrackLevelChunkStart(const std::string& name, int seq) override {
    Add("ChunkStart " + name + " " + std::to_string(seq));
  }
  void TrackLevelChunkComplete(int seq) override { Add("ChunkComplete " + std::to_string(seq)); }
  void TrackLevelChunkFail(int seq) override { Add("ChunkFail " + std::to_string(seq)); }
  void TrackLevelComplete(int n) override { Add("LevelComplete " + std::to_string(n)); }
  void TrackLevelFail(int n) override { Add("LevelFail " + std::to_string(n)); }
  void TrackLevelRestart(int n) override { Add("LevelRestart " + std::to_string(n)); }
  void TrackLevelSkip(int n) override { Add("LevelSkip " + std::to_string(n)); }
  void TrackInterstitialStarted(const std::string& p) override { Add("InterstitialStarted " + p); }
  void TrackRewardedStarted(const std::string& p) override { Add("RewardedStarted " + p); }
  void TrackRewardedCompleted(const std::string& p) override { Add("RewardedCompleted " + p); }

 private:
  // The tag tells recorders apart in the shared list: tag "a" with TrackLevelStart(4) gives
  // "a:LevelStart 4".
  void Add(const std::string& s) { _out.push_back(_tag + ":" + s); }
  std::vector<std::string>& _out;
  std::string _tag;
};

// Fails in two different ways, once with a standard exception and once with a plain int, so a
// fan-out that caught just std::exception would still let the second one out. The other operations
// keep what AnalyticsServiceAdapter does with them.
class ThrowingBackEnd final : public AnalyticsServiceAdapter {
 public:
  void TrackLevelStart(int) override { throw std::runtime_error("back end down"); }
  // An int has no what() text, so this failure can be stopped by a catch-all handler but not
  // described from the exception itself.
  void TrackLevelFail(int) override { throw 42; }
};

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pluvio::Reset(PVStorage::Memory);
    // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test
    // runs on a kit without its configuration.
    ASSERT_TRUE(Pluvio::LoadConfigText(R"({"initialization": {"seconds": 0}})"));
    Pluvio::init(PluvioConfig{});
    // Tests start with the service not initialized. Without this, an instance set by an earlier
    // test would still be in place and Initialize() would be refused as a second call.
    AnalyticsService::ResetForTests();
  }
  // A recorder refers to a vector local to the test body, which is already gone here, so the
  // instance is reset before anything else can send through it.
  void TearDown() override {
    AnalyticsService::ResetForTests();
    Pluvio::Reset(PVStorage::Memory);
  }
  // The kit calls as "call level score", "call name seq", ... for compact comparison.
  static std::vector<std::string> KitCalls() {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Pluvio::TrackedEvents()) {
      std::string s = e["call"].get<std::string>();
      // The keys are read in this fixed order, and those an event lacks are left out. Strings go
      // in bare and numbers through dump(), so a completed level 12 with score 0 becomes
      // "trackLevelCompleted 12 0". A field outside these four does not show up in the text.
      for (const char* k : {"level", "score", "name", "sequenceNumber"})
        if (e.contains(k)) s += fmt::format(" {}", e[k].is_string() ? e[k].get<std::string>() : e[k].dump());
      out.push_back(s);
    }
    return out;
  }
};

using Calls = std::vector<std::string>;

// Calls made too early must be harmless but loud: two calls give two errors, not one warning for
// the whole run.
TEST_F(AnalyticsTest, UseBeforeInitializeLogsEveryTimeAndSendsNothing) {
  LogCapture log;
  AnalyticsService::Instance().TrackLevelStart(1);
  AnalyticsService::Instance().TrackLevelFail(1);
  int errors = 0;
  // Level and full text must both match for a line to count. The comparison is a bool, so it adds
  // one or zero.
  for (const LogLine& l : log.Lines())
    errors += l.level == LogLevel::Error &&
              l.text == "AnalyticsService is not initialized, call Initialize() before use.";
  EXPECT_EQ(errors, 2);
  EXPECT_TRUE(Pluvio::TrackedEvents().empty());
  // Before Initialize() the service hands out the shared no-op object, so callers get a usable
  // reference and need no null check.
  EXPECT_EQ(&AnalyticsService::Instance(), &NoopAnalyticsService::Instance());
}

TEST_F(AnalyticsTest, SecondInitializeKeepsTheFirstFanOut) {
  AnalyticsService::Initialize();
  IAnalyticsService* first = &AnalyticsService::Instance();
  LogCapture log;
  // The argument differs from the first call on purpose. Had this call been honoured, the debug
  // back end would have joined the fan-out and written "Analytics: " lines, which the checks below
  // rule out.
  AnalyticsService::Initialize(true);
  EXPECT_TRUE(log.Contains("AnalyticsService has already been called", LogLevel::Error));
  EXPECT_EQ(&AnalyticsService::Instance(), first);
  // Still the kit back end only: no debug lines.
  log.Clear();
  // The log was emptied just before, so the error from the second Initialize cannot mix with what
  // this call writes.
  AnalyticsService::Instance().TrackLevelStart(2);
  EXPECT_FALSE(log.Contains("Analytics: "));
  EXPECT_EQ(KitCalls(), Calls{"trackLevelStarted 2"});
}

TEST_F(AnalyticsTest, FanOutCallsEveryBackEndInOrderAndSurvivesFailures) {
  Calls calls;
  // The failing back end and the null entry sit between the two recorders, so "b" hears a call
  // only if the fan-out carries on past both.
  AnalyticsService::SetInstanceForTests({std::make_shared<RecordingBackEnd>(calls, "a"),
                                         std::make_shared<ThrowingBackEnd>(), nullptr,
                                         std::make_shared<RecordingBackEnd>(calls, "b")});
  LogCapture log;
  IAnalyticsService& a = AnalyticsService::Instance();
  a.TrackLevelStart(4);
  a.TrackLevelChunkStart("4_1", 1);
  a.TrackLevelFail(4);
  // For one call, "a" comes before "b", as in the list given, and the next call starts after both
  // have been served. The chunk start passes through the failing back end without an exception
  // because that class does not override it.
  EXPECT_EQ(calls, (Calls{"a:LevelStart 4", "b:LevelStart 4", "a:ChunkStart 4_1 1", "b:ChunkStart 4_1 1",
                          "a:LevelFail 4", "b:LevelFail 4"}));
  EXPECT_TRUE(log.Contains("back end down", LogLevel::Error));
  // One error comes from TrackLevelStart and one from TrackLevelFail. The null entry adds none,
  // and neither does the chunk start.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// Each operation of the fan-out, through the kit back end, as the kit sees it.
TEST_F(AnalyticsTest, KitBackEndMapping) {
  AnalyticsService::Initialize();
  // An empty kit list is an expectation too: the operation must send nothing at all to the kit.
  struct Case {
    const char* name;
    std::function<void(IAnalyticsService&)> op;
    Calls kit;
  };
  // Some rows are not one to one. A restart of level 5 reaches the kit as a failure of level 5
  // with score 0, while a skip, both game starts and the three ad operations reach it as nothing.
  // Chunk completion and failure arrive without their sequence number, whereas a chunk start
  // carries both name and number.
  const Case cases[] = {
      {"GameStart", [](IAnalyticsService& s) { s.TrackGameStart("v1"); }, {}},
      {"FirstGameStart", [](IAnalyticsService& s) { s.TrackFirstGameStart("v1"); }, {}},
      {"LevelStart", [](IAnalyticsService& s) { s.TrackLevelStart(12); }, {"trackLevelStarted 12"}},
      {"ChunkStart",
       [](IAnalyticsService& s) { s.TrackLevelChunkStart("12_2", 2); },
       {"trackChunkStarted 12_2 2"}},
      {"ChunkComplete", [](IAnalyticsService& s) { s.TrackLevelChunkComplete(2); }, {"trackChunkCompleted"}},
      {"ChunkFail", [](IAnalyticsService& s) { s.TrackLevelChunkFail(2); }, {"trackChunkFailed"}},
      {"LevelComplete", [](IAnalyticsService& s) { s.TrackLevelComplete(12); }, {"trackLevelCompleted 12 0"}},
      {"LevelFail", [](IAnalyticsService& s) { s.TrackLevelFail(12); }, {"trackLevelFailed 12 0"}},
      {"LevelRestart", [](IAnalyticsService& s) { s.TrackLevelRestart(5); }, {"trackLevelFailed 5 0"}},
      {"LevelSkip", [](IAnalyticsService& s) { s.TrackLevelSkip(7); }, {}},
      {"InterstitialStarted",
       [](IAnalyticsService& s) { s.TrackInterstitialStarted("ad_interstitial_restart"); },
       {}},
      {"RewardedStarted", [](IAnalyticsService& s) { s.TrackRewardedStarted("ad_rewarded_get_cup"); }, {}},
      {"RewardedCompleted",
       [](IAnalyticsService& s) { s.TrackRewardedCompleted("ad_rewarded_get_cup"); },
       {}},
  };
  // All rows share one initialized service, so clearing the events is what separates them. The
  // row's name is printed on a mismatch.
  for (const Case& c : cases) {
    Pluvio::ClearTrackedEvents();
    c.op(AnalyticsService::Instance());
    EXPECT_EQ(KitCalls(), c.kit) << c.name;
  }
}

TEST_F(AnalyticsTest, ResumedLevelAndSkipReachTheKitAsDesigned) {
  AnalyticsService::Initialize();
  IAnalyticsService& a = AnalyticsService::Instance();
  // Level 3 resumed at chunk index 2.
  a.TrackLevelStart(3);
  // Chunk index 2 is sequence number 3. The calls report a start for chunk 1, completions for 1
  // and 2, and then a start for 3, so chunk 2 completes without a start of its own and the kit
  // must still get both completions.
  a.TrackLevelChunkStart(AnalyticsNames::ChunkName(3, 1), 1);
  a.TrackLevelChunkComplete(1);
  a.TrackLevelChunkComplete(2);
  a.TrackLevelChunkStart(AnalyticsNames::ChunkName(3, 3), 3);
  // Skipping level 7: the skip itself sends nothing, the reporting restart a failure.
  a.TrackLevelSkip(7);
  a.TrackLevelRestart(7);
  // Six kit calls come from seven operations, because the skip contributes none and the restart
  // shows up as the failure of level 7.
  EXPECT_EQ(KitCalls(), (Calls{"trackLevelStarted 3", "trackChunkStarted 3_1 1", "trackChunkCompleted",
                               "trackChunkCompleted", "trackChunkStarted 3_3 3", "trackLevelFailed 7 0"}));
  EXPECT_EQ(AnalyticsNames::ChunkName(12, 2), "12_2");
}

TEST_F(AnalyticsTest, DebugLogLines) {
  // The debug back end is installed alone, so the log holds its lines and the kit should hear
  // nothing.
  AnalyticsService::SetInstanceForTests({std::make_shared<DebugLogAnalyticsService>()});
  IAnalyticsService& a = AnalyticsService::Instance();
  // Capturing starts after the instance is set, which keeps anything logged during the setup out
  // of the comparison.
  LogCapture log;
  a.TrackGameStart("7");
  a.TrackFirstGameStart("7");
  a.TrackLevelStart(3);
  a.TrackLevelChunkStart("3_2", 2);
  a.TrackLevelChunkComplete(2);
  a.TrackLevelChunkFail(2);
  a.TrackLevelComplete(3);
  a.TrackLevelFail(3);
  a.TrackLevelRestart(3);
  a.TrackLevelSkip(3);
  a.TrackInterstitialStarted("ad_interstitial_restart");
  a.TrackRewardedStarted("ad_rewarded_get_cup");
  a.TrackRewardedCompleted("ad_rewarded_get_cup");
  // The log text calls a chunk a "stage" and gives just its number, so the name "3_2" passed to
  // the chunk start does not appear.
  const Calls expected = {"Analytics: TrackGameStart (configVersion = 7)",
                          "Analytics: TrackFirstGameStart (configVersion = 7)",
                          "Analytics: TrackLevelStart (levelNumber = 3)",
                          "Analytics: TrackLevelStageStart (stageNumber = 2)",
                          "Analytics: TrackLevelStageComplete (stageNumber = 2)",
                          "Analytics: TrackLevelStageFail (stageNumber = 2)",
                          "Analytics: TrackLevelComplete (levelNumber = 3)",
                          "Analytics: TrackLevelFail (levelNumber = 3)",
                          "Analytics: TrackLevelRestart (levelNumber = 3)",
                          "Analytics: TrackLevelSkip (levelNumber = 3)",
                          "Analytics: TrackInterstitialStarted (placementId = ad_interstitial_restart)",
                          "Analytics: TrackRewardedStarted (placementId = ad_rewarded_get_cup)",
                          "Analytics: TrackRewardedCompleted (placementId = ad_rewarded_get_cup)"};
  Calls lines;
  // Lines are collected without filtering and compared as a whole, so one extra, missing or
  // reordered line fails the test.
  for (const LogLine& l : log.Lines()) {
    EXPECT_EQ(l.level, LogLevel::Info);
    lines.push_back(l.text);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(Pluvio::TrackedEvents().empty());
}

// The events sent straight to the kit, each in its one form.
TEST_F(AnalyticsTest, DirectEventForms) {
  struct Case {
    const char* what;
    std::function<void()> send;
    const char* json;  // the fields the log line must have
  };
  // The sign picks the currency call: 5 is an income, while 0 and -30 are outcomes, the latter
  // sent as the positive amount 30. For failed sign-ins, codes -2 and -1 become "cancelled" and
  // "silent_only" with param1 set to 0, and the message given with -2 is dropped. Codes 8 and 13
  // are kept in param1 as "error", with the message in extra2, or "unknown" when it is empty.
  const Case cases[] = {
      {"income", [] { AnalyticsEvents::SoftCurrencyChanged(5, 10, "level_win"); },
       R"({"call":"trackSoftIncome","amount":5,"total":10,"place":"level_win"})"},
      {"zero is an outcome", [] { AnalyticsEvents::SoftCurrencyChanged(0, 10, "x"); },
       R"({"call":"trackSoftOutcome","amount":0,"total":10,"place":"x"})"},
      {"outcome", [] { AnalyticsEvents::SoftCurrencyChanged(-30, 45, "random_ball"); },
       R"({"call":"trackSoftOutcome","amount":30,"total":45,"place":"random_ball"})"},
      {"app loaded", [] { AnalyticsEvents::ApplicationLoaded(); }, R"({"call":"trackApplicationLoaded"})"},
      {"rewarded offer", [] { AnalyticsEvents::RewardedOffer("ad_rewarded_get_chest_keys"); },
       R"({"call":"trackRewardedOffer","place":"ad_rewarded_get_chest_keys","extra":"","limit":"Enabled"})"},
      {"no ads", [] { AnalyticsEvents::PurchaseNoAds("win_panel"); },
       R"({"name":"purchase_no_ads","param1":0,"param2":0,"param3":0,"extra1":"win_panel","extra2":""})"},
      {"products", [] { AnalyticsEvents::IapProductsError(0, "StoreUnavailable: down"); },
       R"({"name":"c_iap_error","param1":0,"param2":0,"extra1":"StoreUnavailable: down","extra2":""})"},
      {"owned", [] { AnalyticsEvents::IapOwnedProductsError(2, 1, "timeout"); },
       R"({"name":"c_iap_error","param1":2,"param2":1,"param3":0,"extra1":"timeout"})"},
      {"non-confirmed", [] { AnalyticsEvents::IapNonConfirmedError(3, "m"); },
       R"({"name":"c_iap_error","param1":3,"param2":0,"extra1":"m"})"},
      {"purchase", [] { AnalyticsEvents::IapPurchaseError("UserCancelled: no", "vimbly.noads"); },
       R"({"name":"c_iap_purchase_error","param1":0,"extra1":"UserCancelled: no","extra2":"vimbly.noads"})"},
      {"confirm", [] { AnalyticsEvents::IapConfirmError("m"); },
       R"({"name":"c_iap_confirm_error","extra1":"m","extra2":""})"},
      {"restore", [] { AnalyticsEvents::IapRestoreError(1, 2, "m"); },
       R"({"name":"c_iap_restore_error","param1":1,"param2":2,"extra1":"m"})"},
      {"pauth started", [] { AnalyticsEvents::PauthStarted(); },
       R"({"name":"pauth_started","param1":0,"extra1":"","extra2":""})"},
      {"pauth ui", [] { AnalyticsEvents::PauthUiRequired(); }, R"({"name":"pauth_ui_required"})"},
      {"pauth silent", [] { AnalyticsEvents::PauthSuccess(true, "p1", ""); },
       R"({"name":"pauth_success","param1":1,"extra1":"p1","extra2":""})"},
      {"pauth interactive", [] { AnalyticsEvents::PauthSuccess(false, "p1", "g1"); },
       R"({"name":"pauth_success","param1":0,"extra1":"p1","extra2":"g1"})"},
      {"pauth cancelled", [] { AnalyticsEvents::PauthFailed(-2, "whatever"); },
       R"({"name":"pauth_failed","param1":0,"extra1":"cancelled","extra2":""})"},
      {"pauth silent only", [] { AnalyticsEvents::PauthFailed(-1, ""); },
       R"({"name":"pauth_failed","param1":0,"extra1":"silent_only","extra2":""})"},
      {"pauth error", [] { AnalyticsEvents::PauthFailed(8, "internal"); },
       R"({"name":"pauth_failed","param1":8,"extra1":"error","extra2":"internal"})"},
      {"pauth error unknown", [] { AnalyticsEvents::PauthFailed(13, ""); },
       R"({"name":"pauth_failed","param1":13,"extra1":"error","extra2":"unknown"})"},
      {"pauth disabled", [] { AnalyticsEvents::PauthDisabled(); }, R"({"name":"pauth_disabled"})"},
      {"pauth timeout", [] { AnalyticsEvents::PauthTimeout(); }, R"({"name":"pauth_timeout"})"},
      {"popup show", [] { AnalyticsEvents::InterstitialPopupShow(0, "ad_interstitial_win_next"); },
       R"({"name":"pv_interstitial_popup_show","param1":0,"param2":0,"extra1":"ad_interstitial_win_next"})"},
      {"popup show countdown", [] { AnalyticsEvents::InterstitialPopupShow(3, "p"); },
       R"({"name":"pv_interstitial_popup_show","param2":3,"extra1":"p"})"},
      {"popup hide", [] { AnalyticsEvents::InterstitialPopupHidden("pv_interstitial_popup_hide", "p", ""); },
       R"({"name":"pv_interstitial_popup_hide","extra1":"p","extra2":"rewarded_placement: "})"},
      {"popup hide rewarded",
       [] { AnalyticsEvents::InterstitialPopupHidden("pv_interstitial_popup_hide", "p", "r"); },
       R"({"name":"pv_interstitial_popup_hide","extra1":"p","extra2":"rewarded_placement: r"})"},
      {"popup skip", [] { AnalyticsEvents::InterstitialPopupSkip("new", "old"); },
       R"({"name":"pv_interstitial_popup_skip","extra1":"new","extra2":"old"})"},
  };
  for (const Case& c : cases) {
    Pluvio::ClearTrackedEvents();
    c.send();
    // This must be an ASSERT, since the next line indexes the first event. It also proves that one
    // operation sends exactly one event.
    ASSERT_EQ(Pluvio::TrackedEvents().size(), 1u) << c.what;
    const nlohmann::json& got = Pluvio::TrackedEvents()[0];
    const nlohmann::json want = nlohmann::json::parse(c.json);
    // Only the fields named in the row are compared, so further fields in the event do not matter.
    // A key missing from the event reads as null and shows up as a mismatch instead of an
    // exception.
    for (auto it = want.begin(); it != want.end(); ++it)
      EXPECT_EQ(got.value(it.key(), nlohmann::json()), *it)
          << c.what << ": " << it.key() << " in " << got.dump();
    // Rows without a "call" field describe custom events, which must have gone through the kit's
    // trackEvent.
    if (!want.contains("call")) {
      EXPECT_EQ(got["call"], "trackEvent") << c.what;
    }
  }
}

}  // namespace
}  // namespace cf
