// The two playback readers (replays and stored solutions) refuse every malformed value with an
// error naming the file and the field, instead of rounding, wrapping or defaulting it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "apps/cupfall/Playback.h"

namespace cf::app {
namespace {

// One malformed input and the start of the message it must produce. Both refusal suites share this
// type. `name` becomes the last part of the gtest name, so within a table it must be unique and
// made of letters, digits or underscores.
struct ReaderCase {
  const char* name;
  const char* text;
  const char* error;  // expected in the message, after "<file>: "
};
// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ReaderCase. Without it a failing case would be reported by the raw bytes of its three pointers
// instead of by its name.
void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state. It is a type of its own, apart from SolutionRefused, so that the replay table
// runs against ParseReplay alone.
class ReplayRefused : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReplayRefused, NamesTheField) {
  Replay r;
  std::string error;
  EXPECT_FALSE(ParseReplay(GetParam().text, "x.replay", r, error));
  // A substring search, so a case may give just the start of its message: "events[0] kind" is
  // enough. Putting the file name directly in front also pins the field path to the beginning, so
  // a message that mentions the field somewhere later does not pass.
  EXPECT_NE(error.find(std::string("x.replay: ") + GetParam().error), std::string::npos) << error;
}

// Supplies a valid version, level and screen, so that the body is the one thing wrong. It works by
// joining adjacent string literals, so `body` must itself be a literal: REPLAY("\"events\": null")
// becomes {"version": 1, "level": 0, "screen": [540, 960], "events": null}.
#define REPLAY(body) "{\"version\": 1, \"level\": 0, \"screen\": [540, 960], " body "}"
// Several numbers sit just past a type's edge. 4294967299 is 2^32 + 3 and would wrap to level 3 in
// 32 bits; 4294967296 would wrap to kind 0, a valid press. 2147483647 fits an int and must still
// be refused, so the level limit lies lower. 1e39 is a fine double but exceeds the largest float,
// about 3.4e38. ScreenTiny pairs its bad width with 8192, an allowed height, while ScreenHuge goes
// one past it. In FramesBackwards both events are well formed and just their order is wrong, so
// the message names the second.
INSTANTIATE_TEST_SUITE_P(
    Replays, ReplayRefused,
    ::testing::Values(
        // Values the old reader coerced without a word.
        ReaderCase{"LevelPastInt", R"({"version":1,"level":4294967299,"screen":[540,960],"events":[]})",
                   "level: expected a level index"},
        ReaderCase{"LevelMax", R"({"version":1,"level":2147483647,"screen":[540,960],"events":[]})",
                   "level: expected a level index"},
        ReaderCase{"LevelFloat", R"({"version":1,"level":3.0,"screen":[540,960],"events":[]})",
                   "level: expected a level index"},
        ReaderCase{"LevelBool", R"({"version":1,"level":true,"screen":[540,960],"events":[]})",
                   "level: expected a level index"},
        ReaderCase{"LevelNegative", R"({"version":1,"level":-1,"screen":[540,960],"events":[]})",
                   "level: expected a level index"},
        ReaderCase{"VersionFloat", R"({"version":1.5,"level":0,"screen":[540,960],"events":[]})",
                   "version: expected 1"},
        ReaderCase{"VersionTwo", R"({"version":2,"level":0,"screen":[540,960],"events":[]})",
                   "version: expected 1"},
        ReaderCase{"SeedNegative", R"({"version":1,"level":0,"seed":-1,"screen":[540,960],"events":[]})",
                   "seed: expected a seed"},
        ReaderCase{"SeedFloat", R"({"version":1,"level":0,"seed":1.5,"screen":[540,960],"events":[]})",
                   "seed: expected a seed"},
        ReaderCase{"ScreenTiny", R"({"version":1,"level":0,"screen":[1,8192],"events":[]})",
                   "screen: expected [width, height]"},
        ReaderCase{"ScreenHuge", R"({"version":1,"level":0,"screen":[540,8193],"events":[]})",
                   "screen: expected [width, height]"},
        ReaderCase{"ScreenFloat", R"({"version":1,"level":0,"screen":[540.5,960],"events":[]})",
                   "screen: expected [width, height]"},
        ReaderCase{"ScreenThree", R"({"version":1,"level":0,"screen":[540,960,1],"events":[]})",
                   "screen: expected [width, height]"},
        ReaderCase{"EventsNull", REPLAY("\"events\": null"), "events: expected an array"},
        ReaderCase{"EventsObject", REPLAY("\"events\": {}"), "events: expected an array"},
        ReaderCase{"EventTooLong", REPLAY("\"events\": [[1, 0, 1, 1, 9]]"),
                   "events[0]: expected [frame, kind, x, y]"},
        ReaderCase{"EventTooShort", REPLAY("\"events\": [[1, 0, 1]]"),
                   "events[0]: expected [frame, kind, x, y]"},
        ReaderCase{"KindFloat", REPLAY("\"events\": [[1, 1.5, 1, 1]]"),
                   "events[0] kind: expected an event kind (0 down, 1 drag, 2 up, 3 tap)"},
        ReaderCase{"KindBool", REPLAY("\"events\": [[1, true, 1, 1]]"), "events[0] kind"},
        ReaderCase{"KindUnknown", REPLAY("\"events\": [[1, 4, 1, 1]]"), "events[0] kind"},
        ReaderCase{"KindHuge", REPLAY("\"events\": [[1, 4294967296, 1, 1]]"), "events[0] kind"},
        ReaderCase{"FrameFloat", REPLAY("\"events\": [[1.5, 0, 1, 1]]"),
                   "events[0] frame: expected a frame number"},
        ReaderCase{"FrameNegative", REPLAY("\"events\": [[-1, 0, 1, 1]]"), "events[0] frame"},
        ReaderCase{"FrameHuge", REPLAY("\"events\": [[1e30, 0, 1, 1]]"), "events[0] frame"},
        ReaderCase{"FramesBackwards", REPLAY("\"events\": [[5, 0, 1, 1], [3, 2, 1, 1]]"),
                   "events[1] frame: frame 3 comes after frame 5"},
        ReaderCase{"XBeyondFloat", REPLAY("\"events\": [[1, 0, 1e39, 1]]"),
                   "events[0] x: expected a pixel coordinate"},
        ReaderCase{"XBool", REPLAY("\"events\": [[1, 0, true, 1]]"), "events[0] x"},
        ReaderCase{"YString", REPLAY("\"events\": [[1, 0, 1, \"2\"]]"), "events[0] y"},
        // Structure.
        ReaderCase{"UnknownKey", REPLAY("\"events\": [], \"evnets\": []"), "evnets: unknown key"},
        ReaderCase{"NoEvents", R"({"version":1,"level":0,"screen":[540,960]})", "events: missing"},
        ReaderCase{"NoLevel", R"({"version":1,"screen":[540,960],"events":[]})", "level: missing"},
        ReaderCase{"NotAnObject", "[1, 2]", "replay: expected an object"},
        ReaderCase{"Truncated", R"({"version":1,"lev)", "malformed JSON"},
        ReaderCase{"Empty", "", "malformed JSON"}),
    [](const auto& p) { return std::string(p.param.name); });
#undef REPLAY

// A value nested a hundred thousand deep is refused like any other wrong value; describing it in
// the error once recursed through every level and overflowed the stack.
TEST(ReplayReader, RefusesADeeplyNestedValueWithoutRecursingThroughIt) {
  // The brackets balance, so this is well-formed JSON and the refusal has to come from the check
  // of the field, not from the parser. The outermost bracket is the events array itself, which
  // makes events[0] an array still 99,999 levels deep.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Replay r;
  std::string error;
  EXPECT_FALSE(ParseReplay(R"({"version": 1, "level": 0, "screen": [540, 960], "events": )" + deep + "}",
                           "x.replay", r, error));
  // The rest of the message is left open; what matters is that the call returns and names the
  // element.
  EXPECT_NE(error.find("x.replay: events[0]"), std::string::npos) << error;
}

// The counterpart of the refusal table: values at or near the limits must pass, so that a
// tightened check does not start refusing good files.
TEST(ReplayReader, TakesTheExtremesItAllows) {
  Replay r;
  std::string error;
  // The seed is 2^64 - 1, which a signed or floating-point step on the way would spoil. 3.0e38 is
  // just under the largest float, 1e-40 is so small that a float holds it only as a subnormal, and
  // 9007199254740992 is 2^53, the end of the range in which a double holds each whole number. The
  // "// a note" key is accepted, whereas a misspelt key such as "evnets" is refused.
  ASSERT_TRUE(ParseReplay(R"({"// a note": 1, "version": 1, "level": 999999, "seed": 18446744073709551615,
                             "screen": [16, 8192], "events": [[0, 0, 3.0e38, -3.0e38], [0, 1, -0.0, 1e-40],
                             [9007199254740992, 2, 5, 5]]})",
                          "x.replay", r, error))
      << error;
  EXPECT_EQ(r.level, 999999);
  EXPECT_EQ(r.seed, 18446744073709551615ull);
  EXPECT_EQ(r.width, 16);
  EXPECT_EQ(r.height, 8192);
  // Fatal on purpose: the lines below index into the vector.
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[0].event.kind, PointerEvent::Kind::Down);
  EXPECT_EQ(r.events[1].event.kind, PointerEvent::Kind::Drag);
  EXPECT_EQ(r.events[2].event.kind, PointerEvent::Kind::Up);
  EXPECT_EQ(r.events[2].frame, 9007199254740992);
}

