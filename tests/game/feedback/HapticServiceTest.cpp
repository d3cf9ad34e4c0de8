/*
 * Follows haptic requests from HapticService, which throttles them with a common cooldown, through
 * the back end chosen by the haptic switch, down to the installed haptics library. A recording
 * library stands at the end of that path, so the tests compare lists of presets. Most fixture
 * tests set the unscaled clock by hand to land just inside or outside a cooldown; bursts need real
 * frames, because they wait in a scene routine. The later tests call the back ends directly,
 * without the service and its throttling, to check their preset tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FeedbackTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "game/feedback/HapticBackEnds.h"
#include "game/feedback/HapticService.h"

namespace cf {
namespace {

using P = HapticPreset;

// Installs a recording haptics library for the life of the test.
struct Recorder {
  Recorder() {
    auto r = std::make_unique<RecordingHaptics>();
    // The raw pointer is taken before the move, since r is empty afterwards. It may be used only
    // while this library stays installed, which ends in the destructor.
    rec = r.get();
    Haptics::SetInstance(std::move(r));
  }
  ~Recorder() { Haptics::SetInstance(nullptr); }
  RecordingHaptics* rec;
};

// Starts with haptics switched on and distinct cooldowns, 0.1 s in common and 0.15 s for balls in
// the cup, so a time between the two tells them apart. The recorder is declared after the world
// and is therefore removed before the world is torn down.
class Haptic : public ::testing::Test {
 protected:
  explicit Haptic(
      const std::string& settings = R"({"hapticCommonCooldown": 0.1, "hapticFinishCooldown": 0.15})")
      : world(settings) {}
  void SetUp() override {
    // ToggleHaptic flips the setting, so it is called only when haptics are off; an unconditional
    // call could switch them off.
    if (!world.Settings().IsHapticOn()) world.Settings().ToggleHaptic();
    service = world.rt.scene().CreateObject("Haptics")->AddComponent<HapticService>();
    service->Initialize();
  }
  // Sets the clock without running a frame, so no waiting routine advances.
  void At(double seconds) { world.rt.runtime.GetClock().unscaledTime = seconds; }
  std::vector<P>& Pulses() { return recorder.rec->pulses; }

  test::FeedbackWorld world;
  Recorder recorder;
  HapticService* service = nullptr;
};

TEST_F(Haptic, CooldownComesFromTheRemoteSettings) {
  EXPECT_FLOAT_EQ(service->Cooldown(), 0.1f);
}

TEST_F(Haptic, RequestsInsideTheCooldownAreDropped) {
  At(10.00);
  service->MakeLight();
  At(10.05);
  service->MakeHeavy();  // every request kind shares the one clock
  EXPECT_EQ(Pulses(), std::vector<P>{P::LightImpact});
  At(10.10);  // exactly one cooldown after the last accepted request: still dropped
  service->MakeLight();
  EXPECT_EQ(Pulses().size(), 1u);
  // Accepted because the dropped requests at 10.05 and 10.10 did not restart the cooldown; it
  // still counts from 10.00.
  At(10.11);
  service->MakeHeavy();
  EXPECT_EQ(Pulses(), (std::vector<P>{P::LightImpact, P::HeavyImpact}));
  // ShouldThrottleHaptic makes the same test and the same update.
  At(10.15);
  // 0.04 s after the request accepted at 10.11, so it is throttled.
  EXPECT_TRUE(service->ShouldThrottleHaptic());
  At(10.25);
  // 0.14 s after 10.11, so it passes and moves the clock to 10.25. The MakeLight that follows at
  // the same instant is then dropped, and the count stays at 2.
  EXPECT_FALSE(service->ShouldThrottleHaptic());
  service->MakeLight();
  EXPECT_EQ(Pulses().size(), 2u);
}

TEST_F(Haptic, ExactCooldownDroppedOnTheDeterministicClock) {
  // 0.1 s is 6 frames of 1/60 s: rounding of the summed frame times must not let it through.
  world.rt.Frames(600);
  service->MakeLight();
  // Six frames is exactly the cooldown and is dropped; the seventh frame is the first one past it.
  // Two of the three requests get through.
  world.rt.Frames(6);
  service->MakeLight();
  world.rt.Frames(1);
  service->MakeLight();
  EXPECT_EQ(Pulses().size(), 2u);
}

TEST_F(Haptic, BallsInCupHaveTheFinishCooldownToo) {
  At(10.0);
  service->MakeBallInCup();
  At(10.12);  // past the common cooldown, inside the finish one: the back end drops it
  service->MakeBallInCup();
  // The finish clock, unlike the common one, was not moved by the drop: it still counts from 10.0,
  // and 0.24 s is past 0.15. Had it restarted at 10.12, this request would be only 0.12 s old and
  // dropped.
  At(10.24);  // the dropped request still counted for the common clock (10.12 + 0.1 < 10.24)
  service->MakeBallInCup();
  EXPECT_EQ(Pulses(), (std::vector<P>{P::LightImpact, P::LightImpact}));
  At(10.36);
  service->MakeLight();  // other requests only know the common cooldown
  EXPECT_EQ(Pulses().size(), 3u);
}

TEST_F(Haptic, BackEndFollowsTheHapticSwitch) {
  At(10.0);
  service->MakeLight();
  ASSERT_EQ(Pulses().size(), 1u);
  ASSERT_TRUE(dynamic_cast<HapticServiceAndroid*>(HapticService::CurrentHaptic()));

  // The back end is exchanged inside the toggle itself, before another request arrives.
  world.Settings().ToggleHaptic();  // off: the next request is swallowed
  EXPECT_TRUE(dynamic_cast<HapticServiceEmpty*>(HapticService::CurrentHaptic()));
  At(11.0);
  service->MakeLight();
  service->MakeBallsBurst();
  // A full second, twice the wait of a burst, so a delayed pulse from the swallowed burst would
  // have shown up.
  world.rt.Frames(60);
  EXPECT_EQ(Pulses().size(), 1u);

  // On again: a fresh Android back end whose ball-in-cup clock starts over.
  world.Settings().ToggleHaptic();
  At(12.0);
  service->MakeBallInCup();
  world.Settings().ToggleHaptic();
  world.Settings().ToggleHaptic();
  At(12.12);  // inside the finish cooldown of the last back end, not of the fresh one
  service->MakeBallInCup();
  EXPECT_EQ(Pulses(), (std::vector<P>{P::LightImpact, P::LightImpact, P::LightImpact}));
}

TEST_F(Haptic, BallsBurstIsNotThrottledAndPulsesHalfASecondLater) {
  // Moves the clock to 1 s before the first request. The two bursts come at the same instant as
  // the accepted MakeLight and still go through, since they skip the common cooldown.
  world.rt.Frames(60);
  service->MakeLight();
  service->MakeBallsBurst();
  service->MakeBallsBurst();
  ASSERT_EQ(Pulses().size(), 1u);
  // Frame 29 is about 0.48 s and frame 31 about 0.52 s, on either side of the half-second wait.
  // Each burst then gives one pulse, which makes three with the first.
  world.rt.Frames(29);
  EXPECT_EQ(Pulses().size(), 1u);
  world.rt.Frames(2);
  EXPECT_EQ(Pulses(), (std::vector<P>{P::LightImpact, P::LightImpact, P::LightImpact}));
}

TEST_F(Haptic, BurstWaitingWhileTheBackEndIsReplacedIsSafe) {
  service->MakeBallsBurst();
  world.Settings().ToggleHaptic();  // the Android back end that started the wait is gone
  // About 0.67 s, beyond the wait. The pulse still comes although haptics are now off, so a burst
  // already begun outlives both its back end and the switch.
  world.rt.Frames(40);
  EXPECT_EQ(Pulses(), std::vector<P>{P::LightImpact});
}

// Does without the fixture, which would switch haptics on and supply its own cooldowns.
TEST(HapticDefaults, OffByDefaultWithTheDefaultCooldowns) {
  test::FeedbackWorld world;
  Recorder recorder;
  auto* service = world.rt.scene().CreateObject("H")->AddComponent<HapticService>();
  service->Initialize();
  EXPECT_FLOAT_EQ(service->Cooldown(), 0.05f);
  EXPECT_TRUE(dynamic_cast<HapticServiceEmpty*>(HapticService::CurrentHaptic()));
  world.rt.runtime.GetClock().unscaledTime = 5.0;
  service->MakeHeavy();
  EXPECT_TRUE(recorder.rec->pulses.empty());
  world.Settings().ToggleHaptic();
  // A whole second after the swallowed request, so the cooldown cannot affect the result.
  world.rt.runtime.GetClock().unscaledTime = 6.0;
  service->MakeHeavy();
  EXPECT_EQ(recorder.rec->pulses, std::vector<P>{P::HeavyImpact});
}

// ---- the request-to-preset tables of the back ends ----

struct Row {
  // Names the row in the trace of a failing check.
  const char* request;
  std::function<void(IHaptic&)> call;
  // An empty value means that Android plays nothing for this request.
  std::optional<P> android;
  // Each row must fill this in: the test dereferences it without a check, unlike the Android
  // column.
  std::optional<P> ios;
  const char* debugLine;
};

// Shows where the platforms differ: MakeRemoveBall, for one, is a LightImpact on Android and a
// HeavyImpact on iOS. A new request needs a row here to be covered, with its debug line exactly as
// logged.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"SetFinishCup", [](IHaptic& h) { h.SetFinishCup(); }, std::nullopt, P::Failure, "HAPTIC SetFinishCup"},
      {"MakeBallAfterFinishCup", [](IHaptic& h) { h.MakeBallAfterFinishCup(); }, std::nullopt,
       P::MediumImpact, "HAPTIC MakeBallAfterFinishCup"},
      {"MakeShootBall", [](IHaptic& h) { h.MakeShootBall(); }, std::nullopt, P::SoftImpact,
       "HAPTIC MakeShootBall"},
      {"MakeLight", [](IHaptic& h) { h.MakeLight(); }, P::LightImpact, P::LightImpact, "HAPTIC MakeLight"},
      {"MakeSoft", [](IHaptic& h) { h.MakeSoft(); }, P::SoftImpact, P::SoftImpact, "HAPTIC MakeLSoft"},
      {"MakeMedium", [](IHaptic& h) { h.MakeMedium(); }, P::MediumImpact, P::MediumImpact,
       "HAPTIC MakeMedium"},
      {"MakeHeavy", [](IHaptic& h) { h.MakeHeavy(); }, P::HeavyImpact, P::HeavyImpact, "HAPTIC MakeHeavy"},
      {"MakeMultiplyBalls", [](IHaptic& h) { h.MakeMultiplyBalls(); }, P::LightImpact, P::SoftImpact,
       "HAPTIC MakeMultiplyBalls"},
      {"MakeRemoveBall", [](IHaptic& h) { h.MakeRemoveBall(); }, P::LightImpact, P::HeavyImpact,
       "HAPTIC MakeRemoveBall"},
      {"MakeSuccess", [](IHaptic& h) { h.MakeSuccess(); }, P::Success, P::Success, "HAPTIC MakeSuccess"},
      {"MakeFailScreen", [](IHaptic& h) { h.MakeFailScreen(); }, std::nullopt, P::Success,
       "HAPTIC MakeFailScreen"},
      {"MakeBallsInCup", [](IHaptic& h) { h.MakeBallsInCup(); }, P::LightImpact, P::MediumImpact,
       "HAPTIC MakeBallsInCup"},
      {"MakeFailure", [](IHaptic& h) { h.MakeFailure(); }, P::Failure, P::Failure, "HAPTIC MakeFailure"},
      {"MakeDisableDraw", [](IHaptic& h) { h.MakeDisableDraw(); }, P::LightImpact, P::Failure,
       "HAPTIC MakeDisableDraw"},
      {"MakeSelection", [](IHaptic& h) { h.MakeSelection(); }, P::Selection, P::Selection,
       "HAPTIC MakeSelection"},
      {"MakeTeleport", [](IHaptic& h) { h.MakeTeleport(); }, std::nullopt, P::Selection,
       "HAPTIC MakeTeleport"},
      {"MakeFan", [](IHaptic& h) { h.MakeFan(); }, std::nullopt, P::SoftImpact, "HAPTIC MakeFan"},
      {"PlayBallsInTube", [](IHaptic& h) { h.PlayBallsInTube(); }, std::nullopt, P::SoftImpact,
       "HAPTIC PlayBallsInTube"},
  };
  return rows;
}

TEST(HapticBackEnds, EachRequestGetsItsPreset) {
  test::TestRuntime rt;
  rt.runtime.GetClock().unscaledTime = 100.0;  // clear of the ball-in-cup cooldown
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.request);
    // Recorder and back ends are new for each row, so no pulse or ball-in-cup clock carries over
    // from the row before.
    Recorder recorder;
    HapticServiceAndroid android(0.15f);
    HapticServiceIOS ios;
    HapticServiceEmpty empty;
    row.call(android);
    EXPECT_EQ(recorder.rec->pulses, row.android ? std::vector<P>{*row.android} : std::vector<P>{});
    // Emptied between back ends, so that each list holds the pulses of one back end alone.
    recorder.rec->pulses.clear();
    row.call(ios);
    EXPECT_EQ(recorder.rec->pulses, std::vector<P>{*row.ios});
    recorder.rec->pulses.clear();
    row.call(empty);
    EXPECT_TRUE(recorder.rec->pulses.empty());

    HapticServiceDebug debug;
    // Capturing starts only now, so the single expected line must come from the debug back end.
    LogCapture log;
    row.call(debug);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, row.debugLine);
  }
}

TEST(HapticBackEnds, BurstWaits) {
  test::TestRuntime rt;
  Recorder recorder;
  SceneObject* host = rt.scene().CreateObject("Host");
  auto* owner = host->AddComponent<HapticService>();  // any component can run the waits
  HapticServiceIOS ios;
  HapticServiceDebug debug;
  HapticServiceEmpty empty;
  LogCapture log;
  // A routine runs up to its first wait inside StartRoutine, which is why the debug line is there
  // before any frame. All three are then suspended and counted.
  owner->StartRoutine(ios.MakeBallsBurstWait());
  owner->StartRoutine(debug.MakeBallsBurstWait());
  EXPECT_TRUE(log.Contains("HAPTIC MakeBallsBurst"));  // at once
  owner->StartRoutine(empty.MakeBallsBurstWait());
  EXPECT_EQ(rt.scene().Routines().Count(), 3u);
  rt.Frames(1);
  EXPECT_EQ(rt.scene().Routines().Count(), 1u);  // debug and empty end after one frame
  // Frame 31 in total, about 0.52 s: the iOS burst has played its pulse and set the fallback
  // preset.
  rt.Frames(30);
  EXPECT_EQ(recorder.rec->fallback, P::SoftImpact);
  EXPECT_EQ(recorder.rec->pulses, std::vector<P>{P::MediumImpact});
}

TEST(HapticsLibrary, DesktopLogsOneLinePerPulse) {
  DesktopHaptics desktop;
  LogCapture log;
  desktop.Play(P::MediumImpact);
  desktop.SetFallbackPreset(P::SoftImpact);
  // Still one line after the second call: setting the fallback preset stores it without logging.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "HAPTIC MediumImpact");
  EXPECT_EQ(desktop.FallbackPreset(), P::SoftImpact);
}

}  // namespace
}  // namespace cf
