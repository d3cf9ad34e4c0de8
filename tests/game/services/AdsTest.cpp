/*
 * Runs ad requests, the interstitial countdown, the promotion box and its resizer against a kit
 * configured for the test, and judges them by callback counts and by the kit's events log. Kit
 * time moves only when a test asks: KitFrames steps the kit, Tick steps the countdown popup, and
 * the promotion tests step a scene runtime with rt.Frames. Many checks therefore sit on purpose
 * before the next step, to tell an answer given during the call from one that arrives later.
 * Settings such as delays and switches go into the config before StartKit.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdsPlacements.h"
#include "game/services/AdsService.h"
#include "game/services/PluvioPromoWrapper.h"
#include "game/services/PromoBox.h"
#include "game/services/PromoBoxResizer.h"
#include "game/services/ServicesFixture.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

using test::ServicesTest;

// The game never waits for an ad: whatever the kit does with the request, the continuation (the
// restart) has run once when ShowInterstitial returns, and never again.
TEST_F(ServicesTest, InterstitialContinuationRunsAtOnceWhateverTheKitDoes) {
  struct Case {
    const char* name;
    int levelStarted;
    bool premium;
    bool initialized;
    const char* result;  // what the kit's events log says
  };
  // Each row after the first changes one condition, so the logged reason can have only one cause.
  // The last row starts level 2, not 1, to keep the first-levels rule out of it.
  const Case cases[] = {
      {"shown", 2, false, true, "shown"},
      {"first level", 1, false, true, "first levels: none before level 2"},
      {"premium", 2, true, true, "premium"},
      {"kit not up", 2, false, false, "not initialized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = test::ServicesKitConfig();
    // A start-up of 100 seconds keeps the kit uninitialized when the request is made.
    if (!c.initialized) config["initialization"]["seconds"] = 100;
    StartKit(config);
    Pluvio::trackLevelStarted(c.levelStarted);
    if (c.premium) Pluvio::enablePremium();
    int restarts = 0;
    AdsService::ShowInterstitial(AdsPlacements::InterRestart, [&] { ++restarts; });
    // No frame has run yet, so a count of 1 proves the callback ran inside ShowInterstitial. The
    // 120 frames after it would expose a second, late call.
    EXPECT_EQ(restarts, 1);
    KitFrames(120);
    EXPECT_EQ(restarts, 1);
    // Refused requests are logged as well, so each row expects exactly one event, ending in the
    // outcome or the reason for refusal.
    EXPECT_EQ(Events("showInterstitial"),
              std::vector<std::string>{std::string("showInterstitial ad_interstitial_restart ") + c.result});
  }
}

// The mediation's cooldown: a retry right after an interstitial gets none, one after the cooldown
// gets one; a rewarded video counts as a full-screen ad too.
TEST_F(ServicesTest, InterstitialsWaitForTheCooldownAfterAnyFullScreenAd) {
  // Level 3 is past the first-levels rule, which leaves the cooldown as the reason for a refusal.
  Pluvio::trackLevelStarted(3);
  EXPECT_TRUE(Pluvio::showInterstitial(AdsPlacements::InterFailRetry));
  KitFrames(1);
  EXPECT_FALSE(Pluvio::showInterstitial(AdsPlacements::InterFailRetry));
  KitFrames(60 * 31);
  EXPECT_TRUE(Pluvio::showInterstitial(AdsPlacements::InterWinNext));
  KitFrames(60 * 31);
  AdsService::ShowRewarded(AdsPlacements::RewardedGetCup, nullptr);
  KitFrames(1);
  EXPECT_FALSE(Pluvio::showInterstitial(AdsPlacements::InterRestart));
  const auto shown = Events("showInterstitial");
  // Two requests were shown and two refused, and all four are logged in call order, so indexes 1
  // and 3 are the refusals. rfind with position 0 tests only the prefix, leaving the text after
  // "cooldown, " unchecked.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].rfind("showInterstitial ad_interstitial_fail_retry cooldown, ", 0), 0u) << shown[1];
  EXPECT_EQ(shown[3].rfind("showInterstitial ad_interstitial_restart cooldown, ", 0), 0u) << shown[3];
}

TEST_F(ServicesTest, RewardedWithNoAdAnswersFalseBeforeReturningAndShowsNothing) {
  // The result is set for this one placement, which is why RewardedGetBall below can still earn
  // its reward.
  Pluvio::SetRewardedResult(PVRewardedResult::NoAd, AdsPlacements::RewardedGetChestKeys);
  std::vector<bool> answers;
  AdsService::ShowRewarded(AdsPlacements::RewardedGetChestKeys, [&](bool r) { answers.push_back(r); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  KitFrames(5);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(Events("showRewarded").empty());

  // Another placement still has its ad; the reward comes once, later.
  AdsService::ShowRewarded(AdsPlacements::RewardedGetBall, [&](bool r) { answers.push_back(r); });
  // Unlike the refusal, which answered inside the call, a reward needs a kit frame: the count
  // stays 1 until KitFrames runs.
  EXPECT_EQ(answers.size(), 1u);
  KitFrames(1);
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

// ---- The interstitial countdown ----

class CountdownTest : public ServicesTest {
 protected:
  PluvioInterstitialCirclePopup& Popup() { return PluvioInterstitialCirclePopup::GetInstance(); }
  // The seconds are per frame, not in total: Tick(0.5f, 10) advances the popup by 5 s.
  void Tick(float seconds, int frames) {
    for (int i = 0; i < frames; ++i) Popup().Tick(seconds);
  }
};

TEST_F(CountdownTest, ZeroTakesTheRemoteDelayThenTheInterstitialClosesOnce) {
  Pluvio::trackLevelStarted(5);
  int closed = 0;
  Popup().ShowPopup(
      AdsPlacements::InterWinNext, [&] { ++closed; }, 0);
  EXPECT_FLOAT_EQ(Popup().Duration(), 4.0f);
  EXPECT_EQ(Popup().Label(), "4");
  Tick(0.5f, 7);  // 3.5 s
  EXPECT_TRUE(Popup().IsShowing());
  EXPECT_EQ(Popup().Label(), "1");
  // 0.5 s left of 4 s gives 0.5 / 4 = 0.125. The label still reads 1 here and reaches 0 only when
  // the time is up.
  EXPECT_NEAR(Popup().Fill(), 0.125f, 1e-4f);
  EXPECT_EQ(closed, 0);
  Tick(0.5f, 1);
  EXPECT_FALSE(Popup().IsShowing());
  EXPECT_EQ(Popup().Label(), "0");
  // The popup hides on its own tick, but the callback waits for the interstitial to close, which
  // takes a kit frame.
  KitFrames(1);
  EXPECT_EQ(closed, 1);
  Tick(0.5f, 10);
  KitFrames(10);
  EXPECT_EQ(closed, 1);
  // Index 0 holds trackLevelStarted, so the popup's show event is at index 1. Its param2 is 0
  // although the countdown lasted 4 s.
  const nlohmann::json& show = Pluvio::TrackedEvents().at(1);
  EXPECT_EQ(show["name"], "pv_interstitial_popup_show");
  EXPECT_EQ(show["param2"], 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "trackLevelStarted 5", "pv_interstitial_popup_show ad_interstitial_win_next",
                          "pv_interstitial_popup_hide ad_interstitial_win_next rewarded_placement: ",
                          "showInterstitial ad_interstitial_win_next shown"}));
}

TEST_F(CountdownTest, ASecondRequestIsDroppedAndAForcedHideRunsTheCallbackNow) {
  int first = 0, second = 0;
  Popup().ShowPopup(
      "first", [&] { ++first; }, 3);
  Popup().ShowPopup(
      "second", [&] { ++second; }, 3);
  EXPECT_EQ(Popup().Place(), "first");
  // A forced hide runs the callback before returning and requests no interstitial, so the log
  // below ends at the hide event. The third argument is reported there as the rewarded placement.
  Popup().HidePopUp("pv_interstitial_popup_hide", true, "ad_rewarded_get_cup");
  EXPECT_EQ(first, 1);
  Tick(1.0f, 5);
  KitFrames(5);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "pv_interstitial_popup_show first", "pv_interstitial_popup_skip second first",
                          "pv_interstitial_popup_hide first rewarded_placement: ad_rewarded_get_cup"}));
}

// The time away does not count: paused, nothing moves; on return the long frame is skipped.
TEST_F(CountdownTest, PauseHoldsTheCountdownAndTheFrameAcrossItIsSkipped) {
  Popup().ShowPopup("p", nullptr, 2);
  Tick(0.5f, 1);
  Screen::SetApplicationPaused(true);
  EXPECT_TRUE(Popup().IsPaused());
  Tick(0.5f, 10);
  Screen::SetApplicationPaused(false);
  Tick(30.0f, 1);  // the frame that spans the pause
  EXPECT_TRUE(Popup().IsShowing());
  // Only the first half second counted: 2 - 0.5 = 1.5. Neither the 5 s ticked while paused nor the
  // 30 s frame took anything off, and three more half seconds finish it.
  EXPECT_FLOAT_EQ(Popup().RemainingTime(), 1.5f);
  Tick(0.5f, 3);
  EXPECT_FALSE(Popup().IsShowing());
}

// ---- The promotion box ----

class FixedSource final : public PromoCreativeSource {
 public:
  explicit FixedSource(std::optional<PromoCreative> c) : creative(std::move(c)) {}
  // Returns the same creative on every call; an empty optional stands for having nothing to show.
  std::optional<PromoCreative> CreativeToShow() override { return creative; }
  void OnCreativeShown(const PromoCreative& c) override { shown.push_back(c.id); }
  std::optional<PromoCreative> creative;
  std::vector<std::string> shown;
};

class PromoTest : public ServicesTest {
 protected:
  void TearDown() override {
    // The source is set on the PromoBox class, not on one box, so it would stay in place after
    // this test if not cleared.
    PromoBox::SetSource(nullptr);
    ServicesTest::TearDown();
  }
  void Start(int enabled, bool rateShown, std::optional<PromoCreative> creative) {
    auto config = test::ServicesKitConfig();
    config["game_settings"]["pluvioPromoEnabled"] = enabled;
    config["game_settings"]["pluvioPromoIdleTimeSecond"] = 2;
    StartKit(config);
    // The promotion requires that the rating popup was shown earlier, so this call meets that
    // condition.
    if (rateShown) Pluvio::showCustomRateAppPopup(0);
    source = std::make_shared<FixedSource>(std::move(creative));
    PromoBox::SetSource(source);
    SceneObject* panel = rt.scene().CreateObject("WinPanel");
    SceneObject* boxObject = rt.scene().CreateObject("PromoBox", &panel->GetTransform());
    box = boxObject->AddComponent<PromoBox>();
    wrapper = panel->AddComponent<PluvioPromoWrapper>();
    wrapper->pluvioPromo = box;
    // The box starts inactive, so ActiveSelf later tells whether the wrapper opened it.
    box->GetObject()->SetActive(false);
  }
  test::TestRuntime rt;
  std::shared_ptr<FixedSource> source;
  // Both pointers refer to the objects built by the latest Start, which a table test calls once
  // per row on the same runtime.
  PromoBox* box = nullptr;
  PluvioPromoWrapper* wrapper = nullptr;
};

TEST_F(PromoTest, ShowsAfterTheIdleWaitOnlyWhenEnabledAndRatingWasOffered) {
  struct Case {
    const char* name;
    int enabled;
    bool rateShown;
    bool creative;
    bool expectShown;
  };
  const Case cases[] = {
      {"shown", 1, true, true, true},
      {"switched off", 0, true, true, false},
      {"rating never offered", 1, false, true, false},
      {"no creative", 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<PromoCreative> creative;
    if (c.creative) creative = PromoCreative{"camp7", "/tmp/crosspromo_camp7.mp4", "https://store.test/app"};
    Start(c.enabled, c.rateShown, creative);
    wrapper->ShowPluvioPromo();
    rt.Frames(60);  // 1 s: still waiting
    EXPECT_FALSE(box->GetObject()->ActiveSelf());
    // 60 + 75 frames make 2.25 s, just past the 2 s idle time set in Start.
    rt.Frames(75);
    EXPECT_EQ(box->GetObject()->ActiveSelf(), c.expectShown);
    EXPECT_EQ(source->shown.size(), c.expectShown ? 1u : 0u);
    wrapper->HidePluvioPromo();
    EXPECT_FALSE(box->GetObject()->ActiveSelf());
  }
}

TEST_F(PromoTest, HidingDuringTheWaitStopsIt) {
  Start(1, true, PromoCreative{"camp7", "v.mp4", ""});
  wrapper->ShowPluvioPromo();
  rt.Frames(30);
  wrapper->HidePluvioPromo();
  EXPECT_FALSE(wrapper->IsWaiting());
  // Hidden after 0.5 s, the wait gets 5 more seconds, well beyond the 2 s at which the box would
  // have opened.
  rt.Frames(300);
  EXPECT_FALSE(box->GetObject()->ActiveSelf());
  EXPECT_TRUE(source->shown.empty());
}

TEST(PromoBoxResizer, MeasuresAgainstTheReferenceWidthWithAQuarterPixelOfSlack) {
  test::TestRuntime rt;
  struct Case {
    const char* name;
    float width;
    bool increase;
    const char* status;
    float widthAfter;
  };
  // 629.8 is 0.2 px short, within the quarter pixel of slack, so it passes, keeps its width and
  // prints as 630. 600 is 30 px short and fails unless increase is set, which widens it to 630.
  const Case cases[] = {
      {"exact", 630.0f, false, "Ref 1440×2960 (override) | need ≥ 630 px | current 630×630 px | OK", 630.0f},
      {"just under", 629.8f, false, "Ref 1440×2960 (override) | need ≥ 630 px | current 630×630 px | OK",
       629.8f},
      {"too small", 600.0f, false,
       "Ref 1440×2960 (override) | need ≥ 630 px | current 600×630 px | TOO SMALL", 600.0f},
      {"grown", 600.0f, true, "Ref 1440×2960 (override) | need ≥ 630 px | current 630×630 px | OK", 630.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = rt.scene().CreateObject(c.name);
    RectTransform* rect = o->AddComponent<RectTransform>();
    PromoBoxResizer* r = o->AddComponent<PromoBoxResizer>();  // measures (and grows) once on adding
    EXPECT_TRUE(r->wasResized);
    // The size is set after adding the resizer, because adding it already resizes the rect once.
    // Recalculate then starts from the row's width and sets wasResized anew.
    rect->sizeDelta = Vec2(c.width, 630.0f);
    r->overrideReferenceResolution = true;
    r->increase = c.increase;
    r->Recalculate();
    EXPECT_FLOAT_EQ(r->minPx, 630.0f);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->wasResized, c.increase);
    EXPECT_FLOAT_EQ(rect->Size().x, c.widthAfter);
  }
  PromoBoxResizer* bare = rt.scene().CreateObject("bare")->AddComponent<PromoBoxResizer>();
  bare->Recalculate();
  EXPECT_EQ(bare->status, "RectTransform not found");
}

}  // namespace
}  // namespace cf
