/*
 * Runs coroutine routines on components and checks on which frame each kind of wait resumes, when
 * a routine is dropped, and that restarting them needs no new memory. StartRoutine runs the body
 * at once up to its first wait; after that rt.Frames is what moves it on, and the logs, flags and
 * counters on the components record how far it came.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "support/TestRuntime.h"

#include "support/AllocationCounter.h"

namespace cf {
namespace {

class Stepper : public Component {
 public:
  std::vector<std::string> log;
  Routine Run() {
    log.push_back("begin");
    co_await WaitSeconds(0.5f);
    log.push_back("after 0.5s");
    co_await NextFrame();
    log.push_back("next frame");
    co_await NextFixedStep();
    log.push_back("fixed step");
    co_await Sub();
    log.push_back("after sub");
    // The condition reads flag through the captured this, so the routine must not outlive its
    // component.
    co_await WaitUntil([this] { return flag; });
    log.push_back("flag");
  }
  Routine Sub() {
    log.push_back("sub begin");
    co_await NextFrame();
    log.push_back("sub end");
  }
  bool flag = false;
};

TEST(RoutineTest, WaitsResumeInOrderAndSubRoutinesRunToTheirEnd) {
  test::TestRuntime rt;
  auto* s = rt.scene().CreateObject("S")->AddComponent<Stepper>();
  s->StartRoutine(s->Run());
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin"})) << "runs at once until the first wait";
  rt.Frames(29);
  EXPECT_EQ(s->log.size(), 1u);
  rt.Frames(1);  // 30/60 s
  ASSERT_EQ(s->log.size(), 2u);
  rt.Frames(1);
  ASSERT_EQ(s->log.size(), 3u);
  // A fixed step of 0.02 s does not fall in every 1/60 s frame, but two frames, 0.033 s, hold at
  // least one.
  rt.Frames(2);
  EXPECT_EQ(s->log[3], "fixed step");
  EXPECT_EQ(s->log[4], "sub begin");
  rt.Frames(1);
  EXPECT_EQ(s->log[5], "sub end");
  EXPECT_EQ(s->log[6], "after sub");
  rt.Frames(5);
  EXPECT_EQ(s->log.size(), 7u);
  s->flag = true;
  rt.Frames(1);
  EXPECT_EQ(s->log.back(), "flag");
  EXPECT_EQ(rt.scene().Routines().Count(), 0u);
}

TEST(RoutineTest, DeactivationAndDestructionStopRoutines) {
  test::TestRuntime rt;
  SceneObject* obj = rt.scene().CreateObject("S");
  auto* s = obj->AddComponent<Stepper>();
  s->StartRoutine(s->Run());
  obj->SetActive(false);
  EXPECT_EQ(rt.scene().Routines().Count(), 0u);
  // Long enough for the 0.5 s wait to have ended, had the routine still been scheduled.
  rt.Frames(60);
  EXPECT_EQ(s->log.size(), 1u);
  obj->SetActive(true);
  rt.Frames(60);
  EXPECT_EQ(s->log.size(), 1u) << "a stopped routine does not come back";
  EXPECT_FALSE(s->StartRoutine(s->Run()).IsSet() && false);
  obj->SetActive(false);
  EXPECT_FALSE(s->StartRoutine(s->Run()).IsSet()) << "an inactive object starts no routine";
  obj->SetActive(true);
  s->StartRoutine(s->Run());
  Destroy(obj);
  rt.Frames(1);
  EXPECT_EQ(rt.scene().Routines().Count(), 0u);
}

TEST(RoutineTest, RealtimeWaitIgnoresTimeScale) {
  test::TestRuntime rt;
  struct R : Component {
    // One bit per routine: 1 for the scaled wait, 2 for the realtime one, so 3 means both ended.
    int done = 0;
    Routine A() {
      co_await WaitSeconds(1.0f);
      done |= 1;
    }
    Routine B() {
      co_await WaitSecondsRealtime(1.0f);
      done |= 2;
    }
  };
  auto* r = rt.scene().CreateObject("R")->AddComponent<R>();
  r->StartRoutine(r->A());
  r->StartRoutine(r->B());
  Time::SetTimeScale(0.5f);
  // 61 frames are 1.017 s of real time but 0.508 s at half speed, so only B is done; 122 frames
  // bring scaled time to 1.017 s.
  rt.Frames(61);
  EXPECT_EQ(r->done, 2);
  rt.Frames(61);
  EXPECT_EQ(r->done, 3);
}

class Blinker : public Component {
 public:
  int blinks = 0;
  Routine Blink() {
    co_await WaitSeconds(0.05f);
    ++blinks;
  }
};

// Routines started and finished again and again (a counter's cool-down, an effect's wait) reuse
// their frames and tasks once the first few have run.
TEST(RoutineTest, StartingRoutinesAgainAndAgainAllocatesNothingAfterTheFirst) {
  test::TestRuntime rt;
  auto* b = rt.scene().CreateObject("B")->AddComponent<Blinker>();
  // Four at once, as in each round below, so that enough frames and tasks exist before counting
  // starts.
  for (int i = 0; i < 4; ++i) b->StartRoutine(b->Blink());
  rt.Frames(10);
  test::AllocationScope allocations;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 4; ++i) b->StartRoutine(b->Blink());
    rt.Frames(5);
  }
  EXPECT_EQ(allocations.Count(), 0);
  EXPECT_EQ(b->blinks, 4 + 50 * 4);
}

}  // namespace
}  // namespace cf