TEST(ReplayReader, WhatIsSavedReadsBackTheSame) {
  Replay r;
  r.level = 7;
  r.seed = 123456789012345ull;
  r.width = 720;
  r.height = 1560;
  // 0.1 and 959.9 have no exact binary form, so the saved text must carry enough digits to give
  // back the same floats. Two events share frame 11, which is allowed because frames may repeat
  // but not go back; being a drag and an up, they must also stay two separate events.
  r.events = {{10, {PointerEvent::Kind::Down, Vec2(1.25f, 2.5f)}},
              {11, {PointerEvent::Kind::Drag, Vec2(100.125f, -3.0f)}},
              {11, {PointerEvent::Kind::Up, Vec2(0.1f, 959.9f)}}};
  const std::string file = ::testing::TempDir() + "roundtrip.replay";
  std::string error;
  ASSERT_TRUE(SaveReplay(file, r, error)) << error;
  Replay back;
  ASSERT_TRUE(LoadReplay(file, back, error)) << error;
  // Removed before the comparisons, so that a failing one leaves no file behind; `back` already
  // holds what they need.
  std::remove(file.c_str());
  EXPECT_EQ(back.level, r.level);
  EXPECT_EQ(back.seed, r.seed);
  EXPECT_EQ(back.width, r.width);
  EXPECT_EQ(back.height, r.height);
  // Stops here on a wrong count, since the loop indexes both vectors by the size of the first.
  ASSERT_EQ(back.events.size(), r.events.size());
  for (std::size_t i = 0; i < r.events.size(); ++i) {
    EXPECT_EQ(back.events[i].frame, r.events[i].frame);
    EXPECT_EQ(back.events[i].event.kind, r.events[i].event.kind);
    EXPECT_EQ(back.events[i].event.position, r.events[i].event.position);
  }
}

