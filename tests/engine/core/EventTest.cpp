#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/events/Event.h"
#include "engine/math/Random.h"
#include "engine/scene/Scene.h"

namespace cf {
namespace {

TEST(EventTest, SubscribeAndUnsubscribeDuringRaiseAreSafe) {
  Event<int> e;
  std::vector<std::string> calls;
  SubscriptionId second = 0;
  e.Subscribe([&](int v) {
    calls.push_back(fmt::format("a{}", v));
    e.Unsubscribe(second);                                                   // removes a later one
    e.Subscribe([&](int w) { calls.push_back(fmt::format("late{}", w)); });  // first called next time
  });
  second = e.Subscribe([&](int v) { calls.push_back(fmt::format("b{}", v)); });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
  calls.clear();
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
  Event<> empty;
  empty.Raise();  // nothing to call
}

TEST(EventTest, OwnedSubscriptionDropsWhenOwnerIsDestroyed) {
  Scene scene;
  SceneObject* owner = scene.CreateObject("Owner");
  Event<> e;
  int n = 0;
  e.Subscribe(owner->Id(), [&] { ++n; });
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
