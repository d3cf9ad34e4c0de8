// The coin balance (stored and shown), the per-level star record, what a win pays, and the live
// star rating with its thresholds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/LevelStarsData.h"
#include "game/meta/GameUtils.h"
#include "game/meta/GameVisualData.h"
#include "game/meta/StarManager.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

class MetaDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    GameData::DestroyInstance();
  }
  void TearDown() override {
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
    SettingsStore::SetInstance(nullptr);
  }
  static GameData& Data() {
    return GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
  }
  // The kit's soft-currency events as "income|outcome amount total place".
  static std::vector<std::string> SoftEvents() {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Pluvio::TrackedEvents()) {
      const std::string call = e.value("call", "");
      if (call != "trackSoftIncome" && call != "trackSoftOutcome") continue;
      out.push_back(fmt::format("{} {} {} {}", call == "trackSoftIncome" ? "income" : "outcome",
                                e.value("amount", -1), e.value("total", -1), e.value("place", "?")));
    }
    return out;
  }
};

TEST_F(MetaDataTest, EveryAcceptedBalanceChangeIsStoredAndReportedWithTheBalanceBeforeIt) {
  GameData& data = Data();
  EXPECT_EQ(data.GetStarCoins(), 0);
  data.ChangeStarCoins(100, SoftCurrencyChangeSources::LevelStars);
  data.ChangeStarCoins(-30, SoftCurrencyChangeSources::Shop);
  data.ChangeStarCoins(0, SoftCurrencyChangeSources::Shop);  // no change: nothing written or told
  data.ChangeStarCoins(-5, SoftCurrencyChangeSources::InLevelShopBall);
  EXPECT_EQ(data.GetStarCoins(), 65);
  EXPECT_EQ(SettingsStore::Instance().GetInt(GameData::KeyStarCoins, -1), 65);
  EXPECT_EQ(SoftEvents(), (std::vector<std::string>{"income 100 0 ", "outcome 30 100 Shop",
                                                    "outcome 5 70 in_level_shop_ball"}));

  // Refused: below zero, and past the integer range. The balance and the reports stay.
  LogCapture log;
  data.ChangeStarCoins(-66, SoftCurrencyChangeSources::Shop);
  data.ChangeStarCoins(2147483647, SoftCurrencyChangeSources::LevelStars);
  EXPECT_TRUE(log.Contains("Attempt to set negative value | Key: SoftCurrency | Value: -1", LogLevel::Error));
  EXPECT_TRUE(log.Contains("above the integer range", LogLevel::Error));
  EXPECT_EQ(data.GetStarCoins(), 65);
  EXPECT_EQ(SoftEvents().size(), 3u);

  // The balance outlives the progress object (a new run of the app).
  EXPECT_EQ(Data().GetStarCoins(), 65);
}

TEST_F(MetaDataTest, AnalyzerHearsTheSignedChangeAndADamagedNegativeBalanceReadsAsZero) {
  struct Heard : CurrencyData::CurrencyAnalyzer {
    std::vector<std::string>* lines;
    void OnCurrencyChange(int change, int before, const std::string& source) override {
      lines->push_back(fmt::format("{} {} '{}'", change, before, source));
    }
  };
  std::vector<std::string> lines;
  CurrencyData coins("Coins");
  auto heard = std::make_unique<Heard>();
  heard->lines = &lines;
  coins.SetAnalyzerForTests(std::move(heard));
  coins.Set(10, "");
  coins.Set(10, "");
  coins.Change(-4, "Shop");
  EXPECT_EQ(lines, (std::vector<std::string>{"10 0 ''", "-4 10 'Shop'"}));

  SettingsStore::Instance().SetInt("Damaged", -7);
  LogCapture log;
  CurrencyData damaged("Damaged");
  EXPECT_EQ(damaged.GetAmount(), 0);
  EXPECT_TRUE(log.Contains("Damaged", LogLevel::Error));
  damaged.Change(2, "");
  EXPECT_EQ(damaged.GetAmount(), 2);
}

TEST_F(MetaDataTest, TheShownBalanceRaisesOnlyRealChangesAndSyncsWithTheStoredOne) {
  GameData& data = Data();
  data.ChangeStarCoins(12, "");
  GameVisualData visual(data);
  EXPECT_EQ(visual.GetStarCoins(), 12);
  std::vector<int> raised;
  Subscription sub = visual.StarCoinsChanged().Subscribe([&](int v) { raised.push_back(v); });
  data.ChangeStarCoins(3, "");  // earned coins reach the display one landing at a time
  EXPECT_EQ(visual.GetStarCoins(), 12);
  visual.StarCoins().ChangeAmount(1);
  visual.StarCoins().SetAmount(13);  // the same value: no event
  visual.Sync();
  EXPECT_EQ(raised, (std::vector<int>{13, 15}));
}