TEST(ReplayReader, ATapIsOneEventOfKindThreeAndPlaysAsADownAndAnUpInOneFrame) {
  Replay r;
  std::string error;
  ASSERT_TRUE(ParseReplay(R"({"version": 1, "level": 15, "screen": [540, 960],
                             "events": [[30, 3, 270, 500], [40, 0, 10, 10], [41, 2, 20, 10]]})",
                          "x.replay", r, error))
      << error;
  // Three entries in the text become four events: the tap at frame 30 turns into a down and an up,
  // followed by the down at 40 and the up at 41. Code that plays a replay therefore meets no
  // separate tap kind here.
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_EQ(r.events[0].event.kind, PointerEvent::Kind::Down);
  EXPECT_EQ(r.events[1].event.kind, PointerEvent::Kind::Up);
  EXPECT_EQ(r.events[1].frame, 30);
  // The up takes the tap's own point, the same as the down, so there is no movement between the
  // two.
  EXPECT_EQ(r.events[1].event.position, Vec2(270, 500));
  // Saved again: the pair is one tap again; a down and an up in other frames stay as they are.
  const std::string file = ::testing::TempDir() + "tap.replay";
  ASSERT_TRUE(SaveReplay(file, r, error)) << error;
  Replay back;
  ASSERT_TRUE(LoadReplay(file, back, error)) << error;
  std::remove(file.c_str());
  // Still four after the round trip: reading expands the tap again, and the pair at frames 40 and
  // 41 has not been merged.
  ASSERT_EQ(back.events.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back.events[i].frame, r.events[i].frame);
    EXPECT_EQ(back.events[i].event.kind, r.events[i].event.kind);
  }
}

// The single "tap" point ends up as the one entry of `points`, with the `tap` flag telling it
// apart from a drawn stroke, which needs at least two points.
TEST(SolutionReader, ATapIsAStrokeOfOnePoint) {
  Solution s;
  std::string error;
  ASSERT_TRUE(ParseSolution(R"({"level": 17, "strokes": [{"chunk": 0, "tap": [0.0, 17.3]},
                               {"chunk": 0, "points": [[3.4, 11.5], [10.2, 7.7]]}]})",
                            "17.json", s, error))
      << error;
  // Fatal, because both strokes are indexed below.
  ASSERT_EQ(s.strokes.size(), 2u);
  EXPECT_TRUE(s.strokes[0].tap);
  EXPECT_EQ(s.strokes[0].points, (std::vector<Vec2>{Vec2(0.0f, 17.3f)}));
  EXPECT_FALSE(s.strokes[1].tap);
}

