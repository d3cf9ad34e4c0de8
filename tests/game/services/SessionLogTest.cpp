// A scripted session with ads and a purchase, read back from the kit's events log file as an
// analyst would read it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/PersistentData.h"
#include "engine/time/Time.h"
#include "game/services/AdsPlacements.h"
#include "game/services/AdsService.h"
#include "game/services/Purchases.h"
#include "game/services/ServicesFixture.h"

namespace cf {
namespace {

namespace fs = std::filesystem;

class SessionLogTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    _oldPath = PersistentData::Path();
    _dir = fs::temp_directory_path() / ("cupfall-session-" + std::to_string(::getpid()));
    fs::remove_all(_dir);
    PersistentData::SetPath(_dir.string());
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::PersistentFolder);
    std::string error;
    ASSERT_TRUE(Pluvio::LoadConfigText(test::ServicesKitConfig().dump(), &error));
    PluvioApp::init();
  }
  void TearDown() override {
    ServicesTest::TearDown();  // closes the log
    PersistentData::SetPath(_oldPath);
    fs::remove_all(_dir);
  }
  // Every line of the log file, as EventLine writes it.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> out;
    std::ifstream in(Pluvio::EventsLogPath());
    std::string line;
    while (std::getline(in, line)) out.push_back(EventLine(nlohmann::json::parse(line)));
    return out;
  }

 private:
  std::string _oldPath;
  fs::path _dir;
};

TEST_F(SessionLogTest, PlacementsAndThePurchaseAppearInTheEventsLogAsNamed) {
  ASSERT_FALSE(Pluvio::EventsLogPath().empty());
  Clock clock;
  Time::SetCurrent(&clock);
  PurchasesController& purchases = PurchasesController::Init();
  GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
  KitFrames(5);
  auto restart = [] {};

  // Level 1: failed and retried (no interstitial in the first level), then won.
  Pluvio::trackLevelStarted(1);
  AdsService::ShowInterstitial(AdsPlacements::InterFailRetry, restart);
  AdsService::ShowInterstitial(AdsPlacements::InterWinNext, restart);
  // Level 2: the fail panel offers the skip for a video, the player watches it; the retry right
  // after meets the cooldown.
  Pluvio::trackLevelStarted(2);
  AdsService::TrackRewardedOffer(AdsPlacements::RewardedSkipLevelFailPanel);
  AdsService::ShowRewarded(AdsPlacements::RewardedSkipLevelFailPanel, nullptr);
  KitFrames(2);
  AdsService::ShowInterstitial(AdsPlacements::InterFailRetry, restart);
  // Half a minute later the win panel's Next gets one; then the player buys no-ads from the
  // settings panel, and level 3's restart gets none.
  KitFrames(60 * 31);
  AdsService::ShowInterstitial(AdsPlacements::InterWinNext, restart);
  KitFrames(2);
  purchases.PurchaseNoAds(Purchases::CONTEXT_SETTINGS_PANEL, nullptr);
  KitFrames(5);
  Pluvio::trackLevelStarted(3);
  AdsService::ShowInterstitial(AdsPlacements::InterRestart, restart);
  Time::SetCurrent(nullptr);

  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "trackLevelStarted 1");
  EXPECT_EQ(lines[1], "showInterstitial ad_interstitial_fail_retry first levels: none before level 2");
  EXPECT_EQ(lines[2], "showInterstitial ad_interstitial_win_next first levels: none before level 2");
  EXPECT_EQ(lines[3], "trackLevelStarted 2");
  EXPECT_EQ(lines[4], "trackRewardedOffer ad_rewarded_skip_level_fail");
  EXPECT_EQ(lines[5], "showRewarded ad_rewarded_skip_level_fail earned");
  EXPECT_EQ(lines[6].rfind("showInterstitial ad_interstitial_fail_retry cooldown, ", 0), 0u) << lines[6];
  EXPECT_EQ(lines[7], "showInterstitial ad_interstitial_win_next shown");
  EXPECT_EQ(lines[8], "purchase_no_ads settings_panel");
  EXPECT_EQ(lines[9], "trackLevelStarted 3");
  EXPECT_EQ(lines[10], "showInterstitial ad_interstitial_restart premium");
}

}  // namespace
}  // namespace cf
