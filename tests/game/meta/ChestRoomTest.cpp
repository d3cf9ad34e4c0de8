// The chest room's rules: which levels hold a key, the best-prize list and what it falls back to,
// the nine prizes of a visit, and a chest's grant, which a killed game never leaves half done.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChestRoomData.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SettingLists.h"
#include "game/meta/ChestRoom.h"
#include "game/meta/FakeSkins.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

using test::FakeSkins;
using test::InstallSkins;
constexpr PrizeSkinTier Rare = PrizeSkinTier::Rare;
constexpr PrizeSkinTier Common = PrizeSkinTier::Common;

class ChestRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    Data();
  }
  void TearDown() override {
    SetPrizeSkins(nullptr);
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
    SettingsStore::SetInstance(nullptr);
  }
  static GameData& Data() {
    return GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
  }
  static ChestRoomData& Room() { return GameData::Inst().GetChestRoomData(); }
  static void Settings(const std::string& gameSettings) {
    ASSERT_TRUE(Pluvio::LoadConfigText(R"({"game_settings":)" + gameSettings + "}"));
    if (!Pluvio::isInitialized()) {
      Pluvio::init(PluvioConfig{"test-key", nullptr});
      Pluvio::CompleteInitialization();
    }
  }
  // The level numbers (index + 1) up to `lastNumber` that show a key, when the player collects
  // every key shown and the room spends them each time three are held.
  static std::vector<int> KeyLevelNumbers(int lastNumber) {
    std::vector<int> numbers;
    for (int index = 0; index < lastNumber; ++index) {
      if (!ChestRoomUtil::ShouldAddKeyToLevel(index)) continue;
      numbers.push_back(index + 1);
      EXPECT_TRUE(ChestRoomUtil::CollectKey(index));
      if (Room().GetKeysAmount() == ChestRoomUtil::MaxKeys) Room().SetKeysAmount(0);
    }
    return numbers;
  }
};

TEST_F(ChestRoomTest, KeysSitInTheForcedLevelsThenEverySecondLevelAfterTheLastKey) {
  Settings(R"({"chestRoomEnabled":1})");
  EXPECT_EQ(KeyLevelNumbers(14), (std::vector<int>{3, 4, 5, 6, 7, 9, 11, 13}));
  EXPECT_EQ(Room().GetLastKeyCollectLevelIndex(), 12);
  // The record survives a new run of the app: the key levels go on from it.
  Data();
  EXPECT_EQ(ChestRoomUtil::GetLastKeyCollectLevelIndex(), 12);
  EXPECT_FALSE(ChestRoomUtil::ShouldAddKeyToLevel(13));
  EXPECT_TRUE(ChestRoomUtil::ShouldAddKeyToLevel(14));
}

TEST_F(ChestRoomTest, NoKeyWhileTheRoomIsOffThreeKeysAreHeldOrTheLevelWasPlayedForOne) {
  EXPECT_EQ(KeyLevelNumbers(30), std::vector<int>{}) << "the room is off by default";

  Settings(R"({"chestRoomEnabled":1})");
  // Level numbers 3, 4 and 5 give the three keys a win turns into a visit.
  EXPECT_EQ(KeyLevelNumbers(2), std::vector<int>{});
  for (int index : {2, 3, 4})
    ASSERT_TRUE(ChestRoomUtil::ShouldAddKeyToLevel(index) && ChestRoomUtil::CollectKey(index));
  EXPECT_EQ(Room().GetKeysAmount(), 3);
  EXPECT_FALSE(ChestRoomUtil::ShouldAddKeyToLevel(5)) << "a forced level shows no key while three are held";
  EXPECT_FALSE(ChestRoomUtil::CollectKey(5)) << "nor can a fourth be collected";

  // Spent: replaying the level of the last key, or an earlier one, never shows one again.
  Room().SetKeysAmount(0);
  for (int index : {2, 3, 4}) EXPECT_FALSE(ChestRoomUtil::ShouldAddKeyToLevel(index)) << index;
  EXPECT_TRUE(ChestRoomUtil::ShouldAddKeyToLevel(5));

  // Another forced list and step; an empty list means a key every step levels from the start.
  Settings(R"({"chestRoomEnabled":1,"chestsKeyForcedLevels":"","chestsAutoGiveKeyEachXLevel":3})");
  EXPECT_FALSE(ChestRoomUtil::ShouldAddKeyToLevel(6));
  EXPECT_TRUE(ChestRoomUtil::ShouldAddKeyToLevel(7));
}

