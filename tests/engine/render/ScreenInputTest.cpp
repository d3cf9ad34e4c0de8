/*
 * Checks the global Screen state and the pointer input that is polled through static calls. Screen
 * tests cover parsing of the safe area option, the area that results and the size change event.
 * Input tests queue a script and then run frames: each frame takes the events due, repairs or
 * drops malformed ones, and sets the state and edge flags that the checks read. Both kinds of
 * state are global, so the Screen tests that change it reset it, and the input object lives only
 * as long as its fixture.
 */
#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

using Kind = PointerEvent::Kind;

TEST(ScreenTest, SafeAreaOptionParsesOrFailsClearly) {
  struct Case {
    const char* text;
    bool ok;
    SafeAreaInsets expect;
  };
  // The order is top, bottom, left, right. Two numbers set top and bottom and leave the sides at
  // 0; one or three numbers are refused, as are negative and NaN values.
  const Case cases[] = {
      {"88,68", true, {88, 68, 0, 0}},
      {"10,20,30,40", true, {10, 20, 30, 40}},
      {"0,0", true, {0, 0, 0, 0}},
      {"88", false, {}},
      {"1,2,3", false, {}},
      {"-5,10", false, {}},
      {"a,b", false, {}},
      {"10,", false, {}},
      {"nan,1", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // The sevens differ from the parsed values, so a write during a failed parse would show.
    SafeAreaInsets out{7, 7, 7, 7};
    std::string err;
    EXPECT_EQ(Screen::ParseSafeArea(c.text, out, err), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out.top, c.expect.top);
      EXPECT_EQ(out.bottom, c.expect.bottom);
      EXPECT_EQ(out.left, c.expect.left);
      EXPECT_EQ(out.right, c.expect.right);
    } else {
      EXPECT_EQ(out.top, 7.0f) << "a failed parse must leave the insets alone";
      EXPECT_NE(err.find("--safe-area"), std::string::npos);
    }
  }
}

TEST(ScreenTest, SafeAreaIsTheScreenLessTheInsetsAndNeverNegative) {
  Screen::Reset();
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 0, 540, 960}));
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
  Screen::SetSafeAreaInsets({88, 68, 0, 0});
  // The area starts at the bottom inset, as y grows upwards, and its height is 960 - 88 - 68 =
  // 804.
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 68, 540, 960 - 88 - 68}));
  Screen::SetSize(2400, 1080);
  EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Landscape);
  EXPECT_EQ(Screen::SafeArea(), (ScreenRect{0, 68, 2400, 1080 - 88 - 68}));
  Screen::SetSize(100, 100);
  // These insets ask for more than there is: 160 of 100 in height and 140 of 100 in width. Plain
  // subtraction would give -60 and -40.
  Screen::SetSafeAreaInsets({80, 80, 70, 70});
  ScreenRect r = Screen::SafeArea();
  EXPECT_GE(r.width, 0.0f);
  EXPECT_GE(r.height, 0.0f);
  EXPECT_LE(r.YMax(), 100.0f);
  Screen::Reset();
}

TEST(ScreenTest, SizeChangeIsAnnouncedOnce) {
  Screen::Reset();
  int calls = 0;
  Subscription sizeSub = Screen::SizeChanged().Subscribe([&](int w, int h) {
    ++calls;
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
  });
  Screen::SetSize(1080, 1920);
  Screen::SetSize(1080, 1920);
  EXPECT_EQ(calls, 1);
  // Unsubscribing before the reset keeps the return to the default size away from a callback that
  // expects 1080 by 1920.
  sizeSub.Reset();
  Screen::Reset();
}

class InputTest : public ::testing::Test {
 protected:
  test::TestRuntime rt;
  // Must stay declared after the runtime it points to, so that it is built later and destroyed
  // earlier.
  PointerInput input{&rt.runtime};
};

TEST_F(InputTest, ScriptedStrokeDrivesPolledStateFrameByFrame) {
  ScriptedInput& s = input.UseScript();
  // The stroke presses on frame 2 at the first point, takes one further point per frame, and
  // releases on the frame after the last: down 2, drags 3 and 4, up 5.
  s.Stroke(2, {{10, 10}, {20, 15}, {30, 20}});
  std::vector<Kind> seen;
  Subscription eventRaisedSub =
      input.EventRaised.Subscribe([&](const PointerEvent& e) { seen.push_back(e.kind); });

  rt.Frames(1);  // frame 1: nothing yet
  EXPECT_FALSE(Input::GetMouseButton(0));
  rt.Frames(1);  // frame 2: down
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Input::PointerPosition(), Vec2(10, 10));
  rt.Frames(2);  // frames 3 and 4: drags
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition(), Vec3(30, 20, 0));
  rt.Frames(1);  // frame 5: up
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(s.Finished());
  EXPECT_EQ(seen, (std::vector<Kind>{Kind::Down, Kind::Drag, Kind::Drag, Kind::Up}));
}

TEST_F(InputTest, QueueAlwaysReadsAsWellFormedGestures) {
  ScriptedInput& s = input.UseScript();
  const float nan = std::nanf("");
  s.Drag(1, {1, 1});  // drag with no down: dropped
  s.Up(1, {1, 1});    // up with no down: dropped
  s.Down(1, {5, 5});
  s.Down(1, {6, 6});    // second down: the first gesture ends first
  s.Drag(1, {nan, 3});  // not a position: dropped
  s.Up(2, {7, 7});
  rt.Frames(1);
  std::vector<Kind> kinds;
  for (const PointerEvent& e : Input::Events()) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Down, Kind::Up, Kind::Down}));
  // The up event was not scripted. It is inserted to close the first gesture and carries that
  // gesture's position, not the (6, 6) of the new press.
  EXPECT_EQ(Input::Events()[1].position, Vec2(5, 5));
  EXPECT_TRUE(Input::GetMouseButton(0));
  rt.Frames(1);
  ASSERT_EQ(Input::Events().size(), 1u);
  EXPECT_EQ(Input::Events()[0].kind, Kind::Up);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, TapInsideOneFrameIsSeenByEventsAndEdgeFlags) {
  ScriptedInput& s = input.UseScript();
  s.Down(1, {50, 60});
  s.Up(1, {50, 60});
  rt.Frames(1);
  EXPECT_EQ(Input::Events().size(), 2u);
  // Press and release fall in the same frame, so both edge flags are set while the held state is
  // already false. Code that polls only the held state would miss this tap.
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  rt.Frames(1);
  EXPECT_TRUE(Input::Events().empty());
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(InputViewTest, WithoutInputThePointerReadsReleased) {
  // No input object exists in this test, so the static calls have to answer without one.
  EXPECT_EQ(PointerInput::Current(), nullptr);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::Events().empty());
}

}  // namespace
}  // namespace cf
