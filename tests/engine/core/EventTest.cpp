#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/events/Event.h"
#include "engine/math/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "support/AllocationCounter.h"

namespace cf {
namespace {

TEST(EventTest, SubscribeAndUnsubscribeDuringRaiseAreSafe) {
  Event<int> e;
  std::vector<std::string> calls;
  Subscription second, late;
  Subscription first = e.Subscribe([&](int v) {
    calls.push_back(fmt::format("a{}", v));
    second.Reset();  // removes a later one: not called in this raise
    if (!late.Connected())
      late =
          e.Subscribe([&](int w) { calls.push_back(fmt::format("late{}", w)); });  // first called next time
  });
  second = e.Subscribe([&](int v) { calls.push_back(fmt::format("b{}", v)); });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
  calls.clear();
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
  EXPECT_EQ(e.Count(), 2u);
  Event<> empty;
  empty.Raise();  // nothing to call
}

TEST(EventTest, SubscriptionUnsubscribesWhenDestroyedAndMovesWithItsOwner) {
  Event<> e;
  int a = 0, b = 0;
  Subscription held;
  {
    Subscription scoped = e.Subscribe([&] { ++a; });
    e.Raise();
    held = std::move(scoped);  // the moved-from handle no longer owns anything
    EXPECT_FALSE(scoped.Connected());
  }
  e.Raise();
  EXPECT_EQ(a, 2) << "destroying a moved-from handle must not unsubscribe";
  Subscription moved(std::move(held));
  EXPECT_TRUE(moved.Connected());
  moved = e.Subscribe([&] { ++b; });  // assigning over a live handle drops its old subscription
  e.Raise();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(e.Count(), 1u);
  moved.Reset();
  EXPECT_TRUE(e.Empty());
}

TEST(EventTest, CallbackMayDestroyItsOwnSubscriptionOrAnothersWhileRunning) {
  Event<int> e;
  std::vector<std::string> calls;
  auto self = std::make_unique<Subscription>();
  auto later = std::make_unique<Subscription>();
  const std::string name = "self";
  *self = e.Subscribe([&, name](int v) {
    self.reset();                                   // the handle that keeps this very callback subscribed
    later.reset();                                  // and the object holding a later subscriber's handle
    calls.push_back(fmt::format("{}{}", name, v));  // captures are still there until the raise ends
  });
  *later = e.Subscribe([&](int v) { calls.push_back(fmt::format("later{}", v)); });
  Subscription last = e.Subscribe([&](int v) { calls.push_back(fmt::format("last{}", v)); });
  e.Raise(1);
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"self1", "last1", "last2"}));
  EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, EitherSideMayGoFirst) {
  Subscription orphan;
  {
    Event<> e;
    orphan = e.Subscribe([] {});
    EXPECT_TRUE(orphan.Connected());
  }
  EXPECT_FALSE(orphan.Connected());
  orphan.Reset();  // the event is gone: nothing to do, nothing touched

  Event<> cleared;
  Subscription sub = cleared.Subscribe([] {});
  cleared.Clear();
  EXPECT_FALSE(sub.Connected());
  EXPECT_TRUE(cleared.Empty());
}

TEST(EventTest, NestedRaiseAndThrowingCallbackLeaveTheListWhole) {
  Event<int> e;
  std::vector<int> seen;
  Subscription added;
  Subscription outer = e.Subscribe([&](int depth) {
    seen.push_back(depth);
    if (depth == 0) {
      added = e.Subscribe([&](int d) { seen.push_back(100 + d); });
      e.Raise(1);  // the newcomer waits for the next raise after this one
    }
  });
  e.Raise(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  seen.clear();
  Subscription thrower = e.Subscribe([](int d) {
    if (d == 7) throw std::runtime_error("boom");
  });
  EXPECT_THROW(e.Raise(7), std::runtime_error);
  thrower.Reset();
  e.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{7, 107, 2, 102}));
  EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, RaiseCallsInPlaceWithoutAllocating) {
  Event<int> e;
  struct Big {
    double values[16] = {};  // too large for std::function's inline buffer: a copy would allocate
  } big;
  double sum = 0.0;
  Subscription a = e.Subscribe([big, &sum](int v) { sum += big.values[0] + v; });
  Subscription b = e.Subscribe([big, &sum](int v) { sum += big.values[1] + v; });
  e.Raise(1);  // warm-up
  test::AllocationScope scope;
  for (int i = 0; i < 100; ++i) e.Raise(i);
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_GT(sum, 0.0);
}

TEST(EventTest, ComponentHoldingItsSubscriptionStopsHearingOnceDestroyed) {
  Scene scene;
  SceneObject* owner = scene.CreateObject("Owner");
  Event<> e;
  int n = 0;
  struct Listener : Component {
    Subscription sub;
  };
  owner->AddComponent<Listener>()->sub = e.Subscribe([&] { ++n; });
  e.Raise();
  scene.DestroyNow(owner);
  e.Raise();
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(e.Empty());
}

TEST(RandomTest, RangesAndRepeatability) {
  Rng a(7), b(7);
  bool sawLo = false, sawTop = false;
  for (int i = 0; i < 20000; ++i) {
    int v = a.Range(3, 6);
    ASSERT_EQ(v, b.Range(3, 6));
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6) << "the upper bound of an integer range is excluded";
    float f = a.Range(-1.0f, 1.0f);
    b.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    sawLo |= v == 3;
    sawTop |= v == 5;
  }
  EXPECT_TRUE(sawLo && sawTop);
  EXPECT_EQ(a.Range(5, 5), 5);
  // Both float bounds can come out: Value() maps the extreme bit patterns onto 0 and 1.
  EXPECT_EQ(Rng(1).Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace cf
