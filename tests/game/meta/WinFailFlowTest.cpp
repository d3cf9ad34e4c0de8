// Between two levels on the shipped game scene: a win records the stars and coins and its panel
// leads to the next level (once, however often Next is tapped); a fail offers a retry and, from the
// second fail on the level, a skip for a rewarded ad that skips only when the ad was watched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/LevelStarsData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/meta/GameFlowFixture.h"
#include "game/meta/GameVisualData.h"
#include "game/meta/StarManager.h"
#include "game/services/AnalyticsBackends.h"
#include "game/services/AnalyticsService.h"
#include "game/ui/HudButtons.h"
#include "game/ui/Panels.h"
#include "game/ui/StarWidgets.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

class WinFailFlowTest : public test::GameFlowFixture {
 protected:
  void SetUp() override {
    GameFlowFixture::SetUp();
    // The kit hears the level lifecycle too, so its events log tells the whole story.
    AnalyticsService::SetInstanceForTests({analytics, std::make_shared<PluvioAnalyticsService>()});
  }
  void StartGame(int level = 0) {
    SettingsStore::Instance().SetInt("LevelIndex", level);
    Pluvio::Reset(PVStorage::Memory);
    Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
    Pluvio::CompleteInitialization();
    ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
    WaitForLevel(ObjectId{});
  }
  static SessionData& Session() { return *Gm().GetSessionData(); }

  // The single border chunk of the level is won with `balls` of a reference of 100 in the cup.
  void WinWith(int balls) {
    StarManager* stars = Gm().StarManager();
    ASSERT_NE(stars, nullptr);
    Gm().OnLatchRemoval();
    stars->SetFinishBallsCount(100);
    stars->SetBalls(balls);
    Gm().OnBorderChunkWinConditionReached();
  }
  void Fail() {
    Gm().OnLatchRemoval();
    Gm().OnBorderFailConditionReached();
    Seconds(FailPanel::ShowDelay + 0.1);
  }
  // The kit's events log, by call name (and place, where it has one), from `first` on.
  static std::vector<std::string> KitCalls(const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Pluvio::TrackedEvents()) {
      std::string call = e.value("call", "");
      bool keep = false;
      for (const std::string& w : wanted) keep = keep || w == call;
      if (!keep) continue;
      if (e.contains("place") && e["place"].is_string()) call += " " + e["place"].get<std::string>();
      if (call.rfind("showRewarded", 0) == 0) call += " " + e.value("result", "");
      out.push_back(call);
    }
    return out;
  }
};

