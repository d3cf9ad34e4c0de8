// The chest room and the in-level shop on the shipped game scene: a level due a key shows it at its
// cup and a ball collects it into the heads-up counter; a win with three keys opens the room, whose
// taps spend the keys, a rewarded ad refills them and leaving shows the win panel; the in-level
// shop after a due win grants its skin once and leads on to the win panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/Body2D.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "game/balls/BallsManager.h"
#include "game/core/ChestRoomData.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/meta/ChestRoom.h"
#include "game/meta/FakeSkins.h"
#include "game/meta/GameFlowFixture.h"
#include "game/meta/LevelChestKey.h"
#include "game/meta/WinNavigationController.h"
#include "game/ui/ChestRoomScreens.h"
#include "game/ui/HudButtons.h"
#include "game/ui/InLevelShopPanel.h"
#include "game/ui/KeysLayout.h"
#include "game/ui/Panels.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

class ChestRoomFlowTest : public test::GameFlowFixture {
 protected:
  void TearDown() override {
    SetPrizeSkins(nullptr);
    GameFlowFixture::TearDown();
  }
  // The shipped settings with `overrides` over its game settings.
  static void StartGame(int level, const nlohmann::json& overrides) {
    SettingsStore::Instance().SetInt("LevelIndex", level);
    Pluvio::Reset(PVStorage::Memory);
    std::ifstream in(std::string(std::getenv("CUPFALL_DATA")) + "/Kit/config.json");
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json config = nlohmann::json::parse(text.str());
    for (const auto& [key, value] : overrides.items()) config["game_settings"][key] = value;
    ASSERT_TRUE(Pluvio::LoadConfigText(config.dump()));
    Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
    Pluvio::CompleteInitialization();
  }
  void Load() {
    ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
    WaitForLevel(ObjectId{});
  }
  static ChestRoomData& Room() { return GameData::Inst().GetChestRoomData(); }
  static std::vector<LevelChestKey*> KeysShown() {
    std::vector<LevelChestKey*> keys, shown;
    Gm().GetSessionData()->GetCurrentLevel()->GetObject()->GetComponentsInChildren<LevelChestKey>(keys, true);
    for (LevelChestKey* k : keys)
      if (Active(k)) shown.push_back(k);
    return shown;
  }
  void WinLevel() {
    Gm().OnLatchRemoval();
    Gm().OnBorderChunkWinConditionReached();
  }
};

TEST_F(ChestRoomFlowTest, ADueLevelShowsItsKeyAtTheCupAndABallCollectsItIntoTheCounter) {
  for (int level : {0, 1}) {
    StartGame(level, {{"chestRoomEnabled", 1}});
    Load();
    EXPECT_TRUE(KeysShown().empty()) << "level number " << level + 1;
    rt.runtime.NewScene("Empty");
    GameData::DestroyInstance();
  }
  StartGame(2, {{"chestRoomEnabled", 1}});
  Load();
  std::vector<LevelChestKey*> shown = KeysShown();
  ASSERT_EQ(shown.size(), 1u);
  KeysLayoutController* counter = Ui().keysCounter.Get();
  ASSERT_NE(counter, nullptr);
  EXPECT_FALSE(counter->GetKeyTarget(1)->IsFilled());

  // A ball dropped onto the key.
  Ref<LevelChestKey> key(shown[0]);
  const std::vector<SmallBall*>& balls = Gm().ballsManager->GetActiveBalls();
  ASSERT_FALSE(balls.empty());
  SmallBall* ball = balls.front();
  Body2D* body = ball->GetObject()->GetComponent<Body2D>();
  ASSERT_NE(body, nullptr);
  body->SetPosition(Vec2(shown[0]->GetTransform().Position()));
  Seconds(0.1);
  EXPECT_TRUE(shown[0]->IsCollected());
  EXPECT_EQ(Room().GetKeysAmount(), 1);
  EXPECT_EQ(Room().GetLastKeyCollectLevelIndex(), 2);
  // It flies for about a second and lands in the first slot.
  Seconds(1.6);
  EXPECT_EQ(key.Get(), nullptr) << "the key is gone once it landed";
  EXPECT_TRUE(counter->GetKeyTarget(1)->IsFilled());
  EXPECT_FALSE(counter->GetKeyTarget(2)->IsFilled());

  // The replay of the level shows no key.
  ObjectId run = Gm().Id();
  Gm().Restart(false);
  WaitForLevel(run);
  EXPECT_TRUE(KeysShown().empty());
}

