#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/time/Time.h"
#include "game/services/Purchases.h"
#include "game/services/ServicesFixture.h"

namespace cf {
namespace {

class PurchasesTest : public test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Time::SetCurrent(&clock);
  }
  void TearDown() override {
    Time::SetCurrent(nullptr);
    ServicesTest::TearDown();
  }
  // Starts the kit with `config`, then the controller the way the loader does, then the game
  // progress; the store's first answers arrive over the next kit frames.
  PurchasesController& Start(const nlohmann::json& config) {
    StartKit(config);
    PurchasesController::SetBlockingPopup(
        {[this](const std::string& key, float seconds, bool loading) {
           popup.push_back(fmt::format("{} {} {}", key, seconds, loading ? "busy" : "still"));
         },
         [this] { popup.push_back("hide"); }});
    PurchasesController& c = PurchasesController::Init();
    GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
    listened = c.AddNoAdsPurchasedListener([this](bool on) { told.push_back(on); });
    return c;
  }
  PurchasesController& Start() { return Start(test::ServicesKitConfig()); }
  static nlohmann::json Owned() {
    auto config = test::ServicesKitConfig();
    config["store"]["owned"] = {Purchases::NO_ADS};
    return config;
  }
  static bool Granted() {
    return Pluvio::isPremium() && GameData::Inst().IsNoAdsPurchased() &&
           SettingsStore::Instance().GetInt("NoAdsPurchased", 0) == 1;
  }
  void Buy(PurchasesController& c, const char* context) {
    c.PurchaseNoAds(context, [this](bool ok) { results.push_back(ok); });
  }

  Clock clock;
  std::vector<std::string> popup;
  std::vector<bool> told, results;
  Subscription listened;
};

TEST_F(PurchasesTest, OwnedAtStartUpIsGrantedWithoutReportingAPurchase) {
  PurchasesController& c = Start(Owned());
  EXPECT_FALSE(c.IsInitialized());
  KitFrames(5);
  EXPECT_TRUE(c.IsInitialized());
  EXPECT_TRUE(Granted());
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_TRUE(Events("purchase_no_ads").empty());
  EXPECT_TRUE(popup.empty());
}

// One purchase, one report: a grant of what is already granted (here a restore) changes nothing.
TEST_F(PurchasesTest, BuyingFromTheWinPanelReportsOnceAndAGrantTwiceChangesNothing) {
  PurchasesController& c = Start();
  KitFrames(5);
  EXPECT_EQ(c.GetPrice(Purchases::NO_ADS), "$2.99");
  Buy(c, Purchases::CONTEXT_WIN_PANEL);
  EXPECT_EQ(popup, std::vector<std::string>{"messages_popup_label_connecting 10 busy"});
  KitFrames(5);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(Granted());
  EXPECT_EQ(popup.back(), "hide");
  c.RestorePurchases();
  KitFrames(5);
  EXPECT_EQ(Events("purchase_no_ads"), std::vector<std::string>{"purchase_no_ads win_panel"});
  EXPECT_EQ(told, std::vector<bool>{true});
  EXPECT_FALSE(c.LastPurchaseContext().has_value());
}

TEST_F(PurchasesTest, BuyingBeforeTheStoreAnsweredFailsAtOnceWithoutAskingTheStore) {
  PurchasesController& c = Start();
  Buy(c, Purchases::CONTEXT_SETTINGS_PANEL);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(popup, std::vector<std::string>{"some error occured 1.5 still"});
  c.RestorePurchases();
  EXPECT_EQ(popup.size(), 2u);
  KitFrames(5);
  // The store saw no purchase: nothing waits for confirmation, nothing was granted or reported.
  EXPECT_FALSE(Pluvio::isPremium());
  EXPECT_TRUE(Events("c_iap").empty());
  EXPECT_TRUE(Events("purchase_no_ads").empty());
  EXPECT_EQ(c.GetPrice("coins.unknown"), "");
}

