// The cups collection: a fresh install, taking and declining the cup on offer, the start-up repair
// of stored states (a full gauge left pending is granted), the targets list and what the win flow
// asks of it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/SettingsStore.h"
#include "game/GameTypes.h"
#include "game/core/CupsData.h"
#include "game/core/GameData.h"
#include "game/meta/GameUtils.h"
#include "support/KitInMemory.h"

namespace cf {
namespace {

CupsConfiguration Cups(int n) {
  CupsConfiguration c;
  for (int i = 0; i < n; ++i) c.cups.push_back(CupStyle{TemplateRef("Templates/Cups/Cup")});
  return c;
}

class CupsDataTest : public ::testing::Test {
 protected:
  void SetUp() override { test::StartKitInMemory("{}", "cups"); }
  void TearDown() override {
    test::StopKitInMemory();
    SettingsStore::SetInstance(nullptr);
  }
  static std::vector<int> States(const CupsData& cups) {
    std::vector<int> out;
    for (const CupData* c : cups.GetCups()) out.push_back(static_cast<int>(c->GetState()));
    return out;
  }
  static void Win(CupsData& cups) { cups.IncreaseCupUnlockProgressPoints(); }
};

TEST_F(CupsDataTest, FreshInstallTargetsCupOneAndTheSeventhWinOffersIt) {
  CupsData cups(Cups(6), CupsData::DefaultUnlockProgression);
  EXPECT_EQ(States(cups), (std::vector<int>{3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cups.GetSelectedCupId(), 0);
  EXPECT_EQ(cups.GetCupToUnlockId(), 1);
  EXPECT_EQ(cups.GetCupUnlockProgressPoints(), 0);
  std::vector<int> targets;
  for (const CupData* c : cups.GetCups()) targets.push_back(c->GetUnlockPointsTarget());
  EXPECT_EQ(targets, (std::vector<int>{1, 7, 12, 20, 20, 20}));
  for (int win = 1; win <= 6; ++win) {
    Win(cups);
    EXPECT_FALSE(cups.IsCupUnlockProgressTargetReached()) << win;
  }
  EXPECT_TRUE(cups.IsCupUnlockProgressTargetReached(7));
  Win(cups);
  EXPECT_TRUE(cups.IsCupUnlockProgressTargetReached());
  EXPECT_FLOAT_EQ(cups.GetCupUnlockProgressRatio(), 1.0f);
  EXPECT_EQ(SettingsStore::Instance().GetInt("CupsCupUnlockProgress", -1), 7);
  EXPECT_EQ(SettingsStore::Instance().GetInt("Cup0State", -1), 3);
}

TEST_F(CupsDataTest, TakingAndDecliningMoveAlongTheLockedCupsAndADeclinedCupNeverReturns) {
  {
    CupsData cups(Cups(4), "1,7,12,20");
    cups.SetCupUnlockProgressPoints(7);
    cups.DiscardCupToUnlock();
    EXPECT_EQ(States(cups), (std::vector<int>{3, 2, 0, 0}));
    EXPECT_EQ(cups.GetCupToUnlockId(), 2);
    EXPECT_EQ(cups.GetCupToUnlock()->GetUnlockPointsTarget(), 12);
    EXPECT_EQ(cups.GetCupUnlockProgressPoints(), 0);
    EXPECT_EQ(cups.GetSelectedCupId(), 0);
    cups.SetCupUnlockProgressPoints(12);
    cups.ReceiveCupToUnlock();
    EXPECT_EQ(cups.GetSelectedCupId(), 2);
    EXPECT_EQ(cups.GetCupToUnlockId(), 3);
  }
  // Next run: cup 1 stays declined, cup 2 the goal cup; the last cup taken leaves none to unlock.
  CupsData cups(Cups(4), "1,7,12,20");
  EXPECT_EQ(States(cups), (std::vector<int>{3, 2, 3, 0}));
  EXPECT_EQ(cups.GetSelectedCupId(), 2);
  EXPECT_EQ(cups.GetCupToUnlockId(), 3);
  cups.ReceiveCupToUnlock();
  EXPECT_TRUE(cups.HasNoCupToUnlock());
  EXPECT_EQ(cups.GetCupToUnlock(), nullptr);
  EXPECT_FLOAT_EQ(cups.GetCupUnlockProgressRatio(), 0.0f);
  EXPECT_FALSE(cups.IsCupUnlockProgressTargetReached(1000));
  cups.ReceiveCupToUnlock();  // nothing on offer: nothing happens
  EXPECT_EQ(cups.GetSelectedCupId(), 3);
}

// Stored states as a killed app or an older build with another cup set may leave them, and what
// the next start makes of them.
TEST_F(CupsDataTest, StartUpRepairsTheStoredState) {
  struct Case {
    const char* what;
    int cupCount;
    std::vector<std::pair<const char*, int>> stored;
    int selected, toUnlock, points;
    std::vector<int> states;
  };
  const Case cases[] = {
      {"full gauge left pending is granted", 4, {{"CupsCupUnlockProgress", 7}}, 1, 2, 0, {3, 3, 0, 0}},
      {"cup to unlock gone from the set", 3, {{"CupsCupToUnlock", 9}}, 0, 1, 0, {3, 0, 0}},
      {"selected cup not owned", 4, {{"CupsSelectedCup", 2}, {"Cup3State", 3}}, 3, 1, 0, {3, 0, 0, 3}},
      {"selected cup gone", 3, {{"CupsSelectedCup", 7}, {"CupsCupToUnlock", -1}}, 0, 1, 0, {3, 0, 0}},
      {"cup 0 lost its owned state", 3, {{"Cup0State", 2}}, 0, 1, 0, {3, 0, 0}},
      {"cup to unlock already declined", 3, {{"Cup1State", 2}}, 0, 2, 0, {3, 2, 0}},
      {"state outside the enumeration", 3, {{"Cup1State", 9}}, 0, 1, 0, {3, 0, 0}},
      {"one cup only: none to unlock", 1, {}, 0, -1, 0, {3}},
      {"every cup decided",
       3,
       {{"Cup1State", 2}, {"Cup2State", 3}, {"CupsSelectedCup", 2}},
       2,
       -1,
       0,
       {3, 2, 3}},
  };
  for (const Case& c : cases) {
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    for (const auto& [key, value] : c.stored) SettingsStore::Instance().SetInt(key, value);
    LogCapture log;
    CupsData cups(Cups(c.cupCount), "1,7,12,20");
    EXPECT_EQ(cups.GetSelectedCupId(), c.selected) << c.what;
    EXPECT_EQ(cups.GetCupToUnlockId(), c.toUnlock) << c.what;
    EXPECT_EQ(cups.GetCupUnlockProgressPoints(), c.points) << c.what;
    EXPECT_EQ(States(cups), c.states) << c.what;
    // What was repaired is stored: the next start finds it as it is now.
    EXPECT_EQ(SettingsStore::Instance().GetInt("CupsCupToUnlock", 1), c.toUnlock) << c.what;
  }
}

TEST_F(CupsDataTest, ABrokenTargetsListFallsBackToTheDefaultsWithOneError) {
  struct Case {
    const char* list;
    std::vector<int> targets;
    int errors;
  };
  const Case cases[] = {
      {"", {1, 7, 12, 20, 20}, 1},    {"1,7,,12", {1, 7, 12, 20, 20}, 1}, {"65b4", {1, 7, 12, 20, 20}, 1},
      {"0,-3,5", {1, 1, 5, 5, 5}, 0}, {"3", {3, 3, 3, 3, 3}, 0},
  };
  for (const Case& c : cases) {
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    LogCapture log;
    CupsData cups(Cups(5), c.list);
    std::vector<int> targets;
    for (const CupData* cup : cups.GetCups()) targets.push_back(cup->GetUnlockPointsTarget());
    EXPECT_EQ(targets, c.targets) << c.list;
    EXPECT_EQ(log.Count(LogLevel::Error), c.errors) << c.list;
    EXPECT_EQ(cups.GetCupToUnlockId(), 1) << c.list;
  }
}

TEST_F(CupsDataTest, AMissingCupIdIsAnErrorNotAThrow) {
  CupsData cups(Cups(2), "1,7");
  LogCapture log;
  EXPECT_EQ(cups.FindCup(5), nullptr);
  EXPECT_EQ(cups.FindCup(-1), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_NE(cups.FindCup(1), nullptr);
  // An empty set: nothing to select or unlock, and nobody throws.
  SettingsStore::SetInstance(SettingsStore::OpenInMemory());
  CupsData none(CupsConfiguration{}, "1,7");
  EXPECT_TRUE(none.HasNoCupToUnlock());
  EXPECT_EQ(none.GetSelectedCup(), nullptr);
  EXPECT_FLOAT_EQ(none.GetCupUnlockProgressRatio(), 0.0f);
}

// The win flow's questions, over the shipped cup set: the win that completes the gauge is told in
// advance, a full gauge takes no more points, and declining goes on to the next cup.
TEST_F(CupsDataTest, WinFlowAddsPointsUntilTheGaugeIsFull) {
  CupsData& cups = GameData::Inst().GetCupsData();
  ASSERT_GE(cups.GetCups().size(), 5u);
  std::vector<bool> completes;
  for (int win = 0; win < 8; ++win) {
    completes.push_back(GameUtils::WillCupBeUnlocked());
    GameUtils::AddCupUnlockPointForWin();
  }
  // The eighth win finds the offer still unanswered: it is made again, the gauge stays at 7/7.
  EXPECT_EQ(completes, (std::vector<bool>{false, false, false, false, false, false, true, true}));
  EXPECT_EQ(cups.GetCupUnlockProgressPoints(), 7);
  GameUtils::DiscardCupToUnlock();
  EXPECT_EQ(cups.GetCupToUnlockId(), 2);
  EXPECT_EQ(cups.GetCupUnlockProgressPoints(), 0);
}

// Both shipped sets: at least five cups, every template loads as a goal cup with its own look
// and a gauge picture, and the cat cup is one of the cups a player unlocks (not the first).
TEST(CupSets, ShippedSetsHoldFiveCharactersAndTheCatIsReachable) {
  RegisterGameTypes();
  for (bool isNew : {false, true}) {
    CupsConfiguration config;
    std::string error;
    ASSERT_TRUE(CupsData::ObtainCupsConfig(isNew, config, error)) << error;
    EXPECT_GE(config.cups.size(), 5u);
    std::set<std::string> paths;
    int catId = -1;
    for (std::size_t id = 0; id < config.cups.size(); ++id) {
      const std::string& path = config.cups[id].cup.Path();
      EXPECT_TRUE(paths.insert(path).second) << path << " is in the set twice";
      EXPECT_NE(config.cups[id].cup.Get(), nullptr) << path;
      const std::string name = path.substr(path.rfind('/') + 1);
      EXPECT_TRUE(Resources::Exists("Textures/Cups/Gauge/" + name, ".png")) << name;
      if (name == "CatCup") catId = static_cast<int>(id);
    }
    EXPECT_GT(catId, 0) << (isNew ? "NewCups" : "Cups");
  }
}

}  // namespace
}  // namespace cf