TEST_F(WinFailFlowTest, AWinPaysTheNewStarsShowsThemAndNextLeadsOnceToTheNextLevel) {
  StartGame(0);
  WinPanel* win = Ui().winPanel.Get();
  ASSERT_NE(win, nullptr);
  const int coinsShown = Gm().GetGameVisualData()->GetStarCoins();

  // 84 balls of 100: two stars; paid at once, shown when they fly.
  WinWith(84);
  EXPECT_EQ(GameData::Inst().GetCurrentLevelIndex(), 1) << "the saved level moves on before any panel";
  EXPECT_EQ(GameData::Inst().GetStarCoins(), 2);
  EXPECT_EQ(GameData::Inst().GetLevelStarsData().GetLevelStars(0), 2);
  Seconds(0.1);
  ASSERT_TRUE(Active(win));
  EXPECT_EQ(win->DeltaStars(), 2);
  EXPECT_EQ(win->starPanel->CurrentStarCount(), 2);
  EXPECT_TRUE(Active(win->btnNext));
  EXPECT_FALSE(Active(win->shopButton)) << "the shop offer starts at a later level";
  EXPECT_FALSE(Active(win->noAdsButton));
  EXPECT_TRUE(Ui().GetStarCounter()->IsLent());
  {
    // Lent, the counter stands in the panel's corner, clear of the card (where the heads-up
    // layout had put it, it covered the card's third star on some levels).
    const SceneObject* card = win->GetObject()->GetTransform().Find("Card")->GetObject();
    const UiRect counter = Ui().GetStarCounter()->GetComponent<RectTransform>()->ScreenBounds();
    const UiRect cardRect = card->GetComponent<RectTransform>()->ScreenBounds();
    const UiRect both = counter.Intersect(cardRect);
    EXPECT_FALSE(both.width > 0.0f && both.height > 0.0f)
        << "counter " << counter.x << "," << counter.y << " " << counter.width << "x" << counter.height;
  }
  EXPECT_EQ(Gm().GetGameVisualData()->GetStarCoins(), coinsShown) << "coins show as the stars land";

  // Next, tapped twice: one leave, one interstitial, one reload, the new stars counted once each.
  LogCapture log;
  const ObjectId first = Gm().Id();
  win->btnNext->Click();
  win->btnNext->Click();
  win->OnNextClick();
  EXPECT_TRUE(win->IsLeaving());
  Seconds(1.4);
  EXPECT_EQ(Gm().Id(), first) << "the stars fly for 1.5 s before the reload";
  EXPECT_EQ(Gm().GetGameVisualData()->GetStarCoins(), coinsShown + 2);
  WaitForLevel(first);
  int interstitials = 0;
  for (const LogLine& line : log.Lines())
    if (line.text.find("interstitial at \"ad_interstitial_win_next\"") != std::string::npos) ++interstitials;
  EXPECT_EQ(interstitials, 1);
  EXPECT_EQ(Session().GetLevelIndex(), 1);
  EXPECT_EQ(Gm().GetGameVisualData()->GetStarCoins(), 2);

  // A replay of level 1 that earns nothing new still shows and flies its stars; no coin moves.
  GameData::Inst().SetCurrentLevelIndex(0);
  GameData::Inst().GetLevelStarsData().SetLevelStars(0, 3);
  const ObjectId second = Gm().Id();
  Gm().Restart(false);
  WaitForLevel(second);
  WinWith(200);
  Seconds(0.1);
  EXPECT_EQ(Ui().winPanel->DeltaStars(), 0);
  EXPECT_EQ(Ui().winPanel->starPanel->CurrentStarCount(), 3);
  Ui().winPanel->btnNext->Click();
  Seconds(1.4);
  EXPECT_EQ(Gm().GetGameVisualData()->GetStarCoins(), 2);
  EXPECT_EQ(GameData::Inst().GetStarCoins(), 2);
}

TEST_F(WinFailFlowTest, AWinExactlyAtTheGoalEarnsOneStar) {
  StartGame(1);
  WinWith(80);  // 80 of 100 passes no share: 0.8 × 100 is not exceeded
  EXPECT_EQ(Gm().StarManager()->CurrentLevelStarCount(), 1);
  EXPECT_EQ(GameData::Inst().GetLevelStarsData().GetLevelStars(1), 1);
  EXPECT_EQ(GameData::Inst().GetStarCoins(), 1);
}

TEST_F(WinFailFlowTest, OffersByLevelIndexAndAPremiumPlayerIsNotOfferedNoAds) {
  // Default thresholds: no-ads from level index 5, the shop from 10.
  struct Case {
    int level;
    bool premium;
    int coins;
    bool shop, noAds, shopFocused;
  };
  const Case cases[] = {
      {4, false, 0, false, false, false}, {5, false, 0, false, true, false},
      {5, true, 0, false, false, false},  {10, false, 0, true, true, false},
      {10, false, 500, true, true, true}, {10, true, 500, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level index " << c.level << (c.premium ? ", premium" : "") << ", "
                                    << c.coins << " coins");
    StartGame(c.level);
    if (c.premium) Pluvio::enablePremium();
    if (c.coins) GameData::Inst().ChangeStarCoins(c.coins, "");
    WinPanel& win = *Ui().winPanel;
    win.Show(0, 0.0f);
    Seconds(0.1);
    EXPECT_TRUE(Active(win.btnNext));
    EXPECT_EQ(Active(win.shopButton), c.shop);
    EXPECT_EQ(Active(win.noAdsButton), c.noAds);
    EXPECT_EQ(win.IsShopFocused(), c.shopFocused);
    rt.runtime.NewScene("Empty");
    GameData::DestroyInstance();
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
  }
}