// A failed purchase leaves no screen behind: the restore that finds the product grants it and
// reports no purchase.
TEST_F(PurchasesTest, AFailedPurchaseThenARestoreReportsNoPurchase) {
  PurchasesController& c = Start(Owned());
  KitFrames(5);
  c.ChangeNoAdsStatus(false);            // as if granted elsewhere and taken back
  Buy(c, Purchases::CONTEXT_WIN_PANEL);  // the store refuses: already owned
  KitFrames(5);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(popup.back(), "messages_popup_label_error 1.5 still");
  EXPECT_EQ(Events("c_iap_purchase_error").size(), 1u);
  c.RestorePurchases();
  EXPECT_EQ(popup.back(), "messages_popup_label_restoring_purchases 2.5 busy");
  KitFrames(5);
  EXPECT_TRUE(Pluvio::isPremium());
  EXPECT_TRUE(Events("purchase_no_ads").empty());
}

// The connecting popup does not hang on for its ten seconds after a failed confirmation.
TEST_F(PurchasesTest, AFailedConfirmationEndsTheBlockingPopupAtOnceWithAMessage) {
  PurchasesController& c = Start();
  KitFrames(5);
  Pluvio::SetConfirmResult(false);
  Buy(c, Purchases::CONTEXT_SETTINGS_PANEL);
  KitFrames(5);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(popup, (std::vector<std::string>{"messages_popup_label_connecting 10 busy",
                                             "messages_popup_label_error 1.5 still"}));
  EXPECT_EQ(Events("c_iap_confirm_error").size(), 1u);
  EXPECT_FALSE(Pluvio::isPremium());

  // The payment waits at the store; the next notice confirms and grants it, as no purchase report.
  Pluvio::SetConfirmResult(true);
  PluvioApp::OnNonConfirmedPurchaseReceived().Raise();
  KitFrames(5);
  EXPECT_TRUE(Granted());
  EXPECT_TRUE(Events("purchase_no_ads").empty());
}

TEST_F(PurchasesTest, AnUnconfirmedPaymentIsGrantedByTheNextNonConfirmedRound) {
  PurchasesController& c = Start();
  KitFrames(5);
  Pluvio::SetPurchaseResult(PVStoreResult::Unconfirmed);
  Buy(c, Purchases::CONTEXT_WIN_PANEL);
  KitFrames(5);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(Pluvio::isPremium());
  PluvioApp::OnNonConfirmedPurchaseReceived().Raise();
  KitFrames(5);
  EXPECT_TRUE(Granted());
  EXPECT_EQ(told, std::vector<bool>{true});
}

// A store that failed at start-up is asked again when the player comes back, not more often than
// the back-off allows, and what it then reports as owned is granted.
TEST_F(PurchasesTest, AStartUpStoreFailureIsRetriedOnResumeWithABackOff) {
  auto config = Owned();
  config["store"]["available"] = false;
  PurchasesController& c = Start(config);
  KitFrames(5);
  EXPECT_FALSE(c.IsInitialized());
  EXPECT_EQ(Events("c_iap_error").size(), 1u);
  EXPECT_FLOAT_EQ(c.RetryDelay(), PurchasesController::RetryFirstSeconds);

  Pluvio::SetStoreAvailable(true);
  clock.unscaledTime = 2.0;
  Screen::SetApplicationPaused(true);
  Screen::SetApplicationPaused(false);
  KitFrames(5);
  EXPECT_FALSE(c.IsInitialized());  // too soon

  Pluvio::SetStoreAvailable(false);
  clock.unscaledTime = 6.0;
  Screen::SetApplicationPaused(true);
  Screen::SetApplicationPaused(false);
  KitFrames(5);
  EXPECT_EQ(Events("c_iap_error").size(), 2u);
  EXPECT_FLOAT_EQ(c.RetryDelay(), 2.0f * PurchasesController::RetryFirstSeconds);

  Pluvio::SetStoreAvailable(true);
  clock.unscaledTime = 17.0;
  Screen::SetApplicationPaused(true);
  Screen::SetApplicationPaused(false);
  KitFrames(5);
  EXPECT_TRUE(c.IsInitialized());
  EXPECT_TRUE(Granted());
}

TEST_F(PurchasesTest, TheControllerStartsOncePerProcess) {
  PurchasesController& c = Start();
  EXPECT_EQ(&PurchasesController::Init(), &c);
  EXPECT_EQ(c.GetRegisteredProducts(), std::vector<std::string>{Purchases::NO_ADS});
  c.GetPurchaser().AddProduct({PVProductType::NonConsumable, Purchases::NO_ADS}, nullptr);
  EXPECT_EQ(c.GetRegisteredProducts().size(), 1u);
}

}  // namespace
}  // namespace cf
