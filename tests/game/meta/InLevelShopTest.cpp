// The in-level shop's rules: after which wins it is due, which skin it offers, and its record.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/GameData.h"
#include "game/meta/FakeSkins.h"
#include "game/meta/GameUtils.h"
#include "game/meta/InLevelShop.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

using test::FakeSkins;
using test::InstallSkins;
constexpr PrizeSkinTier Rare = PrizeSkinTier::Rare;
constexpr PrizeSkinTier Common = PrizeSkinTier::Common;

// Each test starts with an empty in-memory store and a GameData built on it, so no shop record
// carries over from one test to the next.
class InLevelShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is installed before GameData is created, because GameData reads stored values as
    // it is built.
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
  }
  void TearDown() override {
    // This drops the installed catalogue, so a reference from InstallSkins is valid only until
    // here. The store goes last and is still in place while GameData is destroyed.
    SetPrizeSkins(nullptr);
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
    SettingsStore::SetInstance(nullptr);
  }
  // Reads the raw text instead of the parsed list, so a test sees the exact separators, order and
  // duplicates written.
  static std::string Stored() {
    return SettingsStore::Instance().GetString(GameUtils::KeyLevelShopShownRareBalls);
  }
  // The default of -1 tells "never recorded" from level index 0, which is a valid record.
  static int LastShown() {
    return SettingsStore::Instance().GetInt(GameUtils::KeyLastInLevelShopShownLevel, -1);
  }
};

TEST_F(InLevelShopTest, DueAfterTheFirstGapsThenEverySevenLevelsCountedFromTheFirstQuestion) {
  InstallSkins({{32, Rare}, {33, Rare}, {35, Rare}, {40, Rare}, {41, Rare}, {42, Rare}});
  std::vector<int> due;
  // Index 0 asks first and so only starts the count. No skin becomes owned in this loop, so there
  // is one to offer at each due level.
  for (int index = 0; index <= 32; ++index) {
    InLevelShopPanelData offer;
    if (GameUtils::TryOfferInLevelShop(index, offer)) due.push_back(index);
  }
  // After 11 the gap is seven: 11 + 7 = 18, then 25 and 32.
  EXPECT_EQ(due, (std::vector<int>{3, 7, 11, 18, 25, 32}));
  EXPECT_EQ(LastShown(), 32);

  // The first question ever only starts the count, even at a level the list names.
  SettingsStore::Instance().DeleteAll();
  EXPECT_FALSE(GameUtils::IsTimeForInLevelShop(3));
  EXPECT_EQ(LastShown(), 3);
  EXPECT_EQ(Stored(), "");
  EXPECT_FALSE(GameUtils::IsTimeForInLevelShop(6));
  EXPECT_TRUE(GameUtils::IsTimeForInLevelShop(7));
}

TEST_F(InLevelShopTest, OffersFollowTheSequenceThenTheUnofferedThenAnyRareSkin) {
  FakeSkins& skins = InstallSkins({{30, Rare}, {32, Rare}, {33, Rare}, {35, Rare}, {36, Rare}, {1, Common}});
  skins.Own(30);
  Rng rng(11);
  std::vector<int> offers;
  for (int i = 0; i < 5; ++i) {
    InLevelShopPanelData offer;
    ASSERT_TRUE(GameUtils::TryConstructInLevelShopData(offer, rng));
    EXPECT_EQ(offer.CoinsBall, -1);
    offers.push_back(offer.RewardedBall);
    // Constructing an offer and recording it are separate steps. The next round reads this record
    // to pass over skins already shown.
    GameUtils::StoreInLevelShopShown(i, offer.RewardedBall);
  }
  // 32, 33, 35 in order, then the one rare left, then (all offered) any locked rare skin again.
  EXPECT_EQ(std::vector<int>(offers.begin(), offers.begin() + 4), (std::vector<int>{32, 33, 35, 36}));
  // The fifth pick is random among four skins, so only the owned 30 and the common 1 can be ruled
  // out.
  EXPECT_NE(offers[4], 30);
  EXPECT_NE(offers[4], 1);
  // The fifth offer repeated one of these ids and added no second entry.
  EXPECT_EQ(Stored(), "32,33,35,36") << "each skin once, in order";
  std::set<int> later;
  for (int i = 0; i < 100; ++i)
    later.insert(GameUtils::EvalNextBallIdToOpen({32, 33, 35, 36}, "32,33,35", {32, 33, 35, 36}, rng));
  EXPECT_EQ(later, (std::set<int>{32, 33, 35, 36}));

  // Every rare skin owned: a locked common one. None locked: no offer, and the level is not
  // recorded, so the next win asks again.
  for (int id : {32, 33, 35, 36}) skins.Own(id);
  InLevelShopPanelData offer;
  ASSERT_TRUE(GameUtils::TryConstructInLevelShopData(offer, rng));
  EXPECT_EQ(offer.RewardedBall, 1);
  skins.Own(1);
  EXPECT_FALSE(GameUtils::TryConstructInLevelShopData(offer, rng));
  // An id of -1 records the level without a skin. Index 30 is then 20 levels on, well past the gap
  // of seven, so the refusal below comes from having no skin to offer.
  GameUtils::StoreInLevelShopShown(10, -1);
  EXPECT_FALSE(GameUtils::TryOfferInLevelShop(30, offer));
  EXPECT_EQ(LastShown(), 10);
}

TEST_F(InLevelShopTest, ADamagedOfferRecordReadsAsNoneAndIsWrittenAgain) {
  SettingsStore::Instance().SetString(GameUtils::KeyLevelShopShownRareBalls, "32,x3");
  LogCapture log;
  // One bad entry voids the whole record, including the readable 32, so the next store writes "33"
  // and not "32,33".
  EXPECT_EQ(GameUtils::GetLevelShopShownRareBalls(), std::vector<int>{});
  EXPECT_TRUE(log.Contains("LevelShopShownRareBalls: entry 2 \"x3\" is not an integer", LogLevel::Error));
  GameUtils::StoreInLevelShopShown(4, 33);
  EXPECT_EQ(Stored(), "33");
  // With no candidates the result is -1, even though the sequence names 32.
  EXPECT_EQ(GameUtils::EvalNextBallIdToOpen({}, "32", {}, Random::Global()), -1);
}

}  // namespace
}  // namespace cf