TEST_F(WinFailFlowTest, FailRetryFailAgainAndSkipForAWatchedAdOnly) {
  StartGame(2);
  FailPanel* fail = Ui().failPanel.Get();
  Fail();
  ASSERT_TRUE(Active(fail));
  EXPECT_FALSE(Active(fail->skipLevelButton)) << "no skip offer on the first fail";
  ObjectId run = Gm().Id();
  fail->btnRestart->Click();
  fail->btnRestart->Click();  // one restart per panel
  WaitForLevel(run);
  EXPECT_EQ(Session().GetLevelIndex(), 2);

  Fail();
  fail = Ui().failPanel.Get();
  RewardedButtonHandler* skip = fail->skipLevelButton.Get();
  ASSERT_TRUE(Active(skip)) << "the second fail on the level offers the skip";
  run = Gm().Id();

  // No ad loaded: the button greys out (within half a second) and a click gives nothing.
  Pluvio::SetRewardedResult(PVRewardedResult::NoAd);
  Seconds(0.6);
  EXPECT_FALSE(skip->IsAbleToClick());
  EXPECT_FALSE(skip->GetButton()->interactable);
  skip->OnClick();
  // Closed early: nothing either; the offer stays.
  Pluvio::SetRewardedResult(PVRewardedResult::ClosedEarly);
  Seconds(0.6);
  EXPECT_TRUE(skip->IsAbleToClick());
  skip->GetButton()->Click();
  Seconds(0.3);
  EXPECT_EQ(Gm().Id(), run);
  EXPECT_EQ(GameData::Inst().GetCurrentLevelIndex(), 2);
  EXPECT_TRUE(Active(skip));
  // Watched: the level is skipped.
  Pluvio::SetRewardedResult(PVRewardedResult::Earned);
  skip->GetButton()->Click();
  WaitForLevel(run);
  EXPECT_EQ(Session().GetLevelIndex(), 3);
  // The next level's fail panel counts afresh.
  EXPECT_EQ(Ui().failPanel->FailCount(), 0);

  EXPECT_EQ(KitCalls({"showRewarded"}),
            (std::vector<std::string>{"showRewarded ad_rewarded_skip_level_fail closed",
                                      "showRewarded ad_rewarded_skip_level_fail earned"}));
}

TEST_F(WinFailFlowTest, TheEventsLogTellsTheWinItsCoinsAndTheRewardedSkipInOrder) {
  StartGame(0);
  WinWith(90);
  Seconds(0.1);
  ObjectId run = Gm().Id();
  Ui().winPanel->btnNext->Click();
  WaitForLevel(run);
  // Level 2: failed twice, then skipped for a watched ad.
  Fail();
  run = Gm().Id();
  Ui().failPanel->btnRestart->Click();
  WaitForLevel(run);
  Fail();
  run = Gm().Id();
  Pluvio::SetRewardedResult(PVRewardedResult::Earned);
  Ui().failPanel->skipLevelButton->GetButton()->Click();
  WaitForLevel(run);

  const std::vector<std::string> calls = KitCalls(
      {"trackLevelCompleted", "trackSoftIncome", "trackSoftOutcome", "trackRewardedOffer", "showRewarded"});
  // The stars are paid as the level is recorded won, just before the completion is reported; the
  // skip offer is reported when it shows, then the watched ad.
  EXPECT_EQ(calls, (std::vector<std::string>{"trackSoftIncome ", "trackLevelCompleted",
                                             "trackRewardedOffer ad_rewarded_skip_level_fail",
                                             "showRewarded ad_rewarded_skip_level_fail earned"}));
}

}  // namespace
}  // namespace cf
