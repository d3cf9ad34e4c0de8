/*
 * Follows products through the kit's simulated store: listing, buying, waiting for confirmation,
 * owning and restoring, with the errors each step can give. Requests answer through callbacks, so
 * each test queues them, runs Update and then checks what was stored. The persistent tests point
 * PersistentData at a temporary folder and restart the kit there, so state that survives has been
 * read back from disk; the others stay in memory. Values under "store" in the settings choose the
 * outcome, and the window test shows a sheet that delays it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "KitTestSupport.h"
#include "engine/platform/PersistentData.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/TestTempDir.h"

namespace cf {
namespace {

using test::KitTest;

// Names the first product of the base settings, which is where its price of $2.99 comes from.
const PVProductInfo kNoAds{PVProductType::NonConsumable, "vimbly.noads"};

// A profile folder of its own, so that "restarting" the kit reads back what it wrote.
class KitPersistentTest : public KitTest {
 protected:
  // Does not call KitTest::SetUp, which would start the kit in memory. The path has to be set
  // before Start, because the kit opens its storage there.
  void SetUp() override {
    PersistentData::SetPath(_dir.Path());
    Start(test::BaseKitConfig(), PVStorage::PersistentFolder);
  }
  void TearDown() override {
    // The kit goes back to memory storage before the path changes. The folder itself lasts longer,
    // since _dir is destroyed with the fixture after TearDown.
    KitTest::TearDown();
    PersistentData::SetPath("");
  }
  // Acts like a new launch of the game: Reset clears the running kit, and Start then reads
  // whatever folder PersistentData points to at that moment.
  void Restart(const nlohmann::json& config = test::BaseKitConfig()) {
    Start(config, PVStorage::PersistentFolder);
  }
  test::TempDir _dir;
};

TEST_F(KitPersistentTest, RateAppAndPremiumStateLiveInTheKitsOwnStorage) {
  EXPECT_FALSE(Pluvio::IsRateAppPopupShown());
  Pluvio::showCustomRateAppPopup(0);
  EXPECT_TRUE(Pluvio::IsRateAppPopupShown());
  Pluvio::enablePremium();

  Restart();
  EXPECT_TRUE(Pluvio::IsRateAppPopupShown());
  EXPECT_TRUE(Pluvio::isPremium());
  EXPECT_TRUE(std::filesystem::exists(_dir.File("pluvio.db")));
  // The game's own store is not where the kit keeps it.
  EXPECT_FALSE(SettingsStore::Instance().HasKey("rate_app_popup_shown"));

  // A fresh profile has never shown it.
  test::TempDir other;
  // The kit moves to the new folder with the Restart that follows.
  PersistentData::SetPath(other.Path());
  Restart();
  EXPECT_FALSE(Pluvio::IsRateAppPopupShown());
  EXPECT_FALSE(Pluvio::isPremium());
}

TEST_F(KitPersistentTest, BuyConfirmOwnAndRestore) {
  std::vector<PVProduct> products;
  Pluvio::GetAvailableProducts({kNoAds, {PVProductType::Consumable, "not.sold"}},
                               [&](const std::vector<PVProduct>& p, const PVBillingError* e) {
                                 // Asking for an id the store does not sell is no error; the
                                 // answer is simply a shorter list.
                                 EXPECT_EQ(e, nullptr);
                                 // Copied, so the checks after Update do not depend on how long
                                 // the kit keeps its own list.
                                 products = p;
                               });
  Pluvio::Update(0.0);
  ASSERT_EQ(products.size(), 1u) << "products the store does not sell are left out";
  EXPECT_EQ(products[0].Id, "vimbly.noads");
  EXPECT_EQ(products[0].Type, PVProductType::NonConsumable);
  EXPECT_EQ(products[0].LocalizedPrice, "$2.99");

  std::string bought;
  Pluvio::PurchaseProduct(kNoAds,
                          [&](bool ok, const PVPurchasedProduct* p, const PVBillingError* e) {
                            EXPECT_TRUE(ok);
                            EXPECT_EQ(e, nullptr);
                            // Inside a lambda ASSERT leaves only the callback, not the test; here
                            // it guards the dereference below.
                            ASSERT_NE(p, nullptr);
                            bought = p->Id;
                          },
                          {});
  Pluvio::Update(0.0);
  EXPECT_EQ(bought, "vimbly.noads");

  // Not confirmed yet: it is pending, also after a restart, and the notice is raised.
  int notices = 0;
  // Spelled out instead of calling Restart, because the notice callback can only be handed over
  // through the PluvioConfig given to init.
  Pluvio::Reset(PVStorage::PersistentFolder);
  ASSERT_TRUE(Pluvio::LoadConfigText(test::BaseKitConfig().dump()));
  Pluvio::init(PluvioConfig{"", [&] { ++notices; }});
  std::vector<PVPurchasedProduct> pending;
  Pluvio::GetNonConfirmedProducts([&](const auto& p, const PVBillingError*) { pending = p; });
  Pluvio::Update(0.0);
  EXPECT_EQ(notices, 1);
  ASSERT_EQ(pending.size(), 1u);

  bool confirmed = false;
  // Counts as confirmed only when success is reported and no error comes with it.
  Pluvio::ConfirmPurchase(pending[0], [&](bool ok, const PVBillingError* e) { confirmed = ok && !e; });
  Pluvio::Update(0.0);
  EXPECT_TRUE(confirmed);

  // From here on ownership has to come from the folder, not from memory.
  Restart();
  std::vector<std::string> owned, restored;
  Pluvio::GetPurchasedProducts([&](const auto& ids, const auto& subs, const PVBillingError* e) {
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(subs.empty());
    owned = ids;
  });
  Pluvio::RestorePurchases([&](const auto& ids, const auto&, const PVBillingError*) { restored = ids; },
                           PVRestorePopupDisplayMode::Always);
  // The vector still holds the product from before the confirmation, so finding it empty later
  // shows that this callback ran and listed nothing.
  Pluvio::GetNonConfirmedProducts([&](const auto& p, const PVBillingError*) { pending = p; });
  Pluvio::Update(0.0);
  EXPECT_EQ(owned, std::vector<std::string>{"vimbly.noads"});
  EXPECT_EQ(restored, std::vector<std::string>{"vimbly.noads"});
  EXPECT_TRUE(pending.empty());

  // Owning it, a second purchase is refused.
  PVBillingErrorType type = PVBillingErrorType::Unknown;
  Pluvio::PurchaseProduct(kNoAds,
                          [&](bool ok, const PVPurchasedProduct*, const PVBillingError* e) {
                            EXPECT_FALSE(ok);
                            ASSERT_NE(e, nullptr);
                            type = e->Type;
                          },
                          {});
  Pluvio::Update(0.0);
  EXPECT_EQ(type, PVBillingErrorType::ItemAlreadyOwned);
}

TEST_F(KitPersistentTest, OwnedAndPendingProductsOfTheSettingsSeedAFirstStartOnly) {
  auto config = test::BaseKitConfig();
  config["store"]["owned"] = {"vimbly.noads"};
  config["store"]["pendingAtStart"] = {"coins.small"};
  int notices = 0;
  Pluvio::Reset(PVStorage::PersistentFolder);
  ASSERT_TRUE(Pluvio::LoadConfigText(config.dump()));
  Pluvio::init(PluvioConfig{"", [&] { ++notices; }});
  // Gives a notice the chance to arrive, so that the count of 0 means something.
  Pluvio::Update(0.0);
  // SetUp already started this profile without them, so they are not taken.
  EXPECT_EQ(notices, 0);

  test::TempDir fresh;
  // This folder holds no kit state yet, so both lists from the settings are taken over: one
  // product owned, one pending.
  PersistentData::SetPath(fresh.Path());
  Pluvio::Reset(PVStorage::PersistentFolder);
  ASSERT_TRUE(Pluvio::LoadConfigText(config.dump()));
  Pluvio::init(PluvioConfig{"", [&] { ++notices; }});
  std::vector<std::string> owned;
  Pluvio::GetPurchasedProducts([&](const auto& ids, const auto&, const PVBillingError*) { owned = ids; });
  Pluvio::Update(0.0);
  // The second Update would expose a repeated notice; one pending product at the start raises
  // exactly one.
  Pluvio::Update(0.0);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(owned, std::vector<std::string>{"vimbly.noads"});

  // A consumable is used up on confirmation.
  Pluvio::ConfirmPurchase({"coins.small"}, [](bool ok, const PVBillingError*) { EXPECT_TRUE(ok); });
  // Requested after the confirmation and answered by the same Update. coins.small is sold as a
  // Consumable, so it must not join the owned list.
  Pluvio::GetPurchasedProducts([&](const auto& ids, const auto&, const PVBillingError*) { owned = ids; });
  Pluvio::Update(0.0);
  EXPECT_EQ(owned, std::vector<std::string>{"vimbly.noads"});

  // The id is not among the configured products, yet a purchase that turns up this way raises the
  // notice again, taking the count from 1 to 2.
  Pluvio::SimulateNonConfirmedPurchase("vimbly.noads.gift");
  Pluvio::Update(0.0);
  EXPECT_EQ(notices, 2);
}

// Each row changes a single setting under "store" and states which of the three requests, buying,
// listing and restoring, then fails.
struct StoreFailureCase {
  const char* name;
  const char* storeKey;  // the setting changed in "store"
  nlohmann::json value;
  // Empty means that the purchase succeeds.
  std::optional<PVBillingErrorType> purchaseError;  // what buying the no-ads product answers
  bool productsFail;
  bool restoreFails;
};
// Printed by name: gtest would otherwise print the raw bytes, padding and pointers included.
void PrintTo(const StoreFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class StoreFailures : public KitTest, public ::testing::WithParamInterface<StoreFailureCase> {};

TEST_P(StoreFailures, AnswerWithAnErrorOnce) {
  const StoreFailureCase& c = GetParam();
  auto config = test::BaseKitConfig();
  config["store"][c.storeKey] = c.value;
  Start(config);
  std::optional<PVBillingErrorType> purchaseError;
  int purchases = 0;
  bool productsFailed = false, restoreFailed = false;
  Pluvio::PurchaseProduct(kNoAds,
                          [&](bool ok, const PVPurchasedProduct* p, const PVBillingError* e) {
                            ++purchases;
                            // Success and error exclude each other, and a product is handed over
                            // exactly when there is no error.
                            EXPECT_EQ(ok, e == nullptr);
                            EXPECT_EQ(p == nullptr, e != nullptr);
                            if (e) {
                              purchaseError = e->Type;
                              EXPECT_FALSE(e->ToString().empty());
                            }
                          },
                          {});
  Pluvio::GetAvailableProducts({kNoAds}, [&](const auto& products, const PVBillingError* e) {
    productsFailed = e != nullptr;
    if (e) {
      EXPECT_TRUE(products.empty());
    }
  });
  Pluvio::RestorePurchases(
      [&](const auto&, const auto&, const PVBillingError* e) { restoreFailed = e != nullptr; },
      PVRestorePopupDisplayMode::OnError);
  Pluvio::Update(0.0);
  // Needed next to the comparison below: an empty purchaseError would also result if the callback
  // had not run at all.
  EXPECT_EQ(purchases, 1);
  EXPECT_EQ(purchaseError, c.purchaseError);
  EXPECT_EQ(productsFailed, c.productsFail);
  EXPECT_EQ(restoreFailed, c.restoreFails);
}

// "available" set to false fails all three requests, while purchaseResult affects only buying and
// restoreResult only restoring. The RestoreError row therefore expects a purchase without an
// error.
INSTANTIATE_TEST_SUITE_P(Kit, StoreFailures,
                         ::testing::Values(StoreFailureCase{"StoreDown", "available", false,
                                                            PVBillingErrorType::StoreUnavailable, true, true},
                                           StoreFailureCase{"Cancelled", "purchaseResult", "cancelled",
                                                            PVBillingErrorType::UserCancelled, false, false},
                                           StoreFailureCase{"PurchaseError", "purchaseResult", "error",
                                                            PVBillingErrorType::Unknown, false, false},
                                           StoreFailureCase{"RestoreError", "restoreResult", "error",
                                                            std::nullopt, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(KitTest, UnknownProductsAndUnconfirmableConfirmationsFail) {
  // Neither check below expects Unknown, so a callback that does not run is noticed.
  PVBillingErrorType buy = PVBillingErrorType::Unknown, confirm = PVBillingErrorType::Unknown;
  Pluvio::PurchaseProduct({PVProductType::Consumable, "not.sold"},
                          [&](bool, const PVPurchasedProduct*, const PVBillingError* e) { buy = e->Type; },
                          {});
  Pluvio::ConfirmPurchase({"never.bought"}, [&](bool ok, const PVBillingError* e) {
    EXPECT_FALSE(ok);
    confirm = e->Type;
  });
  Pluvio::Update(0.0);
  EXPECT_EQ(buy, PVBillingErrorType::ProductUnavailable);
  EXPECT_EQ(confirm, PVBillingErrorType::ItemNotOwned);

  // A failed confirmation leaves the purchase pending.
  auto config = test::BaseKitConfig();
  config["store"]["confirmResult"] = "error";
  Start(config);
  // Bought without a callback: only the effect matters here, and the pending list below shows it.
  Pluvio::PurchaseProduct(kNoAds, {}, {});
  // Starts as true, so the false expected later has to come from the callback.
  bool ok = true;
  Pluvio::ConfirmPurchase({"vimbly.noads"}, [&](bool r, const PVBillingError*) { ok = r; });
  std::vector<PVPurchasedProduct> pending;
  Pluvio::GetNonConfirmedProducts([&](const auto& p, const PVBillingError*) { pending = p; });
  Pluvio::Update(0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(pending.size(), 1u);
}

TEST_F(KitTest, StoreBeforeInitializationIsUnavailable) {
  // Loads the settings but leaves out init. The request is still answered on the next Update, with
  // an error whose text joins the type and the reason.
  Start(test::BaseKitConfig(), PVStorage::Memory, /*init=*/false);
  std::string text;
  Pluvio::GetAvailableProducts(
      {kNoAds}, [&](const auto&, const PVBillingError* err) { text = err ? err->ToString() : ""; });
  Pluvio::Update(0.0);
  EXPECT_EQ(text, "StoreUnavailable: the kit is not initialized");
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