TEST_F(ChestRoomFlowTest, AWinWithThreeKeysOpensTheRoomWhoseKeysRefillOnceForAnAdAndLeavingShowsTheWinPanel) {
  test::InstallSkins({{65, PrizeSkinTier::Rare}});
  StartGame(2, {{"chestRoomEnabled", 1}});
  SettingsStore::Instance().SetInt(ChestRoomData::KeyKeysAmount, 3);
  Load();
  ChestRoomPanel* room = Ui().chestRoomPanel.Get();
  ASSERT_NE(room, nullptr);
  WinLevel();
  Seconds(1.5);
  ASSERT_TRUE(room->IsShownNow());
  EXPECT_FALSE(Active(Ui().winPanel.Get()));
  const int coinsBefore = GameData::Inst().GetStarCoins();

  // Three taps: three keys spent, the first three prizes in order, stored at once.
  int coins = 0;
  for (int i = 0; i < 3; ++i) {
    Chest* chest = room->chests[static_cast<std::size_t>(i * 2)].Get();
    chest->OpenClick();
    chest->OpenClick();  // an opened chest does nothing
    coins += room->PanelData()->GetChestRoomPrize(i).StarsAmount;
  }
  EXPECT_EQ(Room().GetKeysAmount(), 0);
  EXPECT_EQ(GameData::Inst().GetStarCoins(), coinsBefore + coins);
  // No key: a tap asks for one and spends nothing.
  Chest* fourth = room->chests[1].Get();
  fourth->OpenClick();
  EXPECT_FALSE(fourth->IsOpened());
  EXPECT_TRUE(Active(room->keysNeededToast.Get()));
  Seconds(1.5);
  ASSERT_TRUE(Active(room->getKeysButton.Get())) << "the refill is offered";

  // Watched: three keys again; the fourth chest opened holds skin 65, which waits to be claimed.
  Pluvio::SetRewardedResult(PVRewardedResult::Earned);
  room->getKeysButton->OnClick();
  Seconds(1.0);
  EXPECT_EQ(room->RewardedWatched(), 1);
  EXPECT_EQ(Room().GetKeysAmount(), 3);
  fourth->OpenClick();
  EXPECT_TRUE(fourth->IsOpened());
  EXPECT_EQ(static_cast<test::FakeSkins&>(PrizeSkins()).granted, std::vector<int>{65});
  EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 1);
  EXPECT_TRUE(room->WaitingClaimBestPrize());
  Seconds(1.6);
  ChestRoomReward* reward = room->chestRoomRewardPanel.Get();
  ASSERT_TRUE(Active(reward));
  reward->claimButton->Click();
  EXPECT_FALSE(room->WaitingClaimBestPrize());

  // Leaving: the pointer moved once for the visit; the win panel follows the fade.
  room->TryProcessPanelClose(false);
  EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 1);
  Seconds(1.0);
  EXPECT_FALSE(Active(room));
  EXPECT_TRUE(Active(Ui().winPanel.Get()));
}

TEST_F(ChestRoomFlowTest, AVisitLeftBeforeTheBestPrizeStillUsesUpItsEntry) {
  test::InstallSkins({{65, PrizeSkinTier::Rare}});
  StartGame(2, {{"chestRoomEnabled", 1}});
  SettingsStore::Instance().SetInt(ChestRoomData::KeyKeysAmount, 5);
  Load();
  WinLevel();
  EXPECT_EQ(Room().GetKeysAmount(), 3) << "a win keeps exactly three";
  Seconds(1.5);
  ChestRoomPanel* room = Ui().chestRoomPanel.Get();
  ASSERT_TRUE(room->IsShownNow());
  for (int i = 0; i < 3; ++i) room->chests[static_cast<std::size_t>(i)]->OpenClick();
  Seconds(1.5);
  room->noThanksButton->Click();
  EXPECT_EQ(ChestRoomUtil::GetBestPrizeIndex(), 1);
  Seconds(1.0);
  EXPECT_TRUE(Active(Ui().winPanel.Get()));
}

TEST_F(ChestRoomFlowTest, TheInLevelShopGrantsItsSkinOnceAndItsShopComesBackToThePanel) {
  test::FakeSkins& skins = test::InstallSkins({{32, PrizeSkinTier::Rare}, {33, PrizeSkinTier::Rare}});
  StartGame(2, {{"inLevelShopFirstLevelsIndexes", "2"}});
  SettingsStore::Instance().SetInt("LastInLevelShopShownLevel", 0);
  Load();
  WinLevel();
  Seconds(0.5);
  InLevelShopPanel* shop = Ui().inLevelShopPanel.Get();
  ASSERT_TRUE(Active(shop));
  EXPECT_FALSE(Active(Ui().winPanel.Get()));
  EXPECT_EQ(SettingsStore::Instance().GetString("LevelShopShownRareBalls"), "32");

  RewardedBuyShopButton* take = shop->rewardedArea->buyShopButton.Get();
  RewardedButtonHandler* ad = take->buttonHandler.Get();
  Pluvio::SetRewardedResult(PVRewardedResult::Earned);
  ad->GetButton()->Click();
  ad->GetButton()->Click();
  Seconds(0.3);
  EXPECT_EQ(skins.granted, std::vector<int>{32}) << "granted once";
  EXPECT_TRUE(shop->IsNextButtonActivated());
  EXPECT_TRUE(Active(shop->shopButton.Get()));

  // The skins shop opened from the panel hides its content; closing it brings it back.
  shop->shopButton->Click();
  EXPECT_FALSE(Active(shop->overlayContent.Get()));
  Ui().GetShopScreen()->closeButton->Click();
  Seconds(1.0);
  EXPECT_TRUE(Active(shop->overlayContent.Get()));
  EXPECT_FALSE(Active(Ui().winPanel.Get()));

  shop->nextButton->Click();
  Seconds(0.3);
  EXPECT_FALSE(Active(shop));
  EXPECT_TRUE(Active(Ui().winPanel.Get()));
}

}  // namespace
}  // namespace cf