TEST_F(ChestRoomTest, BestPrizeEntriesAreReadStrictly) {
  struct Case {
    const char* entry;
    bool ok;
    char type;
    int value, order;
  };
  const Case cases[] = {
      {"65b4", true, 'b', 65, 4},       {"40s6", true, 's', 40, 6},
      {"0b1", true, 'b', 0, 1},         {"2147483647s9", true, 's', 2147483647, 9},
      {"65b0", false, 0, 0, 0},  // order 0 is no chest
      {"65b", false, 0, 0, 0},          {"b4", false, 0, 0, 0},
      {"65x4", false, 0, 0, 0},         {"65b44", false, 0, 0, 0},
      {"6 5b4", false, 0, 0, 0},        {"-5b4", false, 0, 0, 0},
      {"2147483648b4", false, 0, 0, 0}, {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ChestBestPrizeEntry e;
    std::string error;
    EXPECT_EQ(ParseChestBestPrize(c.entry, e, error), c.ok) << c.entry;
    if (c.ok) {
      EXPECT_EQ(e.type, c.type) << c.entry;
      EXPECT_EQ(e.value, c.value) << c.entry;
      EXPECT_EQ(e.order, c.order) << c.entry;
    } else {
      EXPECT_FALSE(error.empty()) << c.entry;
    }
  }
  std::vector<ChestBestPrizeEntry> list;
  std::string error;
  EXPECT_TRUE(ParseChestBestPrizes(" 65b4, 78b8 ", list, error));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(ParseChestBestPrizes("65b4,,78b8", list, error));
  EXPECT_TRUE(list.empty());
  EXPECT_NE(error.find("entry 2"), std::string::npos) << error;
}

TEST_F(ChestRoomTest, BrokenListSettingsAreRefusedAtLoadNamingTheEntryAndTheDefaultsStay) {
  LogCapture log;
  Settings(R"({"chestRoomBestPrizes":"65b4,78b0","chestsKeyForcedLevels":"3,4,x",
               "inLevelShopFirstLevelsIndexes":"3,,11","inLevelShopRewardedBallSequence":"32,33,35"})");
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  EXPECT_EQ(config.chestRoomBestPrizes, "65b4,78b8,60b3,64b7");
  EXPECT_EQ(config.chestsKeyForcedLevels, "3,4,5,6,7,9");
  EXPECT_EQ(config.inLevelShopFirstLevelsIndexes, "3,7,11");
  EXPECT_TRUE(log.Contains("chestRoomBestPrizes", LogLevel::Error));
  EXPECT_TRUE(log.Contains("entry 2 \"78b0\": the order", LogLevel::Error));
  EXPECT_TRUE(log.Contains("entry 3 \"x\" is not an integer", LogLevel::Error));
  EXPECT_TRUE(log.Contains("entry 2 is empty", LogLevel::Error));
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  // And `validate` names them the same way.
  EXPECT_EQ(PluvioGameConfig::Check(nlohmann::json{{"chestRoomBestPrizes", "65b4"}}).size(), 0u);
  EXPECT_EQ(PluvioGameConfig::Check(nlohmann::json{{"chestRoomBestPrizes", "65q4"}}).size(), 1u);
}

