/*
 * Drives Animator frame by frame in a TestRuntime and checks which state it is in, what its curves
 * did to the objects and which events its clips fired. Controllers are parsed from JSON text or
 * loaded from the shipped data, then handed to an Animator whose child objects carry the names the
 * curve paths use. Events travel by name: an operation registered for a component type is called
 * on a component of the animated object, which records the call. Parameters set between frames
 * take effect when the next frame runs, so the tests set, step and then look. The last parts check
 * the messages for bad controllers and the timing of the shipped ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/routines/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// The expected times are counted in this step: 0.4 s is 24 frames and the 0.5 s Open clip is 30.
constexpr float kFrame = 1.0f / 60.0f;

// Receives the clips' events, as a game component would.
class EventLog : public Component {
 public:
  // Operation name and clock time of each call, in the order they came.
  std::vector<std::pair<std::string, float>> calls;
  void OnEvent0() { calls.emplace_back("OnEvent0", Time::TimeSinceStart()); }
  // The index is the "int" of the clip's event, so the 7 in kChest is recorded as "Trigger7".
  void TriggerAnimationEvent(int index) {
    calls.emplace_back("Trigger" + std::to_string(index), Time::TimeSinceStart());
  }
};
// Is not registered for an operation itself; it shows that a registration for the base class also
// reaches derived components.
class EventLogChild : public EventLog {};

// Covers the kinds of state and transition the tests need: clips named from "clips" (Idle, Open),
// a clip written in place (Attract) and a state with none (Big). An exitTime is a fraction of the
// clip, so 1.0 leaves Open at 0.5 s. Curve paths start at the Animator's object, and the Constant
// curve switches Spark on at 0.3 s with no blend. "Any" is not a state of its own but lets Big be
// entered from the others once level is above 2.
const char* kChest = R"({
  "parameters": {"open": "trigger", "attract": "bool", "level": "int"},
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "Idle"},
    {"name": "Open", "clip": "Open"},
    {"name": "Attract", "clip": {"length": 0.25, "loop": true,
      "events": [{"time": 0.0, "function": "TriggerAnimationEvent", "int": 7}]}},
    {"name": "Big"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Open", "conditions": [{"parameter": "open"}]},
    {"from": "Open", "to": "Idle", "exitTime": 1.0},
    {"from": "Idle", "to": "Attract", "conditions": [{"parameter": "attract", "is": true}]},
    {"from": "Attract", "to": "Idle", "conditions": [{"parameter": "attract", "is": false}]},
    {"from": "Any", "to": "Big", "conditions": [{"parameter": "level", "greater": 2}]}
  ],
  "clips": {
    "Idle": {"length": 1.0, "loop": true},
    "Open": {"length": 0.5,
      "curves": [{"path": "Lid", "property": "localScale.y", "keys": [[0, 1], [0.5, 2]]},
                 {"path": "Lid/Spark", "component": "GameObject", "property": "active",
                  "keys": [[0, 0], [0.3, 1]], "interpolation": "Constant"}],
      "events": [{"time": 0.4, "function": "OnEvent0"}]}
  }
})";

// Chest carries the Animator and the event log; Lid and, below it, Spark are the objects that the
// Open clip animates.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationOperation<EventLog>("OnEvent0", &EventLog::OnEvent0);
    RegisterAnimationOperation<EventLog>("TriggerAnimationEvent", &EventLog::TriggerAnimationEvent);
    std::string err;
    controller = AnimatorController::Parse(kChest, "Chest.json", &err);
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use an unset
    // `anim`.
    ASSERT_NE(controller, nullptr) << err;
    chest = rt.scene().CreateObject("Chest");
    // The names and the nesting must match the curve paths "Lid" and "Lid/Spark".
    lid = rt.scene().CreateObject("Lid", &chest->GetTransform());
    spark = rt.scene().CreateObject("Spark", &lid->GetTransform());
    log = chest->AddComponent<EventLog>();
    anim = chest->AddComponent<Animator>();
    anim->SetController(controller);
  }
  test::TestRuntime rt;
  std::shared_ptr<const AnimatorController> controller;
  SceneObject *chest, *lid, *spark;
  EventLog* log;
  Animator* anim;
};

TEST_F(AnimatorTest, TriggerPlaysTheClipOnceAndItsEventFiresAtItsTime) {
  rt.Frames(10);
  EXPECT_TRUE(anim->IsInState("Idle"));
  const float opened = Time::TimeSinceStart();
  anim->SetTrigger("open");
  anim->SetTrigger("open");  // setting twice before it is used is still one trigger
  rt.Frames(1);
  EXPECT_TRUE(anim->IsInState("Open"));
  EXPECT_FALSE(anim->IsTriggerSet("open"));
  rt.Frames(14);  // the state plays from the frame that takes the trigger: 15 frames in
  // 15 frames are 0.25 s, half of the clip, so the scale is halfway from 1 to 2: 1.5. Spark's
  // switch at 0.3 s is still ahead.
  EXPECT_NEAR(lid->GetTransform().LocalScale().y, 1.0f + (15.0f * kFrame) / 0.5f, 1e-4f);
  EXPECT_FALSE(spark->ActiveSelf());
  // Now 25 frames, about 0.417 s: past Spark's switch at 0.3 s but short of the clip's end at 0.5
  // s.
  rt.Frames(10);
  EXPECT_TRUE(spark->ActiveSelf());
  EXPECT_FALSE(anim->IsClipFinished());
  // 45 frames in total, so the clip ended at frame 30 and Open has gone back to Idle.
  rt.Frames(20);
  ASSERT_EQ(log->calls.size(), 1u);
  EXPECT_EQ(log->calls[0].first, "OnEvent0");
  // The state starts with the frame that takes the trigger; the event is 0.4 s into the clip.
  EXPECT_GE(log->calls[0].second, opened + 0.4f - 1e-4f);
  // The event may come late by less than one frame, because it fires in the first frame whose time
  // reaches it.
  EXPECT_LT(log->calls[0].second, opened + 0.4f + kFrame);
  EXPECT_TRUE(anim->IsInState("Idle"));  // back after the clip's end, and stays there
  rt.Frames(120);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(log->calls.size(), 1u);
}

TEST_F(AnimatorTest, TriggerWaitsForAStateThatUsesIt) {
  anim->SetTrigger("open");
  rt.Frames(1);
  ASSERT_TRUE(anim->IsInState("Open"));
  anim->SetTrigger("open");  // nothing in Open uses it: it stays set
  // 21 frames in Open, 0.35 s of its 0.5 s.
  rt.Frames(20);
  EXPECT_TRUE(anim->IsInState("Open"));
  EXPECT_TRUE(anim->IsTriggerSet("open"));
  // 36 frames since Open began. It ended at 30, so this is a second Open about 0.1 s in, not the
  // first one still playing.
  rt.Frames(15);  // the clip ends, Idle takes the trigger at once
  EXPECT_TRUE(anim->IsInState("Open"));
  EXPECT_FALSE(anim->IsTriggerSet("open"));
}

TEST_F(AnimatorTest, FlagsDriveTheStatesAndLoopingEventsRepeat) {
  anim->SetBool("attract", true);
  rt.Frames(1);
  EXPECT_TRUE(anim->IsInState("Attract"));
  rt.Frames(59);  // 1 s in a 0.25 s loop whose event sits at its start: 4 plays so far
  int fired = 0;
  // The comparison adds 1 for each matching call. The events fall at 0, 0.25, 0.5 and 0.75 s; the
  // one at 1 s belongs to the next frame.
  for (auto& c : log->calls) fired += c.first == "Trigger7";
  EXPECT_EQ(fired, 4);
  EXPECT_FALSE(anim->IsClipFinished());
  anim->SetBool("attract", false);
  rt.Frames(1);
  EXPECT_TRUE(anim->IsInState("Idle"));
  // The condition is "greater than 2", so 3 is the lowest value that passes.
  anim->SetInteger("level", 3);
  rt.Frames(1);
  EXPECT_TRUE(anim->IsInState("Big"));
  EXPECT_TRUE(anim->IsClipFinished());  // a state without a clip is done at once
  rt.Frames(5);
  EXPECT_TRUE(anim->IsInState("Big"));  // no restart from Any unless asked
}

TEST_F(AnimatorTest, ExitTimeCarriesTheRestOfTheFrame) {
  // Frames of 0.3 s make one step run across the end of the 0.5 s clip, which 1/60 s steps would
  // hardly show.
  rt.runtime.GetClock().SetDeterministic(true, 0.3);
  anim->SetTrigger("open");
  rt.Frames(1);  // enters Open and plays 0.3 s of it
  EXPECT_TRUE(anim->IsInState("Open"));
  EXPECT_NEAR(anim->StateTime(), 0.3f, 1e-5f);
  rt.Frames(1);  // 0.2 s to the end of Open, then 0.1 s of Idle
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_NEAR(anim->StateTime(), 0.1f, 1e-5f);
  // The event at 0.4 s lies in the part of Open that the second frame plays before leaving it, and
  // must not be lost to the change of state.
  EXPECT_EQ(log->calls.size(), 1u);
}

TEST_F(AnimatorTest, RoutineWaitsForTheClipAndDeactivationRestarts) {
  bool done = false;
  // The pointers are passed as parameters, not captured: a coroutine keeps copies of its
  // parameters, while captures live in the lambda object, which is gone after this statement, long
  // before the routine resumes.
  log->StartRoutine([](Animator* a, bool* d) -> Routine {
    a->SetTrigger("open");
    // The trigger is taken when a frame runs. Asked at once, the condition below would find the
    // Animator still in Idle and end the wait before the clip had started.
    co_await NextFrame();
    co_await NextFrame();
    // Leaving Open counts as finished too, because the exit to Idle can happen in the very frame
    // in which the clip ends.
    co_await WaitUntil([a] { return a->IsClipFinished() || !a->IsInState("Open"); });
    *d = true;
  }(anim, &done));
  rt.Frames(40);
  EXPECT_TRUE(done);

  anim->SetBool("attract", true);
  rt.Frames(2);
  ASSERT_TRUE(anim->IsInState("Attract"));
  // No transition out of Attract uses this trigger, so it is still pending when the object is
  // switched off.
  anim->SetTrigger("open");
  chest->SetActive(false);
  rt.Frames(3);
  EXPECT_TRUE(anim->IsInState("Attract"));  // inactive: holds still
  chest->SetActive(true);
  anim->SetBool("attract", false);
  rt.Frames(1);
  // Idle, not Open: a trigger that outlived the deactivation could have been taken here.
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_FALSE(anim->IsTriggerSet("open"));  // cleared by the deactivation
}

TEST_F(AnimatorTest, EventsReachDerivedReceiversAndUnknownNamesWarnOnce) {
  SceneObject* other = rt.scene().CreateObject("Other");
  auto* derived = other->AddComponent<EventLogChild>();
  auto* a = other->AddComponent<Animator>();
  std::string err;
  // The clip is written in place and has no name, so the warning below calls it by its state, "S".
  // Without a defaultState the single state is where it starts.
  auto c = AnimatorController::Parse(R"({"states": [{"name": "S", "clip": {"length": 0.1,
      "events": [{"time": 0.05, "function": "OnEvent0"}, {"time": 0.06, "function": "NoSuchOperation"}]}}]})",
                                     "Small.json", &err);
  ASSERT_NE(c, nullptr) << err;
  a->SetController(c);
  LogCapture logs;
  rt.Frames(10);
  ASSERT_EQ(derived->calls.size(), 1u);
  EXPECT_TRUE(
      logs.Contains("\"NoSuchOperation\" of clip \"S\" found no receiver on \"Other\"", LogLevel::Warning));
  // Starts the state over, so both events come round again: the known one is recorded a second
  // time and the unknown one stays quiet.
  a->Play("S");
  rt.Frames(10);
  EXPECT_EQ(derived->calls.size(), 2u);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
  a->SetTrigger("missing");
  a->SetTrigger("missing");
  // Two in total: one for the unknown operation and one for the unknown trigger, although that was
  // set twice.
  EXPECT_EQ(logs.Count(LogLevel::Warning), 2);
}

// Each case is broken in one place, and its message must name that place by its path in the JSON,
// so that the author of a data file can find it.
TEST(AnimatorControllerTest, BadControllersNameTheFileAndThePlace) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{", "Bad.json: malformed JSON: [json.exception.parse_error"},
      {R"({"states": []})", "Bad.json: states: must not be empty"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
       "transitions[0].to: no state named \"B\""},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B",
         "conditions": [{"parameter": "go"}]}]})",
       "transitions[0].conditions[0]: no parameter named \"go\""},
      {R"({"parameters": {"n": "int"}, "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
         "conditions": [{"parameter": "n"}]}]})",
       "\"n\" needs a comparison"},
      {R"({"states": [{"name": "A", "clip": {"length": 0.1, "events": [{"time": 0.5, "function": "F"}]}}]})",
       "states[0].clip.length: shorter than its last key or event"},
      {R"({"states": [{"name": "A", "clip": "Nope"}]})", "states[0].clip: no clip named \"Nope\""},
      {R"({"states": [{"name": "A", "colour": 1}]})", "states[0].colour: unknown field"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "a second state named \"A\""},
      {R"({"parameters": {"x": "vector"}, "states": [{"name": "A"}]})",
       "parameters.x: unknown value \"vector\" (one of: trigger, bool, int, float)"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(AnimatorController::Parse(c.json, "Bad.json", &err), nullptr) << c.json;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test.
    EXPECT_EQ(err.rfind("Bad.json", 0), 0u) << err;
  }
  test::TestRuntime rt;
  LogCapture logs;
  SceneObject* o = rt.scene().CreateObject("NoFile");
  auto* a = o->AddComponent<Animator>();
  a->controller = "Animations/DoesNotExist";
  // The path was assigned after AddComponent, so Awake is called here by hand to make it load.
  a->Awake();
  EXPECT_TRUE(logs.Contains("Animations/DoesNotExist", LogLevel::Error));
  a->SetTrigger("x");
  rt.Frames(3);
  // Without a controller, setting a trigger and running frames are harmless, and the state name
  // stays empty.
  EXPECT_EQ(a->CurrentStateName(), "");
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

// Stands in for the game component that the popup's clip calls.
class PopupReceiver : public Component {
 public:
  int hidden = 0;
  void HideCompleted() { ++hidden; }
};

// The shipped controllers load, and the popup's clip calls back at its end.
TEST(AnimatorDataTest, ShippedControllersLoadAndWork) {
  test::TestRuntime rt;
  LogCapture logs;
  const std::vector<std::string> files = Resources::List("Animations", ".json");
  ASSERT_FALSE(files.empty());
  // Goes on after a failure, so one run lists every controller that does not load.
  for (const std::string& f : files) EXPECT_NE(AnimatorController::Load(f), nullptr) << f;
  EXPECT_EQ(logs.Count(LogLevel::Error), 0);

  RegisterAnimationOperation<PopupReceiver>("HideCompleted", &PopupReceiver::HideCompleted);
  SceneObject* popup = rt.scene().CreateObject("Popup");
  auto* receiver = popup->AddComponent<PopupReceiver>();
  auto* anim = popup->AddComponent<Animator>();
  anim->SetController(AnimatorController::Load("Animations/Popup"));
  // Gives the popup 20 frames before it is told to hide.
  rt.Frames(20);
  anim->SetTrigger("hide");
  // Together with the two frames further down this brackets the callback: not yet after 11 frames,
  // exactly once after 13.
  rt.Frames(11);
  EXPECT_EQ(receiver->hidden, 0);
  rt.Frames(2);
  EXPECT_EQ(receiver->hidden, 1);

  SceneObject* sw = rt.scene().CreateObject("Switch");
  // The child names have to be those that the Switch controller's curves use.
  SceneObject* knob = rt.scene().CreateObject("Knob", &sw->GetTransform());
  SceneObject* label = rt.scene().CreateObject("OnLabel", &sw->GetTransform());
  auto* s = sw->AddComponent<Animator>();
  s->SetController(AnimatorController::Load("Animations/Switch"));
  s->SetBool("on", true);
  // 12 frames are 0.2 s, by which time the knob must have arrived at x = 40.
  rt.Frames(12);
  EXPECT_TRUE(s->IsInState("On"));
  EXPECT_NEAR(knob->GetTransform().LocalPosition().x, 40.0f, 1e-3f);
  EXPECT_TRUE(label->ActiveSelf());
}

}  // namespace
}  // namespace cf