// In the window the store's own sheet is up first; the answer comes when it goes, as the settings
// or the test say (here a payment left waiting for confirmation).
TEST_F(KitTest, InTheWindowAPurchaseShowsTheStoreSheetThenAnswers) {
  auto config = test::BaseKitConfig();
  // The sheet has its own duration, separate from ads.placeholderSeconds.
  config["store"]["sheetSeconds"] = 0.5;
  config["products"][0]["title"] = "Remove ads";
  Start(config);
  Pluvio::SetPresentation(PVPresentation::Window);
  // Takes the place of the "success" that the settings give for purchaseResult.
  Pluvio::SetPurchaseResult(PVStoreResult::Unconfirmed);
  int answers = 0;
  bool success = true;
  Pluvio::PurchaseProduct(kNoAds,
                          [&](bool ok, const PVPurchasedProduct*, const PVBillingError* e) {
                            ++answers;
                            success = ok;
                            // A payment left waiting counts as a failure for the buyer and comes
                            // with an error, although the purchase is kept as pending.
                            EXPECT_NE(e, nullptr);
                          },
                          {});
  // The sheet uses the same slot as ads and is told apart by its kind. The pointer is read only
  // before frames run; after that CurrentAd is asked again.
  const PVAdPlaceholder* sheet = Pluvio::CurrentAd();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind, PVAdKind::StoreSheet);
  EXPECT_EQ(sheet->title, "Remove ads");
  EXPECT_EQ(sheet->detail, "$2.99");
  // 20 frames are about 0.33 s, so the 0.5 s sheet is still up; 15 more make about 0.58 s and it
  // has gone.
  Frames(20);
  EXPECT_EQ(answers, 0);
  Frames(15);
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(success);
  EXPECT_EQ(Pluvio::CurrentAd(), nullptr);
  std::vector<PVPurchasedProduct> pending;
  Pluvio::GetNonConfirmedProducts([&](const auto& p, const PVBillingError*) { pending = p; });
  Frames(1);
  ASSERT_EQ(pending.size(), 1u);
  // The store sheet is no ad: an interstitial right after it is not held back by a cooldown.
  EXPECT_TRUE(Pluvio::showInterstitial("ad_interstitial_restart"));
}

}  // namespace
}  // namespace cf
