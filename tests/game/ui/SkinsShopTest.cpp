// The skins shop and the cup gauge on the shipped game scene: the grid's order and selection rules
// (the last selected skin stays), the random unlock's price and roulette, and the win panel's cup
// gauge filling part of the way or to an offer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/CoreFixture.h"
#include "game/core/CupsData.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/meta/BallsData.h"
#include "game/meta/GameUtils.h"
#include "game/ui/CupMetaUIPanel.h"
#include "game/ui/HudButtons.h"
#include "game/ui/Panels.h"
#include "game/ui/ShopScreen.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

class SkinsShopTest : public test::CoreFixture {
 protected:
  void StartGame(int coins = 0) {
    SettingsStore::Instance().SetInt("SoftCurrency", coins);
    Pluvio::Reset(PVStorage::Memory);
    Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
    Pluvio::CompleteInitialization();
    ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
    ASSERT_TRUE(rt.runtime.RunUntil(
        [&] { return GameManager::Instance() && GameManager::Instance()->GetSessionData(); }, 3.0));
    rt.Frames(2);
  }
  static UIManager* Ui() { return GameManager::Instance()->GetUiManager(); }
  static ShopScreen& Shop() { return *Ui()->GetShopScreen(); }
  void Seconds(double s) {
    rt.runtime.RunUntil([] { return false; }, s);
  }
  static std::vector<int> SelectedIds() {
    std::vector<int> ids;
    for (const SmallBallStyle* s : BallsData::Inst().GetSelectedBallStyles()) ids.push_back(s->id);
    return ids;
  }
  static Button& UnlockButton() { return *Shop().unlockRandomButton.Get(); }
};

TEST_F(SkinsShopTest, TilesShowTheStatesAndTheLastSelectedSkinCannotBeDeselected) {
  StartGame();
  ShopScreen& shop = Shop();
  shop.Show();
  Seconds(1.5);
  const std::vector<ShopProductPanel*> tiles = shop.TilesInOrder();
  ASSERT_EQ(tiles.size(), BallsData::Inst().GetBalls().size());
  // A fresh install: the four default skins first (owned and selected), the locked ones after.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tiles[static_cast<std::size_t>(i)]->Index, i);
    EXPECT_TRUE(tiles[static_cast<std::size_t>(i)]->selectFrame->GetObject()->ActiveSelf());
  }
  EXPECT_TRUE(tiles[4]->closeIconImage->GetObject()->ActiveSelf());
  EXPECT_TRUE(tiles.back()->GetObject()->ActiveSelf());  // revealed

  // Three deselected, the fourth refused; a locked skin's tile does nothing.
  for (int i = 0; i < 4; ++i) shop.ClickedProduct(tiles[static_cast<std::size_t>(i)]);
  EXPECT_EQ(SelectedIds(), std::vector<int>{3});
  EXPECT_TRUE(tiles[3]->selectFrame->GetObject()->ActiveSelf());
  shop.ClickedProduct(tiles[4]);
  EXPECT_EQ(BallsData::Inst().FindBall(tiles[4]->Index).GetState(), BallState::Locked);
  shop.ClickedProduct(tiles[0]);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{3, 0}));
  EXPECT_THROW(tiles[0]->RefreshState(static_cast<BallState>(7)), std::out_of_range);
}

TEST_F(SkinsShopTest, RandomUnlockPaysTheGrowingPriceOnceAndRefusesWhatTheBalanceCannotCover) {
  StartGame(30 + 44);
  ShopScreen& shop = Shop();
  shop.Show();
  Seconds(1.5);
  ASSERT_TRUE(UnlockButton().GetObject()->ActiveSelf());
  EXPECT_EQ(shop.unlockRandomPrice->text, "30");
  EXPECT_TRUE(UnlockButton().interactable);
  shop.UnlockRandom();
  shop.UnlockRandom();  // during the roulette: ignored
  EXPECT_EQ(GameData::Inst().GetStarCoins(), 44);
  EXPECT_TRUE(shop.IsRouletteRunning());
  Seconds(3.0);
  EXPECT_FALSE(shop.IsRouletteRunning());
  EXPECT_EQ(BallsData::Inst().GetBallsBoughtForCoinsAmount(), 1);
  EXPECT_EQ(SelectedIds().size(), 5u);  // the won skin is worn at once
  // 44 coins, the next costs 45: shown, not interactable, and a click from code spends nothing.
  EXPECT_EQ(shop.unlockRandomPrice->text, "45");
  EXPECT_TRUE(UnlockButton().GetObject()->ActiveSelf());
  EXPECT_FALSE(UnlockButton().interactable);
  shop.UnlockRandom();
  EXPECT_EQ(GameData::Inst().GetStarCoins(), 44);
  EXPECT_EQ(BallsData::Inst().GetBallsBoughtForCoinsAmount(), 1);
  EXPECT_TRUE(GameUtils::HasReasonToShowShopButtonOnHud());
}

TEST_F(SkinsShopTest, WithEveryCoinSkinOwnedTheRandomUnlockIsHiddenAndSpendsNothing) {
  StartGame(1000);
  for (BallData* b : BallsData::Inst().GetBalls()) BallsData::Inst().SetBallUnlocked(*b);
  ShopScreen& shop = Shop();
  shop.Show();
  Seconds(1.5);
  EXPECT_FALSE(UnlockButton().GetObject()->ActiveSelf());
  shop.UnlockRandom();
  EXPECT_EQ(GameData::Inst().GetStarCoins(), 1000);
}

// The gauge after a win: 2/7 to 3/7 stops at 42 % and lets Next come; 6/7 to 7/7 fills to 100 %
// and offers the cup instead of Next.
TEST_F(SkinsShopTest, CupGaugeFillsToTheNewRatioOrToAnOffer) {
  struct Case {
    int pointsBefore;
    std::string percent;
    bool offer;
  };
  for (const Case& c : {Case{2, "42%", false}, Case{6, "100%", true}}) {
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    SettingsStore::Instance().SetInt("CupsCupUnlockProgress", c.pointsBefore);
    StartGame();
    GameUtils::AddCupUnlockPointForWin();
    WinPanel& win = *Ui()->winPanel.Get();
    win.Show(0, 0.0f);
    Seconds(3.5);
    CupMetaUIPanel* gauge = win.cupMetaUIPanel->GetComponent<CupMetaUIPanel>();
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->GetObject()->ActiveInHierarchy()) << c.percent;
    EXPECT_EQ(gauge->currentPercentText->text, c.percent);
    EXPECT_EQ(win.btnGetCup->GetObject()->ActiveSelf(), c.offer) << c.percent;
    EXPECT_EQ(win.btnNext->GetObject()->ActiveSelf(), !c.offer) << c.percent;
  }
  EXPECT_EQ(CupMetaUIPanel::PercentText(1.0f / 7.0f), "14%");
  EXPECT_FLOAT_EQ(CupMetaUIPanel::FillAt(2.0f / 7.0f, 1.0f / 7.0f, CupMetaUIPanel::FillSteps), 0.42f);
}

}  // namespace
}  // namespace cf
