/*
 * Exercises the kit's start-up, ads, banner, premium, consent and link calls and checks what they
 * report as time is stepped. The fixture has already started the kit from the base settings, so a
 * test that needs other settings edits a copy of the JSON and calls Start again. Requests are made
 * first and their callbacks only counted or stored; an Update, called directly, through Frames or
 * by an attached Runtime, then delivers them. Headless requests answer on the next Update, while
 * window presentation holds a shown ad's answer until its placeholder has run out.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "KitTestSupport.h"
#include "engine/runtime/Runtime.h"

namespace cf {
namespace {

using test::KitTest;

TEST_F(KitTest, InitializationRisesOverTheConfiguredTime) {
  auto config = test::BaseKitConfig();
  config["initialization"]["seconds"] = 1.0;
  Start(config, PVStorage::Memory, /*init=*/false);
  Frames(3);
  EXPECT_EQ(Pluvio::initializedProgress(), 0.0f) << "nothing happens before init";

  Pluvio::init(PluvioConfig{});
  EXPECT_FALSE(Pluvio::isInitialized());
  EXPECT_TRUE(Pluvio::gameConfig().empty()) << "remote settings arrive with initialisation";
  EXPECT_FALSE(Pluvio::isGdprApplicable().has_value());
  EXPECT_FALSE(Pluvio::isRewardedAvailable("ad_rewarded_get_cup"));

  // 30 frames of 1/60 s are half of the configured 1.0 s, hence 0.5; the tolerance of 0.02 is
  // slightly more than one frame (about 0.017).
  Frames(30);
  EXPECT_NEAR(Pluvio::initializedProgress(), 0.5f, 0.02f);
  EXPECT_FALSE(Pluvio::isInitialized());
  // One frame more than the 30 that remain, so rounding in the sum of many 1/60 steps cannot leave
  // it just short of the end.
  Frames(31);
  EXPECT_TRUE(Pluvio::isInitialized());
  EXPECT_EQ(Pluvio::initializedProgress(), 1.0f);
  EXPECT_EQ(Pluvio::gameConfig().at("showRateUsAtLevelIndex"), 5);
  EXPECT_EQ(Pluvio::isGdprApplicable(), std::optional<bool>(true));
}

TEST_F(KitTest, ZeroInitializationTimeIsReadyAtOnceAndSecondInitIsIgnored) {
  EXPECT_TRUE(Pluvio::isInitialized());
  // Start passes a default PluvioConfig, so this key comes from appKey in the settings text.
  EXPECT_EQ(Pluvio::ConfiguredAppKey(), "test-key");
  Pluvio::init(PluvioConfig{"other-key", {}});  // logged, ignored
  EXPECT_TRUE(Pluvio::isInitialized());
}

