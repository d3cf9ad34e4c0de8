// The ball skins records: what a fresh install owns and selects, the selection rules, what is
// stored per skin id, the shop's price rule and random unlock, and the shipped catalogue.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/GameData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SettingLists.h"
#include "game/meta/BallsData.h"
#include "game/meta/GameUtils.h"
#include "support/KitInMemory.h"

namespace cf {
namespace {

// Two free skins, three coin skins (one rare) with gaps in the ids, and a rare one at id 78.
constexpr const char* kCatalog = R"({"styles": [
  {"kind": "Colored", "id": 0, "unlockType": "UnlockedByDefault", "colorMaterial": "Materials/Balls/Yellow"},
  {"kind": "Colored", "id": 1, "unlockType": "UnlockedByDefault", "colorMaterial": "Materials/Balls/Red"},
  {"kind": "Colored", "id": 5, "unlockType": "Coins", "colorMaterial": "Materials/Balls/Pink"},
  {"kind": "Colored", "id": 32, "unlockType": "Coins", "tier": "Rare", "colorMaterial": "Materials/Balls/Gold"},
  {"kind": "Colored", "id": 78, "unlockType": "Coins", "tier": "Rare", "colorMaterial": "Materials/Balls/Ink"}
]})";

class SkinsDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::StartKitInMemory("{}", "skins");
    std::string error;
    ASSERT_TRUE(BallStyleCatalog::Parse(kCatalog, "skins.json", _owned, &error)) << error;
    for (const auto& s : _owned) _styles.push_back(s.get());
    Rebuild();
  }
  void TearDown() override {
    test::StopKitInMemory();
    SettingsStore::SetInstance(nullptr);
  }
  // A new run of the app over the same store.
  BallsData& Rebuild() {
    GameData& data = GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
    data.PartSlot("BallsData") = std::make_unique<BallsData>(_styles);
    return BallsData::Inst();
  }
  static std::vector<int> SelectedIds() {
    std::vector<int> ids;
    for (const SmallBallStyle* s : BallsData::Inst().GetSelectedBallStyles()) ids.push_back(s->id);
    return ids;
  }
  static std::vector<int> States() {
    std::vector<int> out;
    for (const BallData* b : BallsData::Inst().GetBalls()) out.push_back(static_cast<int>(b->GetState()));
    return out;
  }

  std::vector<std::unique_ptr<SmallBallStyle>> _owned;
  std::vector<const SmallBallStyle*> _styles;
};

TEST_F(SkinsDataTest, FreshInstallOwnsAndSelectsTheFreeSkinsOnlyAndStoresPerId) {
  BallsData& balls = BallsData::Inst();
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 0, 0, 0}));
  EXPECT_EQ(SelectedIds(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(balls.IsOnlyDefaultBallsUnlocked());
  EXPECT_FALSE(GameUtils::HasReasonToShowShopButtonOnHud());
  EXPECT_EQ(balls.GetBallsBoughtForCoinsAmount(), 0);

  // One key per existing id: nothing is written for the ids between them.
  SettingsStore& store = SettingsStore::Instance();
  EXPECT_EQ(store.GetInt("UnlockedBalls1", -1), 1);
  EXPECT_EQ(store.GetInt("SelectedBalls1", -1), 1);
  for (const char* key : {"UnlockedBalls2", "UnlockedBalls77", "SelectedBalls31"})
    EXPECT_FALSE(store.HasKey(key)) << key;

  EXPECT_EQ(balls.TryFindBall(2), nullptr);
  EXPECT_THROW(balls.FindBall(2), std::out_of_range);
  EXPECT_EQ(balls.FindBall(78).Tier, SmallBallStyle::Tier::Rare);
}

TEST_F(SkinsDataTest, GrantingUnlocksAndSelectsWithOneEventEachAndSurvivesARestart) {
  BallsData& balls = BallsData::Inst();
  BallData& rare = balls.FindBall(78);
  std::vector<int> stateEvents;
  int selectedEvents = 0;
  Subscription s1 =
      rare.OnStateChanged.Subscribe([&](BallState s) { stateEvents.push_back(static_cast<int>(s)); });
  Subscription s2 = balls.OnSelectedUpdated.Subscribe([&] { ++selectedEvents; });

  try {
    balls.SetBallSelected(rare, true);
    ADD_FAILURE() << "a locked skin was selected";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Ball is locked. Can't select/unselect it.");
  }
  balls.GrantBall(rare);
  balls.GrantBall(rare);  // a second grant of an owned, selected skin changes nothing
  EXPECT_EQ(stateEvents, (std::vector<int>{1, 2}));
  EXPECT_EQ(selectedEvents, 1);
  EXPECT_FALSE(balls.IsOnlyDefaultBallsUnlocked());

  balls.SetBallUnlocked(5);  // owned, not selected
  balls.SetBallSelected(0, false);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 78}));

  Rebuild();
  EXPECT_EQ(States(), (std::vector<int>{1, 2, 1, 0, 2}));
  EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 78}));  // catalogue order after a restart
}

