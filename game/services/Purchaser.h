#pragma once
// The game's side of the kit's store: the registered products with their grant actions, the
// catalogue the store returned, buying, confirming, restoring.
//
// Start-up (Initialize): the catalogue, then the products already owned (each granted), then the
// purchases still waiting for confirmation (each confirmed, then granted). A start-up that failed
// leaves the purchaser uninitialised; Initialize may be called again (the controller does, on
// resume, with a back-off), and a start-up already under way is not started twice.
//
// Buying: OnPurchaseProcessingStarted, the store's purchase, its confirmation, the grant (the
// caller's callback gets true after the grant action), OnPurchaseProcessingEnded(true). Any
// failure, the confirmation's included, ends with OnPurchaseProcessingEnded(false) and the
// callback false. Buying while uninitialised or an unknown product: OnError, callback false,
// nothing asked of the store.
//
// Grants: the action registered for an id runs for every grant of that id (start-up, purchase,
// confirmation, restore); making the grant idempotent is the action's business.
//
// Every kit callback arrives later from the kit's Update; the purchaser may be destroyed before:
// the callbacks hold a weak token and do nothing then.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "kit/Pluvio.h"

namespace cf {

class Purchaser {
 public:
  using Grant = std::function<void()>;
  using Callback = std::function<void(bool)>;

  Purchaser();
  ~Purchaser();
  Purchaser(const Purchaser&) = delete;
  Purchaser& operator=(const Purchaser&) = delete;

  // Verbose log lines.
  bool DEBUG = false;

  void AddProduct(const PVProductInfo& info, Grant grant);
  std::vector<std::string> GetRegisteredProducts() const;

  void Initialize();
  bool IsInitialized() const { return _isInitialized; }
  bool IsInitializing() const { return _initializing; }

  void BuyProduct(const std::string& id, Callback callback, const PVPurchaseOptions& options);
  std::string GetPrice(const std::string& id) const;
  void RestorePurchases(Callback finished = nullptr);
  void RequestNonConfirmedProducts();
  void ConfirmPurchasedProduct(const PVPurchasedProduct& product, Callback callback = nullptr);

  Event<bool, const std::string&, const std::vector<PVPurchasedProduct>&> OnPendingProductsFetched;
  Event<> OnPurchaserInitialized;
  Event<> OnPurchaseProcessingStarted;
  Event<> OnRestoreStarted;
  Event<bool> OnPurchaseProcessingEnded;
  Event<> OnError;
  // The start-up failed (the catalogue or the owned products); the controller schedules a retry.
  Event<> OnInitializeFailed;

 private:
  void OnPurchaseProduct(const std::string& id, const Callback& callback);
  void OnProductsFetched(const std::vector<PVProduct>& products, const PVBillingError* error);
  void OnOwnedFetched(const std::vector<std::string>& ids,
                      const std::vector<PVInAppSubscription>& subscriptions, const PVBillingError* error);
  void OnPurchased(const std::string& id, const Callback& callback, bool success,
                   const PVPurchasedProduct* bought, const PVBillingError* error);
  void Debug(const std::string& line) const;
  const PVProduct* FindFetched(const std::string& id) const;

  bool _isInitialized = false;
  bool _initializing = false;
  std::vector<PVProductInfo> _products;
  std::vector<std::pair<std::string, Grant>> _onPurchaseCallbacks;
  std::vector<PVProduct> _pvProducts;
  std::shared_ptr<Purchaser*> _alive;
};

}  // namespace cf