TEST_F(ChestRoomTest, TheBestPrizeListIsWalkedOnePerVisitSkippingMissingAndOwnedSkinsForGood) {
  FakeSkins& skins = InstallSkins({{65, Rare}, {78, Rare}, {60, Rare}, {90, Rare}, {5, Common}});
  skins.Own(60);  // 64 is not in the skin data at all
  Rng rng(7);
  EXPECT_EQ(ChestRoomUtil::ConstructBestPrize(rng), ChestBestPrizeData::CreatePrizeBallStyle(4, 65));
  EXPECT_EQ(ChestRoomUtil::ConstructBestPrize(rng), ChestBestPrizeData::CreatePrizeBallStyle(4, 65))
      << "drawing alone does not move the pointer";
  ChestRoomUtil::SetNextBestPrizePointer();
  EXPECT_EQ(ChestRoomUtil::ConstructBestPrize(rng), ChestBestPrizeData::CreatePrizeBallStyle(8, 78));
  ChestRoomUtil::SetNextBestPrizePointer();

  // 60 is owned and 64 missing: both passed for good, then a rare skin not owned, in chest 4 to 9.
  skins.Own(65);
  std::set<int> ids, orders;
  for (int i = 0; i < 200; ++i) {
    const ChestBestPrizeData best = ChestRoomUtil::ConstructBestPrize(rng);
    ASSERT_EQ(best.prizeType, ChestPrizeType::BallStyle);
    ids.insert(best.ballId);
    orders.insert(best.order);
  }
  EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 4);
  EXPECT_EQ(ids, (std::set<int>{78, 90}));
  EXPECT_EQ(orders, (std::set<int>{4, 5, 6, 7, 8, 9}));

  // Every rare skin owned (a common one left does not count): coins growing with the level, in
  // chest 3 to 7, 4 and 5 twice as likely.
  skins.Own(78);
  skins.Own(90);
  GameData::Inst().SetCurrentLevelIndex(40);
  std::map<int, int> orderCount;
  for (int i = 0; i < 7000; ++i) {
    const ChestBestPrizeData best = ChestRoomUtil::ConstructBestPrize(rng);
    ASSERT_EQ(best.prizeType, ChestPrizeType::Soft);
    ASSERT_EQ(best.starsAmount, 43);
    ++orderCount[best.order];
  }
  EXPECT_EQ(orderCount.size(), 5u);
  EXPECT_NEAR(orderCount[4], 2000, 250);
  EXPECT_NEAR(orderCount[3], 1000, 200);

  // A coins entry of the list is taken as it stands.
  Settings(R"({"chestRoomBestPrizes":"65b4,78b8,60b3,64b7,120s2"})");
  EXPECT_EQ(ChestRoomUtil::ConstructBestPrize(rng), ChestBestPrizeData::CreatePrizeStars(2, 120));
}

TEST_F(ChestRoomTest, AVisitHoldsTheDefaultCoinsLessOneAndTheBestPrizeAtItsOrder) {
  InstallSkins({{65, Rare}});
  std::multiset<int> defaults(ChestRoomUtil::DefaultPrizes.begin(), ChestRoomUtil::DefaultPrizes.end());
  std::set<int> positionsOfFive;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    Rng rng(seed);
    const ChestRoomPanelData visit = ChestRoomUtil::ConstructChestRoomData(rng);
    ASSERT_EQ(visit.GetBestPrizeOrder(), 4);
    std::multiset<int> coins;
    for (int i = 0; i < ChestRoomPanelData::ChestsCount; ++i) {
      const ChestPrizeData& prize = visit.GetChestRoomPrize(i);
      ASSERT_EQ(prize.IsBestPrize, i == 3) << i;
      if (i == 3) {
        EXPECT_EQ(prize.PrizeType, ChestPrizeType::BallStyle);
        EXPECT_EQ(prize.BallId, 65);
        continue;
      }
      ASSERT_EQ(prize.PrizeType, ChestPrizeType::Soft);
      coins.insert(prize.StarsAmount);
      if (prize.StarsAmount == 5) positionsOfFive.insert(i);
    }
    // Eight of the nine default amounts: the multiset with exactly one element taken out.
    std::multiset<int> left = defaults;
    for (int c : coins) {
      auto it = left.find(c);
      ASSERT_NE(it, left.end()) << "seed " << seed << ": more " << c << "s than the defaults hold";
      left.erase(it);
    }
    EXPECT_EQ(left.size(), 1u);
  }
  EXPECT_GT(positionsOfFive.size(), 4u) << "the coins are shuffled for every visit";
  EXPECT_THROW(ChestRoomUtil::ConstructChestRoomData().GetChestRoomPrize(9), std::out_of_range);
}