// The same scheme as ReplayRefused, for ParseSolution.
class SolutionRefused : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(SolutionRefused, NamesTheField) {
  Solution s;
  std::string error;
  EXPECT_FALSE(ParseSolution(GetParam().text, "0.json", s, error));
  // The path starts right after the file name, for example "0.json: strokes[0].hold: expected
  // seconds".
  EXPECT_NE(error.find(std::string("0.json: ") + GetParam().error), std::string::npos) << error;
}

// Wraps the body in one stroke of chunk 0 at level 0, which is why its cases report strokes[0].
// STROKE("\"tap\": 1") becomes {"level": 0, "strokes": [{"chunk": 0, "tap": 1}]}.
#define STROKE(body) "{\"level\": 0, \"strokes\": [{\"chunk\": 0, " body "}]}"
// Limits on single values are not enough, as EndlessStroke shows: -9000 and 9000 are both within
// 10000, yet 18000 units at 0.02 a frame make 900000 frames. Its expected text stops at "9000", so
// the last digits of the count may vary with rounding. 1e30 still fits a float and is caught by
// the range, while 1e39 does not fit one at all. The tap cases check that points or a hold beside
// a tap are refused rather than ignored.
INSTANTIATE_TEST_SUITE_P(
    Solutions, SolutionRefused,
    ::testing::Values(
        ReaderCase{"LevelMax", R"({"level": 2147483647, "strokes": [{"chunk": 0, "points": [[0,0],[1,1]]}]})",
                   "level: expected a level index"},
        ReaderCase{"LevelFloat", R"({"level": 1.0, "strokes": [{"chunk": 0, "points": [[0,0],[1,1]]}]})",
                   "level: expected a level index"},
        ReaderCase{"ChunkString", R"({"level": 0, "strokes": [{"chunk": "0", "points": [[0,0],[1,1]]}]})",
                   "strokes[0].chunk: expected a chunk index"},
        // A point at 1e30 made the finger path 1e30 / 0.35 frames long: the run never ended.
        ReaderCase{"PointFarAway", STROKE("\"points\": [[0, 0], [1e30, 18]]"),
                   "strokes[0].points[1]: expected [x, y] with numbers from -10000 to 10000"},
        ReaderCase{"PointBeyondFloat", STROKE("\"points\": [[0, 0], [1e39, 18]]"), "strokes[0].points[1]"},
        ReaderCase{"PointOfThree", STROKE("\"points\": [[0, 0], [1, 2, 3]]"), "strokes[0].points[1]"},
        ReaderCase{"OnePoint", STROKE("\"points\": [[0, 0]]"),
                   "strokes[0].points: expected at least two [x, y] points"},
        ReaderCase{"EndlessStroke", STROKE("\"step\": 0.02, \"points\": [[-9000, 0], [9000, 0]]"),
                   "strokes[0].points: the stroke takes 9000"},
        ReaderCase{"StepTiny", STROKE("\"step\": 0.001, \"points\": [[0, 0], [1, 1]]"),
                   "strokes[0].step: expected world units per frame"},
        ReaderCase{"HoldNegative", STROKE("\"hold\": -1, \"points\": [[0, 0], [1, 1]]"),
                   "strokes[0].hold: expected seconds"},
        ReaderCase{"HoldForever", STROKE("\"hold\": 1e30, \"points\": [[0, 0], [1, 1]]"),
                   "strokes[0].hold: expected seconds"},
        ReaderCase{"UnknownStrokeKey", STROKE("\"points\": [[0, 0], [1, 1]], \"press\": 1"),
                   "strokes[0].press: unknown key"},
        // A tap is one point and nothing else.
        ReaderCase{"TapWithPoints", STROKE("\"tap\": [1, 2], \"points\": [[0, 0], [1, 1]]"),
                   "strokes[0]: a tap has its point"},
        ReaderCase{"TapWithHold", STROKE("\"tap\": [1, 2], \"hold\": 1"), "strokes[0]: a tap has its point"},
        ReaderCase{"TapFarAway", STROKE("\"tap\": [1e30, 2]"), "strokes[0].tap: expected [x, y]"},
        ReaderCase{"TapNotAPoint", STROKE("\"tap\": 1"), "strokes[0].tap: expected [x, y]"},
        ReaderCase{"UnknownKey",
                   R"({"level": 0, "strokes": [{"chunk": 0, "points": [[0,0],[1,1]]}], "x": 1})",
                   "x: unknown key"},
        ReaderCase{"NoStrokes", R"({"level": 0, "strokes": []})", "strokes: expected a non-empty array"}),
    [](const auto& p) { return std::string(p.param.name); });
#undef STROKE

}  // namespace
}  // namespace cf::app