TEST_F(MetaDataTest, ALevelPaysOneCoinPerStarAboveItsBestEarlierResult) {
  GameData& data = Data();
  struct Win {
    int level, stars, newStars, recorded, coins;
  };
  const Win wins[] = {
      {12, 2, 2, 2, 2},                   // first completion
      {12, 3, 1, 3, 3},                   // a better replay pays the difference
      {12, 1, 0, 3, 3},                   // a worse one pays nothing and keeps the record
      {12, 3, 0, 3, 3},                   // an equal one too
      {4, 0, 0, 0, 3},                    // a record of 0 is still a record
      {4, 1, 1, 1, 4},  {5, 9, 3, 3, 7},  // more than three stars do not exist
  };
  for (const Win& w : wins) {
    SCOPED_TRACE(fmt::format("level {} with {} stars", w.level, w.stars));
    EXPECT_EQ(GameUtils::TrySetStarsForLevel(w.level, w.stars), w.newStars);
    EXPECT_EQ(data.GetLevelStarsData().GetLevelStars(w.level), w.recorded);
    EXPECT_EQ(data.GetStarCoins(), w.coins);
  }
  EXPECT_EQ(SettingsStore::Instance().GetInt("LevelStars12", -1), 3);
  EXPECT_FALSE(data.GetLevelStarsData().HasLevelStars(13));
  // Only the gains were reported, as income with no source.
  EXPECT_EQ(SoftEvents(),
            (std::vector<std::string>{"income 2 0 ", "income 1 2 ", "income 1 3 ", "income 3 4 "}));
}

TEST_F(MetaDataTest, ADamagedStarRecordCannotPayMoreThanThreeStars) {
  SettingsStore::Instance().SetInt("LevelStars7", -4);
  SettingsStore::Instance().SetInt("LevelStars8", 40);
  GameData& data = Data();
  LogCapture log;
  EXPECT_EQ(data.GetLevelStarsData().GetLevelStars(8), 3);
  EXPECT_TRUE(log.Contains("LevelStars8", LogLevel::Error));
  EXPECT_EQ(GameUtils::TrySetStarsForLevel(7, 2), 2);  // read as 0
  EXPECT_EQ(GameUtils::TrySetStarsForLevel(8, 3), 0);
  EXPECT_EQ(data.GetStarCoins(), 2);
}

TEST_F(MetaDataTest, StarsComeStrictlyPastTheirShareOfTheReferenceCountAndAllAtOnceIfNeeded) {
  Data();
  struct Case {
    std::vector<int> balls;  // running counts, one call each
    int stars;
  };
  // Reference 100 and the shares 0.8, 0.83, 0.85: stars at 81, 84 and 86 balls.
  const Case cases[] = {
      {{80}, 0},
      {{81}, 1},
      {{83}, 1},
      {{84}, 2},
      {{85}, 2},
      {{86}, 3},
      {{200}, 3},
      // One ball that passes two shares gives both stars; a third from a later ball.
      {{80, 84}, 2},
      {{80, 85, 86}, 3},
      // The rating never goes down.
      {{90, 10}, 3},
  };
  for (const Case& c : cases) {
    StarManager stars;
    stars.Init();
    stars.SetFinishBallsCount(100);
    std::vector<int> earned;
    Subscription sub = stars.OnStarEarned.Subscribe([&](int n) { earned.push_back(n); });
    for (int b : c.balls) stars.SetBalls(b);
    SCOPED_TRACE(fmt::format("last count {}", c.balls.back()));
    EXPECT_EQ(stars.CurrentLevelStarCount(), c.stars);
    ASSERT_EQ(static_cast<int>(earned.size()), c.stars);  // one event per star, in order
    for (int i = 0; i < c.stars; ++i) EXPECT_EQ(earned[static_cast<size_t>(i)], i + 1);
  }
  // A level won exactly at its goal passes no share, yet a won level has its first star.
  StarManager atGoal;
  atGoal.Init();
  atGoal.SetFinishBallsCount(100);
  atGoal.SetBalls(80);
  atGoal.RaiseTo(1);
  EXPECT_EQ(atGoal.CurrentLevelStarCount(), 1);
  atGoal.RaiseTo(5);
  EXPECT_EQ(atGoal.CurrentLevelStarCount(), 3);
  atGoal.RaiseTo(1);
  EXPECT_EQ(atGoal.CurrentLevelStarCount(), 3);
}

}  // namespace
}  // namespace cf