TEST_F(ChestRoomTest, AGrantCreditsThePrizeAndSpendsAKeyAndTheFourthChestTakesARefill) {
  FakeSkins& skins = InstallSkins({{65, Rare}});
  GameData& data = GameData::Inst();
  Room().SetKeysAmount(3);
  Rng rng(3);
  const ChestRoomPanelData visit = ChestRoomUtil::ConstructChestRoomData(rng);
  int coins = 0;
  for (int opened = 0; opened < 3; ++opened) {
    const ChestPrizeData& prize = visit.GetChestRoomPrize(opened);
    ASSERT_TRUE(ChestRoomUtil::GrantChest(prize, false));
    coins += prize.StarsAmount;
  }
  EXPECT_EQ(data.GetStarCoins(), coins);
  EXPECT_EQ(Room().GetKeysAmount(), 0);
  // Without a key, nothing is granted or spent.
  EXPECT_FALSE(ChestRoomUtil::GrantChest(visit.GetChestRoomPrize(3), true));
  EXPECT_TRUE(skins.granted.empty());
  EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 0);

  // The refill ad's three keys: the fourth chest opened holds skin 65.
  Room().SetKeysAmount(3);
  ASSERT_TRUE(ChestRoomUtil::GrantChest(visit.GetChestRoomPrize(3), true));
  EXPECT_EQ(skins.granted, std::vector<int>{65});
  EXPECT_TRUE(skins.IsOwned(65));
  EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 1);
  EXPECT_EQ(Room().GetKeysAmount(), 2);
  EXPECT_EQ(data.GetStarCoins(), coins);
}

// The game is killed (the process ends with no clean shutdown) inside a grant, after the prize was
// written and before the key is spent. The stored state read by the next run of the app holds
// neither: the key is still there to open the chest again.
TEST_F(ChestRoomTest, AGameKilledInsideAGrantHasGrantedNothingAndKeepsTheKey) {
  const std::string path = ::testing::TempDir() + "chest_grant_kill.db";
  struct KillAfter : CurrencyData::CurrencyAnalyzer {
    void OnCurrencyChange(int, int, const std::string&) override { _exit(7); }
  };
  struct Case {
    const char* name;
    ChestPrizeData prize;
  };
  const Case cases[] = {
      {"coins", ChestPrizeData::CreateDefaultPrize(4)},
      {"skin", ChestPrizeData::CreateBestPrize(ChestBestPrizeData::CreatePrizeBallStyle(4, 65))},
  };
  auto openFile = [&path] {
    SettingsStore::SetInstance(SettingsStore::Open(path));
    Data();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path.c_str());
    FakeSkins& skins = InstallSkins({{65, Rare}});
    openFile();
    Room().SetKeysAmount(2);
    GameData::Inst().ChangeStarCoins(10, SoftCurrencyChangeSources::LevelStars);
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());

    EXPECT_EXIT(
        {
          openFile();
          GameData::Inst().GetStarCoinsData().SetAnalyzerForTests(std::make_unique<KillAfter>());
          static_cast<FakeSkins&>(PrizeSkins()).afterGrant = [] { _exit(7); };
          ChestRoomUtil::GrantChest(c.prize, true);
          _exit(0);
        },
        ::testing::ExitedWithCode(7), "");

    openFile();
    EXPECT_EQ(Room().GetKeysAmount(), 2);
    EXPECT_EQ(GameData::Inst().GetStarCoins(), 10);
    EXPECT_FALSE(skins.IsOwned(65));
    EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 0);

    // Not killed: all of it is there for the next run.
    ASSERT_TRUE(ChestRoomUtil::GrantChest(c.prize, true));
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    openFile();
    EXPECT_EQ(Room().GetKeysAmount(), 1);
    EXPECT_EQ(GameData::Inst().GetStarCoins(), c.prize.PrizeType == ChestPrizeType::Soft ? 14 : 10);
    EXPECT_EQ(skins.IsOwned(65), c.prize.PrizeType == ChestPrizeType::BallStyle);
    EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 1);
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
  }
  std::remove(path.c_str());
}

TEST_F(ChestRoomTest, ADamagedNegativeKeyCountOrPrizePointerReadsAsZero) {
  SettingsStore::Instance().SetInt(ChestRoomData::KeyKeysAmount, -4);
  SettingsStore::Instance().SetInt(ChestRoomData::KeyBestPrizeIndex, -1);
  LogCapture log;
  Data();
  EXPECT_EQ(Room().GetKeysAmount(), 0);
  EXPECT_EQ(Room().GetBestPrizeIndex(), 0);
  EXPECT_TRUE(log.Contains("Stored CR_KeysAmount is -4", LogLevel::Error));
  EXPECT_FALSE(Room().ChangeKeysAmount(-1)) << "a key spent that is not held is refused";
}

}  // namespace
}  // namespace cf