// Every callback of the kit: never inside the call, once from the next Update, never again, and
// on the thread that drives Update.
TEST_F(KitTest, CallbacksRunExactlyOnceFromUpdateOnTheMainThread) {
  const std::thread::id mainThread = std::this_thread::get_id();
  int calls[8] = {};
  bool offThread = false;
  auto hit = [&](int i) {
    ++calls[i];
    // Once set this stays set, so a single callback on a wrong thread is enough to fail the test.
    offThread |= std::this_thread::get_id() != mainThread;
  };
  Pluvio::showRewarded("ad_rewarded_get_cup", [&](bool) { hit(0); });
  Pluvio::showInterstitial("ad_interstitial_restart", [&] { hit(1); });
  Pluvio::GetAvailableProducts({{PVProductType::NonConsumable, "vimbly.noads"}},
                               [&](const auto&, const PVBillingError*) { hit(2); });
  Pluvio::GetPurchasedProducts([&](const auto&, const auto&, const PVBillingError*) { hit(3); });
  Pluvio::GetNonConfirmedProducts([&](const auto&, const PVBillingError*) { hit(4); });
  Pluvio::PurchaseProduct({PVProductType::NonConsumable, "vimbly.noads"},
                          [&](bool, const PVPurchasedProduct*, const PVBillingError*) { hit(5); }, {});
  // Nothing is pending under this id, so the confirmation fails, but a failure has to reach its
  // callback too.
  Pluvio::ConfirmPurchase({"nothing.pending"}, [&](bool, const PVBillingError*) { hit(6); });
  Pluvio::RestorePurchases([&](const auto&, const auto&, const PVBillingError*) { hit(7); },
                           PVRestorePopupDisplayMode::Always);
  for (int c : calls) EXPECT_EQ(c, 0);
  // A step of zero is enough: delivery depends on Update being called, not on time passing.
  Pluvio::Update(0.0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(calls[i], 1) << "callback #" << i;
  Frames(120);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(calls[i], 1) << "callback #" << i;
  EXPECT_FALSE(offThread);
}

TEST_F(KitTest, CallbackQueuedByACallbackWaitsForTheNextUpdate) {
  int outer = 0, inner = 0;
  // The inner request is queued while the first Update is running callbacks. A queue that was
  // drained until empty would run it in that same Update and make inner 1 too early.
  Pluvio::showInterstitial("a", [&] {
    ++outer;
    Pluvio::showInterstitial("b", [&] { ++inner; });
  });
  Pluvio::Update(0.0);
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  Pluvio::Update(0.0);
  EXPECT_EQ(inner, 1);
}

TEST_F(KitTest, ResetDropsPendingCallbacks) {
  int calls = 0;
  Pluvio::showRewarded("ad_rewarded_get_cup", [&](bool) { ++calls; });
  // Start begins with Reset, which has to discard the callback queued just above.
  Start(test::BaseKitConfig());
  Frames(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(KitTest, UpdateFromAnotherThreadIsRefused) {
  bool threw = false;
  std::thread t([&] {
    // Caught inside the thread, because an exception that leaves a thread function ends the
    // process through std::terminate.
    try {
      Pluvio::Update(0.0);
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  // The join also makes it sound to read the plain bool afterwards, since the thread's write is
  // finished by then.
  t.join();
  EXPECT_TRUE(threw);
}

TEST_F(KitTest, AttachedRuntimeDrivesTheKitEveryFrame) {
  auto config = test::BaseKitConfig();
  config["initialization"]["seconds"] = 0.5;
  Start(config);
  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  // Declared after runtime and therefore destroyed before it. From here on no test code calls
  // Update; the runtime's frames do it.
  Subscription kit = Pluvio::AttachToRuntime(runtime);
  int calls = 0;
  // At 1/60 s a frame, 29 frames are about 0.483 s, short of the configured 0.5 s; two more reach
  // about 0.517 s.
  runtime.RunFrames(29);
  EXPECT_FALSE(Pluvio::isInitialized());
  runtime.RunFrames(2);
  EXPECT_TRUE(Pluvio::isInitialized());
  // Count and result share one number: one earned reward gives 1, one unearned gives 100, two
  // earned give 2.
  Pluvio::showRewarded("ad_rewarded_get_cup", [&](bool r) { calls += r ? 1 : 100; });
  runtime.RunFrames(1);
  EXPECT_EQ(calls, 1);
}

// One row of the table below: the kit's state before the request, the request itself and the
// result it must give.
struct HeadlessAdCase {
  const char* name;
  bool rewarded;  // else interstitial
  const char* place;
  bool premium;
  bool initialized;
  bool expectShown;  // interstitial: returned true; rewarded: the reward was earned
};
// Printed by name: gtest would otherwise print the raw bytes, padding and pointers included.
void PrintTo(const HeadlessAdCase& c, std::ostream* os) {
  *os << c.name;
}

class HeadlessAds : public KitTest, public ::testing::WithParamInterface<HeadlessAdCase> {};

TEST_P(HeadlessAds, CompleteOnTheNextUpdateWithTheConfiguredResult) {
  const HeadlessAdCase& c = GetParam();
  // Starts over because SetUp has already initialised the kit, which the rows with initialized set
  // to false must not have.
  Start(test::BaseKitConfig(), PVStorage::Memory, c.initialized);
  if (c.premium) Pluvio::enablePremium();
  int calls = 0;
  bool result = false;
  if (c.rewarded) {
    Pluvio::showRewarded(c.place, [&](bool r) {
      ++calls;
      result = r;
    });
  } else {
    // An interstitial reports its result by return value and its callback only says that it is
    // over; a rewarded ad reports through the callback's argument.
    result = Pluvio::showInterstitial(c.place, [&] { ++calls; });
  }
  EXPECT_EQ(Pluvio::CurrentAd(), nullptr) << "headless shows no placeholder";
  Pluvio::Update(0.0);
  // Refused requests answer as well: rows that expect false still get exactly one callback, so a
  // caller can continue from the callback alone.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, c.expectShown);
}

// The rows rely on the placements in the base settings: get_cup follows the general "earned"
// result, skip_level_hud overrides it with "closed", and get_ball is marked unavailable. Premium
// blocks the interstitial but not the rewarded ad. The row names become part of the test names, so
// they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Kit, HeadlessAds,
    ::testing::Values(
        HeadlessAdCase{"RewardedEarned", true, "ad_rewarded_get_cup", false, true, true},
        HeadlessAdCase{"RewardedClosedEarly", true, "ad_rewarded_skip_level_hud", false, true, false},
        HeadlessAdCase{"RewardedNotLoaded", true, "ad_rewarded_get_ball", false, true, false},
        HeadlessAdCase{"RewardedBeforeInit", true, "ad_rewarded_get_cup", false, false, false},
        HeadlessAdCase{"RewardedWhilePremium", true, "ad_rewarded_get_cup", true, true, true},
        HeadlessAdCase{"Interstitial", false, "ad_interstitial_restart", false, true, true},
        HeadlessAdCase{"InterstitialWhilePremium", false, "ad_interstitial_restart", true, true, false},
        HeadlessAdCase{"InterstitialBeforeInit", false, "ad_interstitial_restart", false, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(KitTest, InterstitialsCanBeSwitchedOffInTheSettings) {
  auto config = test::BaseKitConfig();
  config["ads"]["interstitial"] = false;
  config["ads"]["rewarded"] = false;
  Start(config);
  EXPECT_FALSE(Pluvio::showInterstitial("ad_interstitial_restart"));
  EXPECT_FALSE(Pluvio::isRewardedAvailable("ad_rewarded_get_cup"));
  Pluvio::Update(0.0);  // no callback given: nothing to run, nothing breaks
}

TEST_F(KitTest, WindowShowsAPlaceholderForTheConfiguredTime) {
  Pluvio::SetPresentation(PVPresentation::Window);
  bool rewarded = false;
  int calls = 0, refused = 0;
  Pluvio::showRewarded("ad_rewarded_get_cup", [&](bool r) {
    ++calls;
    rewarded = r;
  });
  // ASSERT rather than EXPECT, because the next lines dereference the pointer, which is null when
  // no ad is up.
  ASSERT_NE(Pluvio::CurrentAd(), nullptr);
  EXPECT_EQ(Pluvio::CurrentAd()->kind, PVAdKind::Rewarded);
  EXPECT_EQ(Pluvio::CurrentAd()->place, "ad_rewarded_get_cup");
  EXPECT_DOUBLE_EQ(Pluvio::CurrentAd()->durationSeconds, 1.0);

  // A second full-screen ad while one is up is refused, and says so once.
  EXPECT_FALSE(Pluvio::showInterstitial("ad_interstitial_restart", [&] { ++refused; }));
  // Half of the 1.0 s placeholder: the refusal has been answered by now, while the reward still
  // waits for the ad to end.
  Frames(30);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(calls, 0);
  ASSERT_NE(Pluvio::CurrentAd(), nullptr);
  EXPECT_NEAR(Pluvio::CurrentAd()->remainingSeconds, 0.5, 1e-9);
  // Sixty frames in all make exactly the configured second; unlike the initialisation test, there
  // is no spare frame here.
  Frames(30);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(rewarded);
  EXPECT_EQ(Pluvio::CurrentAd(), nullptr);
  // Further frames must not pay the reward a second time.
  Frames(10);
  EXPECT_EQ(calls, 1);
}

TEST_F(KitTest, PremiumTurnsBannersAndInterstitialsOff) {
  Pluvio::showBanner();
  EXPECT_TRUE(Pluvio::IsBannerShown());
  Pluvio::enablePremium();
  EXPECT_TRUE(Pluvio::isPremium());
  EXPECT_FALSE(Pluvio::IsBannerShown()) << "a banner on screen goes away";
  Pluvio::showBanner();
  EXPECT_FALSE(Pluvio::IsBannerShown());
  EXPECT_FALSE(Pluvio::showInterstitial("ad_interstitial_win_next"));
  EXPECT_TRUE(Pluvio::isRewardedAvailable("ad_rewarded_get_cup"))
      << "rewarded videos are the player's choice";

  Pluvio::disablePremium();
  Pluvio::showBanner();
  EXPECT_TRUE(Pluvio::IsBannerShown());
  Pluvio::hideBanner();
  EXPECT_FALSE(Pluvio::IsBannerShown());
}

TEST_F(KitTest, RemoteAdsSettingsAndConsent) {
  EXPECT_FLOAT_EQ(Pluvio::InterstitialPopupDelay(), 4.0f);
  auto config = test::BaseKitConfig();
  // The setting has three states: null means not known, which is different from false.
  config["consent"]["gdprApplicable"] = nullptr;
  Start(config);
  EXPECT_FALSE(Pluvio::isGdprApplicable().has_value()) << "unknown stays unknown";
  config["consent"]["gdprApplicable"] = false;
  Start(config);
  // Compared as an optional, because using it as a condition would only ask whether a value is
  // present.
  EXPECT_EQ(Pluvio::isGdprApplicable(), std::optional<bool>(false));
  Pluvio::revokeGdprConsent();
}

TEST_F(KitTest, UrlsAreRecordedNotOpened) {
  Pluvio::OpenCustomUrl("https://play.example/store/apps/details?id=com.cupfall");
  // The text is percent-encoded, so its "&" becomes %26 and cannot start another query parameter.
  EXPECT_EQ(Pluvio::OpenSupportPage("level 12 & more"),
            "https://support.test/help?extra=level%2012%20%26%20more");
  EXPECT_EQ(Pluvio::OpenSupportPage(""), "https://support.test/help");
  // One custom link and two support pages share a single list, kept in the order of the calls.
  ASSERT_EQ(Pluvio::OpenedUrls().size(), 3u);
  EXPECT_EQ(Pluvio::OpenedUrls()[0], "https://play.example/store/apps/details?id=com.cupfall");
}

}  // namespace
}  // namespace cf