TEST_F(SkinsDataTest, DamagedSelectionIsRepairedAtStart) {
  SettingsStore& store = SettingsStore::Instance();
  // A selected mark on a skin that is not owned, and no owned skin selected.
  store.SetInt("SelectedBalls32", 1);
  store.SetInt("SelectedBalls0", 0);
  store.SetInt("SelectedBalls1", 0);
  store.SetInt("UnlockedBalls5", 1);
  Rebuild();
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 1, 0, 0}));
  EXPECT_EQ(SelectedIds(), (std::vector<int>{0, 1}));
  EXPECT_EQ(store.GetInt("SelectedBalls32", -1), 0);
}

TEST_F(SkinsDataTest, RandomUnlockPricesGrowAndStopWhenNoCoinSkinIsLeft) {
  BallsData& balls = BallsData::Inst();
  std::vector<int> prices;
  std::set<int> won;
  while (GameUtils::HasBallToUnlockInShop()) {
    prices.push_back(GameUtils::EvalNextRandomBallPrice());
    BallData& ball = GameUtils::EvalRandomBallToUnlockInShop();
    EXPECT_EQ(ball.GetState(), BallState::Locked);
    balls.GrantBall(ball);
    balls.IncBallsBoughtForCoinsAmount();
    won.insert(ball.Id);
  }
  EXPECT_EQ(prices, (std::vector<int>{30, 45, 60}));
  EXPECT_EQ(won, (std::set<int>{5, 32, 78}));
  EXPECT_THROW(GameUtils::EvalRandomBallToUnlockInShop(), std::logic_error);
  EXPECT_EQ(GameUtils::EvalNextRandomBallPrice(), 75);
  EXPECT_EQ(SettingsStore::Instance().GetInt("BallsBoughtForCoins", -1), 3);
}

// The shipped catalogue carries enough distinct skins (no two share a look), each with an icon, and
// every skin id the remote settings name exists with the tier its reader expects (chest best
// prizes and in-level offers are rare skins).
TEST(SkinsCatalog, ShippedSkinsAreManyDistinctAndNamedByTheSettings) {
  std::string error;
  const auto* styles = BallStyleCatalog::Load(BallsData::StylesCatalogPath, &error);
  ASSERT_NE(styles, nullptr) << error;
  EXPECT_GE(styles->size(), 40u);
  std::set<int> ids, rare;
  std::set<std::string> looks;
  int free = 0;
  for (const auto& s : *styles) {
    ids.insert(s->id);
    EXPECT_NE(s->sprite, nullptr) << "skin " << s->id << " has no shop icon";
    std::string look;
    if (const auto* c = dynamic_cast<const SmallBallStyleColored*>(s.get()))
      look = c->colorMaterial->Path() + "|" +
             (c->colorMaterialAlternative ? c->colorMaterialAlternative->Path() : "");
    else if (const auto* t = dynamic_cast<const SmallBallStyleTextured*>(s.get()))
      look = t->textureMaterial->Path();
    else if (const auto* m = dynamic_cast<const SmallBallStyleModel*>(s.get()))
      look = m->model.Path();
    EXPECT_TRUE(looks.insert(look).second) << "skin " << s->id << " looks like another: " << look;
    if (s->tier == SmallBallStyle::Tier::Rare) rare.insert(s->id);
    if (s->unlockType == SmallBallStyle::UnlockType::UnlockedByDefault) ++free;
  }
  EXPECT_GE(free, 1);
  const PluvioGameConfig defaults;
  for (const std::string& list :
       {defaults.inLevelShopCoinsBallSequence, defaults.inLevelShopRewardedBallSequence}) {
    std::vector<int> named;
    ASSERT_TRUE(ParseIntList(list, named, error)) << error;
    for (int id : named) EXPECT_TRUE(ids.count(id)) << "skin " << id << " of \"" << list << "\"";
  }
  std::vector<int> offered;
  ASSERT_TRUE(ParseIntList(defaults.inLevelShopRewardedBallSequence, offered, error));
  for (int id : offered) EXPECT_TRUE(rare.count(id)) << id;
  for (int id : {65, 78, 60, 64}) EXPECT_TRUE(rare.count(id)) << "chest best prize " << id;
}

}  // namespace
}  // namespace cf
