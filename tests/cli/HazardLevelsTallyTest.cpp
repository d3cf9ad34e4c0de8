// The hazard levels lose no ball from the count: played by their stored solutions, at every step
// of the run and after it, the balls created equal those the cup took, those destroyed (popped,
// burnt, blasted) and those still in play.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/cupfall/GameHost.h"
#include "apps/cupfall/Playback.h"
#include "engine/platform/Resources.h"
#include "game/balls/BallsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsConfig.h"
#include "game/ui/LevelEnd.h"

namespace cf::app {
namespace {

// The index of the shipped level whose only border chunk is `chunk`; -1 when there is none.
int LevelOfChunk(const std::string& chunk) {
  // Finds levels by content, so the test keeps working when levels are reordered. An unreadable
  // config is recorded as a failure here and also gives -1, which stops the calling test at its
  // assertion.
  std::string text, error;
  if (!Resources::ReadText("Kit/config", ".json", text, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  // Malformed JSON or a missing key throws, which ends the test as failed. The levels are stored
  // as a string inside the config, so FromJson has to decode that text separately.
  const nlohmann::json cfg = nlohmann::json::parse(text);
  const LevelsConfig levels =
      LevelsConfig::FromJson(cfg.at("game_settings").at("levelsConfig").get<std::string>());
  for (std::size_t i = 0; i < levels.levels.size(); ++i) {
    const LevelConfig& l = levels.levels[i];
    // A level with a lasso or with several border chunks does not count, and the first match wins.
    if (l.lasso.empty() && l.borders.size() == 1 && l.borders[0] == chunk) return static_cast<int>(i);
  }
  return -1;
}

struct HazardLevel {
  const char* chunk;
  const char* hazards;
};

// The fixture holds no state; each parameter boots a game host of its own.
class HazardLevelsTally : public ::testing::TestWithParam<HazardLevel> {};

TEST_P(HazardLevelsTally, BallsCreatedAreBallsInTheCupPlusDestroyedPlusLeft) {
  const HazardLevel& param = GetParam();
  const int level = LevelOfChunk(param.chunk);
  ASSERT_GE(level, 0) << "no shipped level is made of chunk " << param.chunk;

  GameHost host;
  HostOptions h;
  h.deterministic = true;
  h.temporaryProfile = true;
  h.quiet = true;
  h.strictData = true;
  h.level = level;
  std::string error;
  ASSERT_TRUE(host.Boot(h, error)) << error;
  Solution s;
  ASSERT_TRUE(LoadSolution(Resources::FilePath(SolutionPath(level), ".json"), s, error)) << error;
  host.GetInput().SetSource(std::make_unique<SolutionInput>(std::move(s)));
  LevelEnd::Outcome outcome = LevelEnd::Outcome::None;
  // Only the first outcome is kept, so an event during the extra seconds after the end cannot
  // change the verdict.
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome o) {
    if (outcome == LevelEnd::Outcome::None) outcome = o;
  });

  int mismatches = 0;
  std::string first;
  // Does nothing until a balls manager exists, as in the first frames. With 30 created, 20
  // collected and 4 destroyed, 6 must be left; finding 5 counts as a mismatch.
  auto check = [&] {
    GameManager* gm = GameManager::Instance();
    BallsManager* balls = gm ? gm->GetBallsManager() : nullptr;
    if (!balls) return;
    const BallsManager::Tally& t = balls->GetTally();
    const int left = balls->GetActiveBallsAmount() + balls->GetInactiveBallsAmount();
    if (t.created == t.collected + t.destroyed + left) return;
    // Counts every bad step but describes only the first, the one closest to the cause.
    if (mismatches++ == 0)
      first = "at " + std::to_string(host.GameSeconds()) + " s: created " + std::to_string(t.created) +
              ", in the cup " + std::to_string(t.collected) + ", destroyed " + std::to_string(t.destroyed) +
              ", left " + std::to_string(left);
  };

  Runtime& rt = host.GetRuntime();
  // The limit of 120 game seconds ends a run that never finishes; the outcome is then still None
  // and the Win check fails.
  while (outcome == LevelEnd::Outcome::None && host.GameSeconds() < 120.0) {
    rt.Tick();
    check();
  }
  const double end = host.GameSeconds();
  // Balls can still move, be caught or be destroyed after the level has ended, so the count is
  // checked for four more seconds.
  while (host.GameSeconds() < end + 4.0) {
    rt.Tick();
    check();
  }
  EXPECT_EQ(outcome, LevelEnd::Outcome::Win) << "level " << level;
  EXPECT_EQ(mismatches, 0) << param.chunk << " (level " << level << "), first " << first;
  const BallsManager::Tally& t = GameManager::Instance()->GetBallsManager()->GetTally();
  // Guards against an empty pass: a run in which no ball was ever created would balance at every
  // step as 0 = 0.
  EXPECT_GT(t.collected, 0) << param.chunk;
  EXPECT_GE(t.created, t.collected + t.destroyed) << param.chunk;
}

// Adding a case needs a shipped level made of that chunk alone and a stored solution for it.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, HazardLevelsTally,
                         ::testing::Values(HazardLevel{"H1", "laser"}, HazardLevel{"H2", "spikes"},
                                           HazardLevel{"H3", "saw"}, HazardLevel{"H4", "flamethrower"},
                                           HazardLevel{"H5", "bomb"}, HazardLevel{"H6", "rocket gun"},
                                           HazardLevel{"H7", "balk"}, HazardLevel{"H8", "bricks"},
                                           HazardLevel{"H9", "laser and flamethrower"},
                                           HazardLevel{"H10", "rocket gun and bricks"},
                                           HazardLevel{"H11", "saw"}, HazardLevel{"H12", "balk and bomb"}),
                         [](const ::testing::TestParamInfo<HazardLevel>& i) {
                           // Names each test after its chunk, because test names must be unique
                           // and free of spaces: "saw" occurs twice, and "rocket gun" has a space.
                           return std::string(i.param.chunk);
                         });

}  // namespace
}  // namespace cf::app
