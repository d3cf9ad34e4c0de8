/*
 * Plays tweens and sequences in a small test runtime and compares the results with values worked
 * out by hand. A test usually builds a tween, lets a counted number of frames pass with rt.Frames,
 * then reads the target object, the tween's handle or what its callbacks recorded. Frame counts
 * stand for time at 60 frames a second, so 30 frames are half a second unless the test sets
 * another step. Easing is set to Linear where a midpoint is checked, because the default curve
 * would give another number. The curve checks need no runtime, and the allocation checks count
 * heap use around a narrow stretch of code.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/render/TextMesh.h"
#include "engine/routines/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/RenderTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenWait.h"
#include "support/TestRuntime.h"

#include "support/AllocationCounter.h"

namespace cf {
namespace {

// The frame length that the frame counts below rely on. It is also the widest allowed lateness
// when callback times are compared.
constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  SceneObject* Make(const char* name = "Obj") { return rt.scene().CreateObject(name); }
  Transform& T(SceneObject* o) { return o->GetTransform(); }
  float Now() const { return Time::TimeSinceStart(); }
  // GoogleTest builds a new fixture for each test, so objects and running tweens do not carry over
  // from one test's runtime to the next.
  test::TestRuntime rt;
};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number from 0 to InOutBounce, so a curve numbered after that one would go
  // unchecked.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-5f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-5f) << EaseName(e);
    Ease back;
    // An ASSERT, because back has no initial value and must not be read if the lookup failed.
    ASSERT_TRUE(EaseFromName(EaseName(e), back));
    EXPECT_EQ(back, e);
  }
  // Points worked out from the curve formulas: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, InExpo at
  // 0.5 is 2^-5 = 0.03125, and OutBounce at 0.5 is 0.75 plus 0.015625.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InCubic, 0.5f, 0.125f},  {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InSine, 0.5f, 0.29289322f}, {Ease::InOutSine, 0.5f, 0.5f},  {Ease::InOutCirc, 0.5f, 0.5f},
      {Ease::OutCirc, 0.5f, 0.8660254f}, {Ease::InExpo, 0.5f, 0.03125f}, {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease);
  // Back curves overshoot, elastic ones swing; both still land exactly.
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
  Ease unknown = Ease::Linear;
  EXPECT_FALSE(EaseFromName("OutWobble", unknown));
}

TEST_F(TweenTest, MoveEndsExactlyAfterItsDurationWhereverItWasStarted) {
  SceneObject* a = Make("A");
  // Without Linear the default OutQuad would apply, and the halfway check would find 7.5 in place
  // of 5.
  Tween t = Tweens::LocalMoveX(T(a), 10.0f, 1.0f).SetEase(Ease::Linear);
  rt.Frames(30);
  EXPECT_NEAR(T(a).LocalPosition().x, 5.0f, 1e-4f);
  rt.Frames(30);
  EXPECT_FLOAT_EQ(T(a).LocalPosition().x, 10.0f);
  EXPECT_FALSE(t.IsActive());

  // Made during a frame (from a routine after Update): the first advance is the next frame, so
  // the tween still takes its full second.
  SceneObject* b = Make("B");
  struct Starter : Component {};
  auto* host = b->AddComponent<Starter>();
  float started = -1, ended = -1;
  // The coroutine lambda captures nothing. Captures would live in the lambda object, a temporary
  // that is gone after this statement, while parameters are copied into the coroutine's own frame
  // and survive its waits.
  host->StartRoutine([](Transform* tr, float* s, float* e) -> Routine {
    co_await NextFrame();
    *s = Time::TimeSinceStart();
    co_await WaitFor(Tweens::LocalMoveY(*tr, 3.0f, 1.0f).OnComplete([e] { *e = Time::TimeSinceStart(); }));
  }(&T(b), &started, &ended));
  rt.Frames(100);
  // Both times begin at -1, so a routine that never got past its first wait stops the test here.
  ASSERT_GT(started, 0.0f);
  EXPECT_NEAR(ended - started, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(T(b).LocalPosition().y, 3.0f);
}

// The cup's celebration: squash while shaking, stretch, a callback that plays the effects, back
// to rest, with a jump inserted at 0.4 s. Hand calculation: the squash ends at 0.4, the stretch
// and the callback at 0.5, the rest at 0.7, the jump goes up until 0.6 and lands at 0.75, which
// is also the end of the whole sequence.
TEST_F(TweenTest, CelebrationSequenceKeepsTheHandCalculatedTimes) {
  // Fixes the random numbers so that the shake takes the same path on each run.
  Random::InitState(7);
  SceneObject* holder = Make("Holder");
  Transform& h = T(holder);
  std::vector<std::pair<std::string, float>> at;
  // Builds a callback that records a label with the time it fired. The label pointer is copied and
  // must outlive the callback, which string literals do.
  auto mark = [&](const char* what) { return [&at, what, this] { at.emplace_back(what, Now()); }; };

  Sequence jump = Tweens::NewSequence();
  jump.Append(Tweens::LocalMoveY(h, 1.0f, 0.2f).SetEase(Ease::OutCirc).OnComplete(mark("up")))
      .Append(Tweens::LocalMoveY(h, 0.0f, 0.15f).SetEase(Ease::InCirc).OnComplete(mark("down")));
  Sequence s = Tweens::NewSequence();
  // The shake and the jump both move the holder's position, but they do not overlap: the joined
  // shake runs from 0 to 0.4 s beside the squash, and the jump is inserted at 0.4 s.
  s.Append(Tweens::Scale(h, Vec3(1.05f, 0.9f, 0.6f), 0.4f).OnComplete(mark("squash")))
      .Join(Tweens::ShakePosition(h, 0.4f, 0.3f, 10, 90.0f, true))
      .Append(Tweens::Scale(h, Vec3(0.8f, 1.3f, 0.6f), 0.1f).OnComplete(mark("stretch")))
      .AppendCallback(mark("effects"))
      .Append(Tweens::Scale(h, Vec3(1.0f), 0.2f).OnComplete(mark("rest")))
      .Insert(0.4f, jump);
  s.OnComplete(mark("end"));
  // The length is the latest end, not the sum: the appended parts end at 0.4 + 0.1 + 0.2 = 0.7 s,
  // the inserted jump at 0.4 + 0.35 = 0.75 s.
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);

  rt.Frames(60);
  const std::vector<std::pair<std::string, float>> expected = {
      {"squash", 0.4f}, {"stretch", 0.5f}, {"effects", 0.5f}, {"up", 0.6f},
      {"rest", 0.7f},   {"down", 0.75f},   {"end", 0.75f}};
  // Must stop the test on a mismatch, since the loop below indexes both lists.
  ASSERT_EQ(at.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(at[i].first, expected[i].first);
    // Reported in the first frame that reaches the time.
    EXPECT_GE(at[i].second, expected[i].second - 1e-4f) << at[i].first;
    EXPECT_LT(at[i].second, expected[i].second + kFrame) << at[i].first;
  }
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(h.LocalScale(), Vec3(1.0f));
  EXPECT_NEAR(h.LocalPosition().x, 0.0f, 1e-6f);
  EXPECT_NEAR(h.LocalPosition().y, 0.0f, 1e-6f);
}

TEST_F(TweenTest, SequenceCarriesLeftoverTimeAcrossItsParts) {
  // A step of 0.1 s does not divide 0.25 s, so the border between the two parts falls inside the
  // third frame.
  rt.runtime.GetClock().SetDeterministic(true, 0.1);
  float x = 0;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Value(0.0f, 1.0f, 0.25f, [&](float v) { x = v; }).SetEase(Ease::Linear))
      .Append(Tweens::Value(1.0f, 2.0f, 0.25f, [&](float v) { x = v; }).SetEase(Ease::Linear));
  rt.Frames(3);  // 0.3 s: the second part has played 0.05 of its 0.25 s
  // 1 + 0.05 / 0.25 = 1.2. If the third frame's leftover 0.05 s were dropped at the border, x
  // would still be 1.
  EXPECT_NEAR(x, 1.2f, 1e-5f);
  rt.Frames(2);
  EXPECT_FLOAT_EQ(x, 2.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, WholeSequenceEasingMapsTheTimeline) {
  float x = -1;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { x = v; }).SetEase(Ease::Linear))
      .AppendInterval(1.0f);
  // This easing bends the sequence's own clock before the parts see it. The child keeps its Linear
  // curve on top, and the total stays 2 s.
  s.SetEase(Ease::InQuad);
  rt.Frames(60);  // one second of two: eased to a quarter, 0.5 s into the child
  EXPECT_NEAR(x, 0.5f, 1e-4f);
  rt.Frames(25);  // 1.4167 s: (1.4167 / 2)^2 * 2 = 1.0035 s in: the child is done
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_TRUE(s.IsActive());
  rt.Frames(40);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ForeverLoopRunsUntilKillAll) {
  SceneObject* a = Make();
  int kills = 0, completes = 0, steps = 0;
  Tween t = Tweens::ScaleX(T(a), 2.0f, 0.5f)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo)
                .OnKill([&] { ++kills; })
                .OnComplete([&] { ++completes; })
                .OnStepComplete([&] { ++steps; });
  // The scale climbs from 1 to 2 in the first 0.5 s, then loses half of that in the next 0.25 s,
  // giving 1.5.
  rt.Frames(45);  // 0.75 s: on its way back
  EXPECT_NEAR(T(a).LocalScale().x, 1.5f, 1e-4f);
  rt.Frames(600 - 45);
  EXPECT_TRUE(t.IsActive());
  // 600 frames are 10 s, and each 0.5 s pass counts as a step, whether it runs forward or back.
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(t.Duration(), -1.0f);
  const float before = T(a).LocalScale().x;
  // Killing an endless tween fires OnKill but not OnComplete, and the return value is the number
  // of tweens stopped.
  EXPECT_EQ(Tweens::KillAll(), 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(completes, 0);
  rt.Frames(10);
  EXPECT_EQ(T(a).LocalScale().x, before);  // killed where it was
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensQuietly) {
  SceneObject* a = Make("Doomed");
  SceneObject* b = Make("Survivor");
  int callbacks = 0;
  // Both callbacks raise the same counter, so a count of zero shows that losing the target fires
  // neither of them.
  Tween t =
      Tweens::Move(T(a), Vec3(5, 0, 0), 1.0f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  bool afterDestroy = false;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMoveX(T(a), 3.0f, 0.5f))
      .Join(Tweens::LocalMoveY(T(b), 3.0f, 0.5f))
      .AppendCallback([&] { afterDestroy = true; });
  rt.Frames(15);
  Destroy(a);
  rt.Frames(60);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(callbacks, 0);
  // The sequence plays on without the lost target.
  EXPECT_TRUE(afterDestroy);
  EXPECT_FLOAT_EQ(T(b).LocalPosition().y, 3.0f);
  EXPECT_FALSE(s.IsActive());

  // Linked value tweens die with their link.
  SceneObject* c = Make("Owner");
  float v = 0;
  // A value tween has no scene object as its target, so the link is what ties its life to the
  // owner.
  Tween linked = Tweens::Value(0, 1, 1.0f, [&](float x) { v = x; }).SetLink(c);
  rt.Frames(6);
  Destroy(c);
  // The value is sampled two frames after Destroy, so the check does not depend on the exact frame
  // in which the tween stops.
  rt.Frames(2);
  const float frozen = v;
  rt.Frames(60);
  EXPECT_FALSE(linked.IsActive());
  EXPECT_EQ(v, frozen);
  EXPECT_LT(v, 1.0f);
}

TEST_F(TweenTest, DelayRelativeAndIncrementalLoops) {
  SceneObject* a = Make();
  bool started = false;
  Tween t = Tweens::LocalMoveX(T(a), 2.0f, 0.5f)
                .SetRelative()
                .SetEase(Ease::Linear)
                .SetDelay(0.5f)
                .SetLoops(3, LoopType::Incremental)
                .OnStart([&] { started = true; });
  // 24 frames are 0.4 s, still inside the 0.5 s delay, so neither OnStart nor any movement has
  // happened.
  rt.Frames(24);
  EXPECT_FALSE(started);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_EQ(T(a).LocalPosition().x, 0.0f);
  rt.Frames(66);  // 1.5 s: delay done, two loops played
  EXPECT_TRUE(started);
  EXPECT_NEAR(T(a).LocalPosition().x, 4.0f, 1e-4f);
  EXPECT_EQ(t.CompletedLoops(), 2);
  // 2 s in total: the delay is spent once, not per loop, and three loops of 0.5 s add 2 each,
  // ending at 6.
  rt.Frames(30);
  EXPECT_FLOAT_EQ(T(a).LocalPosition().x, 6.0f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0, unscaled = 0;
  Tweens::Value(0, 1, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  Tweens::Value(0, 1, 1.0f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaledTime();
  // One frame at normal speed gives the scaled tween its 1/60. The next 29 pass with the scale at
  // zero, so only the unscaled one goes on to 30/60.
  rt.Frames(1);
  Time::SetTimeScale(0.0f);
  rt.Frames(29);
  EXPECT_NEAR(scaled, 1.0f / 60.0f, 1e-5f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
  // Reached even when a check above fails, because EXPECT macros do not leave the test.
  Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, KillCompleteAndCallbackOrder) {
  SceneObject* a = Make();
  std::vector<std::string> log;
  Tween t = Tweens::LocalMoveZ(T(a), 4.0f, 1.0f).OnComplete([&] { log.push_back("complete"); }).OnKill([&] {
    log.push_back("kill");
  });
  rt.Frames(6);
  // Passing true finishes the tween first: z jumps to 4 after only 0.1 s, then OnComplete fires,
  // then OnKill.
  t.Kill(true);
  EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
  EXPECT_FLOAT_EQ(T(a).LocalPosition().z, 4.0f);
  t.Kill();  // a dead handle does nothing
  EXPECT_EQ(log.size(), 2u);

  // Complete on an endless loop finishes its current loop.
  Tween loop = Tweens::ScaleY(T(a), 3.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
  rt.Frames(90);
  loop.Complete();
  EXPECT_FALSE(loop.IsActive());
  EXPECT_FLOAT_EQ(T(a).LocalScale().y, 3.0f);

  // Kill by target stops that target's tweens only; a callback may kill its own tween.
  SceneObject* b = Make();
  Tween ta = Tweens::LocalMoveX(T(a), 1.0f, 1.0f);
  Tween tb = Tweens::LocalMoveX(T(b), 1.0f, 1.0f);
  // The count is 1 because the earlier tweens on this transform have already ended.
  EXPECT_EQ(Tweens::Kill(T(a)), 1);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_TRUE(tb.IsActive());
  // Declared before the tween is made so that the callback can capture it by reference. It must
  // hold the handle before the first update, which comes with the frames below.
  Tween self;
  int updates = 0;
  self = Tweens::LocalMoveY(T(b), 1.0f, 1.0f).OnUpdate([&] {
    ++updates;
    self.Kill();
  });
  rt.Frames(5);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, YoyoSequenceReplaysCallbacksOnEachForwardPass) {
  int fired = 0;
  float x = 0;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Value(0, 100, 0.25f, [&](float v) { x = v; }).SetEase(Ease::Linear))
      .AppendCallback([&] { ++fired; })
      .Append(Tweens::Value(100, 0, 0.25f, [&](float v) { x = v; }).SetEase(Ease::Linear));
  // Each loop lasts 0.5 s with the callback in its middle, so firings fall at 0.25, 0.75, 1.25 and
  // 1.75 s, and the whole ends at 2 s.
  s.SetLoops(4, LoopType::Restart);
  rt.Frames(15);  // 0.25 s
  EXPECT_EQ(fired, 1);
  rt.Frames(30);  // 0.75 s: second loop, first half done again
  EXPECT_EQ(fired, 2);
  EXPECT_NEAR(x, 100.0f, 1e-3f);
  rt.Frames(75);
  EXPECT_EQ(fired, 4);
  EXPECT_FALSE(s.IsActive());
  EXPECT_NEAR(x, 0.0f, 1e-4f);
}

TEST_F(TweenTest, ShakeReturnsHomeStaysWithinStrengthAndRepeats) {
  auto run = [&](std::vector<Vec3>& path) {
    // Seeding inside the lambda gives both runs the same random numbers, which lets the two paths
    // be compared exactly.
    Random::InitState(42);
    SceneObject* a = Make();
    T(a).SetLocalPosition(Vec3(1, 2, 3));
    Tweens::ShakePosition(T(a), 0.8f, Vec3(0.3f, 0.3f, 0.0f), 10, 90.0f, true);
    // 60 frames are 1 s, longer than the 0.8 s shake, so the last sample is taken after it has
    // ended.
    for (int i = 0; i < 60; ++i) {
      rt.Frames(1);
      path.push_back(T(a).LocalPosition());
    }
  };
  std::vector<Vec3> first, second;
  run(first);
  run(second);
  EXPECT_EQ(first, second);
  float maxOffset = 0;
  for (const Vec3& p : first) maxOffset = std::max(maxOffset, glm::length(Vec2(p) - Vec2(1, 2)));
  EXPECT_GT(maxOffset, 0.05f);
  // The strength limits each axis separately, so the longest offset is the diagonal, 0.3 times the
  // square root of 2.
  EXPECT_LE(maxOffset, 0.3f * 1.4143f);
  EXPECT_EQ(first.back(), Vec3(1, 2, 3));
}

TEST_F(TweenTest, RotationsTakeTheShortWayOrSpinAllTheWay) {
  SceneObject* a = Make();
  Tweens::LocalRotate(T(a), math::Euler(0, 0, 90), 0.5f).SetEase(Ease::Linear);
  rt.Frames(15);
  EXPECT_NEAR(math::ZAngle(T(a).LocalRotation()), 45.0f, 1e-2f);
  rt.Frames(15);
  EXPECT_NEAR(math::ZAngle(T(a).LocalRotation()), 90.0f, 1e-3f);

  SceneObject* rays = Make();
  // The turn is given as angles because an end orientation cannot express it: 360 degrees looks
  // the same as no turn at all.
  Tweens::LocalRotateBy(T(rays), Vec3(0, 0, 360), 8.0f).SetEase(Ease::Linear).SetLoops(-1);
  rt.Frames(6 * 60);  // three quarters of a turn
  // Compares through the angle difference, so that 270 and -90 count as the same direction.
  EXPECT_NEAR(math::DeltaAngle(math::ZAngle(T(rays).LocalRotation()), 270.0f), 0.0f, 1e-2f);
}

TEST_F(TweenTest, SequenceRefusesChangesOnceStartedAndForeignTweens) {
  LogCapture logs;
  Sequence s = Tweens::NewSequence();
  s.AppendInterval(1.0f);
  rt.Frames(2);
  // The refusal is a logged error and leaves the sequence as it was, which the unchanged duration
  // of 1 s confirms.
  s.Append(Tweens::Delay(1.0f));
  EXPECT_TRUE(logs.Contains("cannot change once it has started", LogLevel::Error));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);

  Tween running = Tweens::Delay(1.0f);
  rt.Frames(2);
  Sequence t = Tweens::NewSequence();
  t.Append(running);
  EXPECT_TRUE(logs.Contains("must be new", LogLevel::Error));
  EXPECT_FLOAT_EQ(t.Duration(), 0.0f);
}

TEST_F(TweenTest, RunningManyTweensAllocatesNothingPerFrame) {
  std::vector<SceneObject*> objs;
  for (int i = 0; i < 200; ++i) objs.push_back(Make());
  for (int i = 0; i < 200; ++i) {
    Tweens::LocalMoveX(T(objs[i]), 5.0f, 2.0f).SetLoops(-1, LoopType::Yoyo);
    Tweens::Scale(T(objs[i]), 2.0f, 1.0f).SetLoops(-1, LoopType::Restart);
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMoveY(T(objs[i]), 1.0f, 0.3f)).AppendCallback([] {}).AppendInterval(0.2f);
    s.SetLoops(-1);
  }
  TweenManager& m = TweenManager::Of(rt.scene());
  // The manager is ticked directly so that the rest of a frame's work stays out of the allocation
  // count. Each tick gets a new frame number.
  std::int64_t frame = Time::FrameCount() + 1;
  m.Tick(kFrame, kFrame, frame++);  // first moves capture start values
  test::AllocationScope allocations;
  // 300 ticks are 5 s, enough for the 2 s, 1 s and 0.5 s loops to wrap around while allocations
  // are counted.
  for (int i = 0; i < 300; ++i) m.Tick(kFrame, kFrame, frame++);
  EXPECT_EQ(allocations.Count(), 0);
  // 200 objects with two tweens and one sequence each. The move inside a sequence is not counted
  // on its own.
  EXPECT_EQ(m.ActiveCount(), 600);
}

TEST_F(TweenTest, TextColourTweenReachesItsColourAndStartsWithoutAllocating) {
  TextMesh* text = Make("Text")->AddComponent<TextMesh>();
  text->color = Color::White();
  RenderTweens::TextColor(*text, Color::Clear(), 0.05f).SetEase(Ease::Linear);
  rt.Frames(10);  // the first has finished: its node is free again
  EXPECT_FLOAT_EQ(text->color.a, 0.0f);
  // Opened only after the first colour tween has come and gone, so the count covers just the
  // creation of the second.
  test::AllocationScope allocations;
  Tween t = RenderTweens::TextColor(*text, Color(1.0f, 0.0f, 0.0f, 1.0f), 0.25f).SetEase(Ease::Linear);
  EXPECT_EQ(allocations.Count(), 0);
  rt.Frames(40);
  EXPECT_FLOAT_EQ(text->color.r, 1.0f);
  EXPECT_FLOAT_EQ(text->color.g, 0.0f);
  EXPECT_FLOAT_EQ(text->color.a, 1.0f);
  EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace cf
