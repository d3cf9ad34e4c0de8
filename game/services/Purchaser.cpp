/*
 * Runs the store conversation as a chain of kit callbacks, each step started by the answer to the
 * one before. Start-up goes from the catalogue to the owned products to the unconfirmed ones; a
 * purchase goes from the store to its confirmation. Successful paths meet in OnPurchaseProduct,
 * which runs the grant registered for the id, so products must be added before Initialize asks for
 * them. Two flags guard the order: _initializing blocks a second start-up, and _isInitialized
 * opens prices, buying and restoring. Callbacks reach the object only through the _alive token.
 */
#include "game/services/Purchaser.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/services/AnalyticsEvents.h"

namespace cf {
namespace {
std::int64_t Count(std::size_t n) {
  return static_cast<std::int64_t>(n);
}
// Takes null because a purchase can fail without an error object, when success is false or no
// product came back; the text is then empty.
std::string Text(const PVBillingError* e) {
  return e ? e->ToString() : std::string();
}
std::string Message(const PVBillingError* e) {
  return e ? e->Message : std::string();
}
// The purchaser a kit callback belongs to, or null once it is gone.
Purchaser* Live(const std::weak_ptr<Purchaser*>& alive) {
  // A lock that fails and a token already set to null both come out as null, so callers need one
  // test.
  auto token = alive.lock();
  return token ? *token : nullptr;
}
}  // namespace

// The token holds the address of this object, which stays right because the class can be neither
// copied nor assigned.
Purchaser::Purchaser() : _alive(std::make_shared<Purchaser*>(this)) {}

Purchaser::~Purchaser() {
  *_alive = nullptr;
}

void Purchaser::Debug(const std::string& line) const {
  if (DEBUG) Log::Info(line);
}

// The first registration of an id wins: a duplicate is dropped together with its grant.
// OnPurchaseProduct relies on this when it stops at the first match.
void Purchaser::AddProduct(const PVProductInfo& info, Grant grant) {
  for (const PVProductInfo& p : _products)
    if (p.Id == info.Id) {
      Debug("[P] Adding duplicate id : " + info.Id);
      return;
    }
  _products.push_back(info);
  _onPurchaseCallbacks.emplace_back(info.Id, std::move(grant));
}

std::vector<std::string> Purchaser::GetRegisteredProducts() const {
  std::vector<std::string> ids;
  for (const PVProductInfo& p : _products) ids.push_back(p.Id);
  return ids;
}

// The result points into _pvProducts and is valid only until the next catalogue answer replaces
// that list.
const PVProduct* Purchaser::FindFetched(const std::string& id) const {
  for (const PVProduct& p : _pvProducts)
    if (p.Id == id) return &p;
  return nullptr;
}

std::string Purchaser::GetPrice(const std::string& id) const {
  if (!_isInitialized) return "";
  const PVProduct* p = FindFetched(id);
  return p ? p->LocalizedPrice : "";
}

void Purchaser::Initialize() {
  if (_isInitialized || _initializing) return;
  // Set before the request goes out, so a second Initialize returns at once until the chain ends
  // in a failure or in OnOwnedFetched.
  _initializing = true;
  std::weak_ptr<Purchaser*> alive = _alive;
  Pluvio::GetAvailableProducts(_products,
                               [alive](const std::vector<PVProduct>& products, const PVBillingError* error) {
                                 if (Purchaser* p = Live(alive)) p->OnProductsFetched(products, error);
                               });
}

void Purchaser::OnProductsFetched(const std::vector<PVProduct>& products, const PVBillingError* error) {
  if (error) {
    _initializing = false;
    Log::Error("[P] Purchase initialize failed. Reasons: " + error->ToString());
    AnalyticsEvents::IapProductsError(Count(products.size()), error->ToString());
    OnInitializeFailed.Raise();
    return;
  }
  // Prices and buying open here, while _initializing stays true until the owned products are
  // answered; an error there closes them again.
  _isInitialized = true;
  _pvProducts = products;
  std::weak_ptr<Purchaser*> alive = _alive;
  Pluvio::GetPurchasedProducts([alive](const std::vector<std::string>& ids,
                                       const std::vector<PVInAppSubscription>& subscriptions,
                                       const PVBillingError* ownedError) {
    if (Purchaser* p = Live(alive)) p->OnOwnedFetched(ids, subscriptions, ownedError);
  });
}

void Purchaser::OnOwnedFetched(const std::vector<std::string>& ids,
                               const std::vector<PVInAppSubscription>& subscriptions,
                               const PVBillingError* error) {
  // Cleared ahead of both outcomes, so a listener of OnInitializeFailed could call Initialize
  // again and not be turned away.
  _initializing = false;
  if (error) {
    AnalyticsEvents::IapOwnedProductsError(Count(ids.size()), Count(subscriptions.size()), error->Message);
    Log::Error("[P] GetPurchasedProducts error: " + error->ToString());
    // The catalogue is there, but what the player owns is not known: the start-up is asked again
    // later instead of selling what may be owned already.
    _isInitialized = false;
    OnInitializeFailed.Raise();
    return;
  }
  // Owned products are granted before OnPurchaserInitialized is raised, so its listeners already
  // see what the player has. No callback is passed, as nobody is waiting on these grants.
  for (const std::string& id : ids) OnPurchaseProduct(id, nullptr);
  for (const PVInAppSubscription& sub : subscriptions) OnPurchaseProduct(sub.ProductId, nullptr);
  OnPurchaserInitialized.Raise();
  RequestNonConfirmedProducts();
}

void Purchaser::RequestNonConfirmedProducts() {
  std::weak_ptr<Purchaser*> alive = _alive;
  Pluvio::GetNonConfirmedProducts(
      [alive](const std::vector<PVPurchasedProduct>& products, const PVBillingError* error) {
        Purchaser* live = Live(alive);
        if (!live) return;
        Purchaser& p = *live;
        if (error) {
          p.OnPendingProductsFetched.Raise(false, "GetNonConfirmedProducts error: " + error->Message, {});
          AnalyticsEvents::IapNonConfirmedError(Count(products.size()), error->Message);
          Log::Error("Purchaser:  GetNonConfirmedProducts error: " + error->ToString());
          return;
        }
        // Listeners get the whole list before the first confirmation is asked for. An empty list
        // still reports success and confirms nothing.
        p.OnPendingProductsFetched.Raise(true, "Success", products);
        for (const PVPurchasedProduct& product : products) p.ConfirmPurchasedProduct(product);
      });
}

void Purchaser::ConfirmPurchasedProduct(const PVPurchasedProduct& product, Callback callback) {
  std::weak_ptr<Purchaser*> alive = _alive;
  // The id is copied into the callback because the product reference may be gone when the answer
  // arrives.
  Pluvio::ConfirmPurchase(product, [alive, id = product.Id, callback = std::move(callback)](
                                       bool success, const PVBillingError* error) {
    Purchaser* live = Live(alive);
    if (!live) return;
    Purchaser& p = *live;
    // Success counts only without an error; a true that comes with an error object is handled as a
    // failure.
    if (success && !error) {
      p.OnPurchaseProduct(id, callback);
      return;
    }
    AnalyticsEvents::IapConfirmError(Message(error));
    Log::Error("Purchaser: PurchaseInAppProduct error: " + Message(error));
    if (callback) callback(false);
  });
}

// The grant runs before the callback, so a caller told true finds the product already granted. An
// id with no registered grant still gets true, since the store's side went through.
void Purchaser::OnPurchaseProduct(const std::string& id, const Callback& callback) {
  for (const auto& [productId, grant] : _onPurchaseCallbacks)
    if (productId == id && grant) {
      grant();
      break;
    }
  if (callback) callback(true);
}

void Purchaser::BuyProduct(const std::string& id, Callback callback, const PVPurchaseOptions& options) {
  // The lookup is in the fetched catalogue, not the registered list: a product that was registered
  // but not returned by the store is refused like an unknown one.
  const PVProduct* product = _isInitialized ? FindFetched(id) : nullptr;
  if (!product) {
    Debug(_isInitialized ? "[P] Product ( " + id + " ) not found or not available"
                         : "[P] Purchaser not initialized.");
    OnError.Raise();
    if (callback) callback(false);
    return;
  }
  OnPurchaseProcessingStarted.Raise();
  // Id and type are taken from the store's catalogue entry, not from what AddProduct was given.
  PVProductInfo info;
  info.Id = product->Id;
  info.Type = product->Type;
  std::weak_ptr<Purchaser*> alive = _alive;
  Pluvio::PurchaseProduct(
      info,
      [alive, id, callback = std::move(callback)](bool success, const PVPurchasedProduct* bought,
                                                  const PVBillingError* error) {
        if (Purchaser* p = Live(alive)) p->OnPurchased(id, callback, success, bought, error);
      },
      options);
}

void Purchaser::OnPurchased(const std::string& id, const Callback& callback, bool success,
                            const PVPurchasedProduct* bought, const PVBillingError* error) {
  // A missing product counts as a failure even with success true, because the confirmation below
  // needs it.
  if (!success || !bought || error) {
    AnalyticsEvents::IapPurchaseError(Text(error), id);
    OnPurchaseProcessingEnded.Raise(false);
    if (callback) callback(false);
    Log::Error("[P] PurchaseProduct error: " + Message(error));
    return;
  }
  std::weak_ptr<Purchaser*> alive = _alive;
  // The id captured is the one the caller asked to buy, and the grant goes by it rather than by
  // the id in the store's answer.
  Pluvio::ConfirmPurchase(*bought, [alive, id, callback](bool confirmed, const PVBillingError* confirmError) {
    Purchaser* p = Live(alive);
    if (!p) return;
    if (confirmed && !confirmError) {
      // Grant and callback come first, so listeners of the ended event find the purchase fully
      // applied.
      p->OnPurchaseProduct(id, callback);
      p->OnPurchaseProcessingEnded.Raise(true);
      return;
    }
    // The connecting popup must not hang on for its full time: the purchase is over.
    if (callback) callback(false);
    AnalyticsEvents::IapConfirmError(Message(confirmError));
    Log::Error("Purchaser: PurchaseInAppProduct error: " + Message(confirmError));
    p->OnPurchaseProcessingEnded.Raise(false);
  });
}

void Purchaser::RestorePurchases(Callback finished) {
  if (!_isInitialized) {
    Debug("[P] RestorePurchases FAIL. Not initialized.");
    OnError.Raise();
    if (finished) finished(false);
    return;
  }
  OnRestoreStarted.Raise();
  std::weak_ptr<Purchaser*> alive = _alive;
  Pluvio::RestorePurchases(
      [alive, finished = std::move(finished)](const std::vector<std::string>& ids,
                                              const std::vector<PVInAppSubscription>& subscriptions,
                                              const PVBillingError* error) {
        Purchaser* live = Live(alive);
        if (!live) return;
        Purchaser& p = *live;
        // Capturing by reference is enough because finish is called only before this callback
        // returns.
        auto finish = [&p, &finished](bool ok) {
          p.Debug(std::string("[P] RestorePurchases continuing: ") + (ok ? "True" : "False") +
                  ". If no further messages, no purchases available to restore.");
          p.Debug(ok ? "[P] RestorePurchase OK" : "[P] RestorePurchase FAIL");
          if (finished) finished(ok);
        };
        if (error) {
          AnalyticsEvents::IapRestoreError(Count(ids.size()), Count(subscriptions.size()), error->Message);
          Log::Error("PurchaseManager: RestorePurchases error: " + error->ToString());
          p.OnError.Raise();
          // On an error the ids are counted for analytics but none of them is granted.
          finish(false);
          return;
        }
        for (const std::string& id : ids) p.OnPurchaseProduct(id, nullptr);
        for (const PVInAppSubscription& s : subscriptions) p.OnPurchaseProduct(s.ProductId, nullptr);
        // Also true when both lists are empty: a restore that found nothing is still a restore
        // that worked.
        finish(true);
      },
      PVRestorePopupDisplayMode::Always);
}

}  // namespace cf
