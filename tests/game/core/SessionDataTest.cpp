/*
 * Checks how SessionData moves between the lasso and border phases, which events it raises on the
 * way, and how its counters behave. EventLog subscribes to the four state events and turns each
 * into a line of text, so a test can compare both the content and the order after each call. The
 * session stores one state per phase plus the current phase, and several cases depend on a stored
 * state outliving a change of phase.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/SessionData.h"

namespace cf {
namespace {

// Records every state event of a session as one line each, in the order raised.
struct EventLog {
  // The callbacks capture this, so the log must stay where it was built and must not be copied or
  // moved.
  explicit EventLog(SessionData& s) {
    subscriptions.push_back(s.OnGameStateChanged.Subscribe(
        [this](GameState g) { lines.push_back("game " + std::to_string(int(g))); }));
    subscriptions.push_back(s.OnLassoPhaseStateChanged.Subscribe(
        [this](LassoPhaseState x) { lines.push_back("lasso " + std::to_string(int(x))); }));
    subscriptions.push_back(s.OnBorderPhaseStateChanged.Subscribe(
        [this](BorderPhaseState x) { lines.push_back("border " + std::to_string(int(x))); }));
    subscriptions.push_back(s.OnStateChanged.Subscribe([this] { lines.push_back("state"); }));
  }
  // Hands out the lines and empties the log, so each check sees only what was raised since the one
  // before.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;
  // Declared after lines and therefore destroyed before it.
  std::vector<Subscription> subscriptions;
};

using Lines = std::vector<std::string>;

TEST(SessionDataTest, PhaseStateChangesRaiseTheirEventsInOrderAndNothingWhenUnchanged) {
  SessionData s;
  EventLog log(s);
  s.SetLassoPhaseState(LassoPhaseState::Draw);  // a fresh session is already lasso Draw
  EXPECT_EQ(log.Take(), Lines{});
  s.SetLassoPhaseState(LassoPhaseState::Squeeze);
  // The number is the enum value. There is no game line, because the session stays in the lasso
  // phase.
  EXPECT_EQ(log.Take(), (Lines{"lasso 1", "state"}));
  s.SetLassoPhaseState(LassoPhaseState::Squeeze);
  EXPECT_EQ(log.Take(), Lines{});
  s.SetBorderPhaseState(BorderPhaseState::Draw);  // border Draw is the stored state, but the phase changes
  // A change of phase is reported first, then the state within the phase, then one general event.
  EXPECT_EQ(log.Take(), (Lines{"game 1", "border 0", "state"}));
  EXPECT_EQ(s.GetGameState(), GameState::BorderPhase);
  s.SetBorderPhaseState(BorderPhaseState::Draw);
  EXPECT_EQ(log.Take(), Lines{});
  s.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  EXPECT_EQ(log.Take(), (Lines{"border 1", "state"}));
  s.SetLassoPhaseState(LassoPhaseState::Squeeze);  // same lasso state as stored, other phase
  EXPECT_EQ(log.Take(), (Lines{"game 0", "lasso 1", "state"}));
}

TEST(SessionDataTest, StateQueriesMatchOnlyTheCurrentPhase) {
  SessionData s;
  EXPECT_TRUE(s.IsLassoPhaseState(LassoPhaseState::Draw));
  EXPECT_FALSE(s.IsBorderPhaseState(BorderPhaseState::Draw));
  s.SetBorderPhaseState(BorderPhaseState::Fail);
  EXPECT_TRUE(s.IsBorderPhaseState(BorderPhaseState::Fail));
  // Draw is still the stored lasso state, but the query also requires the lasso phase to be
  // current.
  EXPECT_FALSE(s.IsLassoPhaseState(LassoPhaseState::Draw));

  LogCapture log;
  EXPECT_EQ(s.GetLassoPhaseState(), LassoPhaseState::Draw);  // still the stored value
  EXPECT_TRUE(log.Contains("Invalid state retrieval. Game state is not lasso", LogLevel::Error));
  EXPECT_EQ(s.GetBorderPhaseState(), BorderPhaseState::Fail);
  // Still one error: reading the border state during the border phase logs nothing.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  s.SetLassoPhaseState(LassoPhaseState::Fail);
  // Called only for its error; the line before has moved the session back to the lasso phase.
  s.GetBorderPhaseState();
  EXPECT_TRUE(log.Contains("Invalid state retrieval. Game state is not border", LogLevel::Error));
}

TEST(SessionDataTest, CountersAndTheirEvents) {
  SessionData s;
  // The index counts from 0 and the displayed number from 1, so 11 shows as 12.
  s.SetLevelIndex(11);
  EXPECT_EQ(s.GetLevelDisplayNumber(), 12);
  EXPECT_EQ(s.GetLevelNumberForAnalytics(), 12);

  std::vector<int> lines, wins;
  int chunkChanges = 0;
  Subscription lineReducedSub = s.OnLineReduced.Subscribe([&](int n) { lines.push_back(n); });
  Subscription ballsToWinAmountChangedSub =
      s.OnBallsToWinAmountChanged.Subscribe([&](int n) { wins.push_back(n); });
  Subscription chunkIndexChangedSub = s.OnChunkIndexChanged.Subscribe([&] { ++chunkChanges; });
  s.SetLevelLinesCount(1);
  s.ReduceLineCount();
  s.ReduceLineCount();  // no lower bound
  // Setting the count raises the event as well, which gives the leading 1.
  EXPECT_EQ(lines, (std::vector<int>{1, 0, -1}));
  s.SetBallsToWinAmount(40);
  s.SetBallsToWinAmount(40);
  // Unlike the phase states, an equal amount is reported again.
  EXPECT_EQ(wins, (std::vector<int>{40, 40}));
  s.IncCurrentChunkIndex();
  s.SetCurrentChunkIndex(3);
  EXPECT_EQ(chunkChanges, 2);
  EXPECT_EQ(s.GetCurrentChunkIndex(), 3);
  EXPECT_EQ(s.GetCurrentChunkInfo(), nullptr);  // no level
  EXPECT_FALSE(s.IsLastChunk());

  // Negative rates become 0, while 2 is kept, so the rate isn't limited to 1.
  s.SetPhysicsDeltaTimeRate(-2.0f);
  EXPECT_EQ(s.GetPhysicsDeltaTimeRate(), 0.0f);
  s.SetPhysicsDeltaTimeRate(2.0f);
  EXPECT_EQ(s.GetPhysicsDeltaTimeRate(), 2.0f);
}

}  // namespace
}  // namespace cf
