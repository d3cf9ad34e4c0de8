/*
 * Owns the process's single purchaser and ties it to the rest of the game: the no-ads grant, the
 * blocking popup, analytics and the retry after a failed start-up. Start registers the product,
 * subscribes to the purchaser's and the application's events and begins the store start-up. A
 * grant from any route comes back through GrantNoAds, which updates the kit and the stored flag,
 * then tells the listeners. The screen a purchase began on travels in _lastPurchaseContext from
 * PurchaseNoAds to that grant.
 */
#include "game/services/PurchasesController.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/PluvioApp.h"
#include "game/services/Purchases.h"

namespace cf {
namespace {
std::unique_ptr<PurchasesController>& Slot() {
  static std::unique_ptr<PurchasesController> controller;
  return controller;
}
// Kept apart from the controller, so the popup calls can be set before Init and outlast
// DestroyInstance. Either may be empty, in which case nothing is shown or hidden.
BlockingPopupCalls& Popup() {
  static BlockingPopupCalls calls;
  return calls;
}
// Reads the live progress when there is one, otherwise the settings key, where a missing entry
// counts as not purchased.
bool NoAdsFlagStored() {
  if (GameData::HasInst()) return GameData::Inst().IsNoAdsPurchased();
  return SettingsStore::Instance().GetInt(GameData::KeyNoAdsPurchased, 0) == 1;
}
void StoreNoAdsFlag(bool on) {
  // The loader starts purchases before the game progress exists; an early grant goes to the store
  // under the same key, where the progress reads it when it is made.
  if (GameData::HasInst() && on) {
    GameData::Inst().SetNoAdsPurchased();
    return;
  }
  SettingsStore::Instance().SetInt(GameData::KeyNoAdsPurchased, on ? 1 : 0);
  SettingsStore::Instance().Save();
}
PVPurchaseOptions StoreOptions() {
  PVPurchaseOptions options;
  options.Store = PVPurchaseStore::AppStore;
  return options;
}
}  // namespace

PurchasesController* PurchasesController::Inst() {
  return Slot().get();
}

PurchasesController& PurchasesController::Init() {
  if (PurchasesController* live = Inst()) {
    Log::Warning("PurchasesController: already started; the second start is ignored");
    return *live;
  }
  // The slot is filled before Start runs, so Inst() already finds the controller during anything
  // Start sets off.
  Slot().reset(new PurchasesController());
  Slot()->Start();
  return *Slot();
}

void PurchasesController::DestroyInstance() {
  Slot().reset();
}

void PurchasesController::SetBlockingPopup(BlockingPopupCalls calls) {
  Popup() = std::move(calls);
}

void PurchasesController::ShowPopup(const std::string& key, float seconds, bool loading) {
  if (Popup().show) Popup().show(key, seconds, loading);
}

void PurchasesController::HidePopup() {
  if (Popup().hide) Popup().hide();
}

PurchasesController::PurchasesController() : _purchaser(std::make_unique<Purchaser>()) {}

PurchasesController::~PurchasesController() = default;

void PurchasesController::Start() {
  PVProductInfo noAds;
  noAds.Id = Purchases::NO_ADS;
  noAds.Type = PVProductType::NonConsumable;
  // Must come before Initialize, which sends the registered products to the store as the list to
  // fetch.
  _purchaser->AddProduct(noAds, [this] { GrantNoAds(); });
  // The wait is counted from the start of a try, not from the moment it failed.
  _lastAttemptAt = Time::UnscaledTime();
  // Subscribed ahead of Initialize so that no failure of the first try can be missed.
  _initFailed = _purchaser->OnInitializeFailed.Subscribe([this] { OnInitializeFailed(); });
  _purchaser->Initialize();
  _nonConfirmed = PluvioApp::OnNonConfirmedPurchaseReceived().Subscribe(
      [this] { _purchaser->RequestNonConfirmedProducts(); });
  _pending = _purchaser->OnPendingProductsFetched.Subscribe(
      [this](bool ok, const std::string&, const std::vector<PVPurchasedProduct>& products) {
        // A failed fetch keeps the list from the last good one.
        if (ok) _pendingProducts = products;
      });
  _started =
      _purchaser->OnPurchaseProcessingStarted.Subscribe([] { ShowPopup(MessageConnecting, 10.0f, true); });
  _restoreStarted = _purchaser->OnRestoreStarted.Subscribe([] { ShowPopup(MessageRestoring, 2.5f, true); });
  // Success takes the connecting popup down; failure puts the error message up for 1.5 seconds
  // instead.
  _ended = _purchaser->OnPurchaseProcessingEnded.Subscribe([](bool success) {
    if (success)
      HidePopup();
    else
      ShowPopup(MessageError, 1.5f, false);
  });
  _error = _purchaser->OnError.Subscribe([] { ShowPopup(MessageUnavailable, 1.5f, false); });
  _pause = PluvioApp::OnApplicationPause().Subscribe([this](bool paused) {
    if (!paused) OnResume();
  });
}

void PurchasesController::OnInitializeFailed() {
  // The first failure sets the starting delay and each later one doubles it up to the cap, so a
  // start of 10 would run 10, 20, 40.
  _retryDelay = _retryDelay <= 0.0f ? RetryFirstSeconds : std::min(RetryMaxSeconds, _retryDelay * 2.0f);
  Log::Warning(
      fmt::format("PurchasesController: the store did not start; asking again on resume, {} s after "
                  "this try at the earliest",
                  _retryDelay));
}

void PurchasesController::OnResume() {
  // A delay of zero means no start-up has failed yet, so there is nothing to retry.
  if (_purchaser->IsInitialized() || _purchaser->IsInitializing() || _retryDelay <= 0.0f) return;
  const double now = Time::UnscaledTime();
  // With a delay of 8 s and a try begun at 100 s, a resume at 105 s does nothing and one at 108 s
  // asks again. No timer runs in between; only a resume leads here.
  if (now - _lastAttemptAt < _retryDelay) return;
  _lastAttemptAt = now;
  Log::Info("PurchasesController: asking the store again");
  _purchaser->Initialize();
}

void PurchasesController::GrantNoAds() {
  // A purchase reports once, with the screen it came from; the screen is forgotten either way.
  std::optional<std::string> context = std::move(_lastPurchaseContext);
  // Moving out of an optional leaves it engaged, so without the reset a later grant would report a
  // screen again.
  _lastPurchaseContext.reset();
  // Both records must already agree before the grant is skipped. If the kit or the stored flag
  // lacks it, both are written and the listeners told, which makes the repeated grants of each
  // start-up harmless.
  if (Pluvio::isPremium() && NoAdsFlagStored()) return;
  Pluvio::enablePremium();
  StoreNoAdsFlag(true);
  _noAdsPurchased.Raise(true);
  if (context) AnalyticsEvents::PurchaseNoAds(*context);
}

bool PurchasesController::IsInitialized() const {
  return _purchaser->IsInitialized();
}

// Sets the status directly, with no purchase behind it: listeners are told even if nothing
// changed, and no purchase is reported to analytics.
void PurchasesController::ChangeNoAdsStatus(bool isPurchased) {
  if (isPurchased)
    Pluvio::enablePremium();
  else
    Pluvio::disablePremium();
  StoreNoAdsFlag(isPurchased);
  _noAdsPurchased.Raise(isPurchased);
}

std::string PurchasesController::GetPrice(const std::string& purchaseId) const {
  return _purchaser->GetPrice(purchaseId);
}

void PurchasesController::BuyProduct(const std::string& id, std::function<void(bool)> callback) {
  _purchaser->BuyProduct(id, std::move(callback), StoreOptions());
}

std::vector<std::string> PurchasesController::GetRegisteredProducts() const {
  return _purchaser->GetRegisteredProducts();
}

void PurchasesController::RestorePurchases() {
  // What a restore finds was bought before: it is granted, never reported as a purchase now.
  _lastPurchaseContext.reset();
  _purchaser->RestorePurchases();
}

// Answers from the kit's premium state, not from the stored flag.
bool PurchasesController::HasNoAds() const {
  return Pluvio::isPremium();
}

Subscription PurchasesController::AddNoAdsPurchasedListener(std::function<void(bool)> listener) {
  return _noAdsPurchased.Subscribe(std::move(listener));
}

void PurchasesController::PurchaseNoAds(const std::string& purchaseContext,
                                        std::function<void(bool)> callback) {
  // Set before buying because the grant, which reads it, runs ahead of the callback below. A
  // refused purchase calls back with false and clears it.
  _lastPurchaseContext = purchaseContext;
  _purchaser->BuyProduct(
      Purchases::NO_ADS,
      [this, callback = std::move(callback)](bool success) {
        // A purchase that did not go through keeps no screen for a later grant to report.
        if (!success) _lastPurchaseContext.reset();
        if (callback) callback(success);
      },
      StoreOptions());
}

void PurchasesController::ConfirmPurchasedProduct(const PVPurchasedProduct& product) {
  _purchaser->ConfirmPurchasedProduct(product);
  _pendingProducts.erase(std::remove_if(_pendingProducts.begin(), _pendingProducts.end(),
                                        [&](const PVPurchasedProduct& p) { return p.Id == product.Id; }),
                         _pendingProducts.end());
}

}  // namespace cf
