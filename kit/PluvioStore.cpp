// The simulated store: products and prices from the kit settings, purchases that wait for
// confirmation, owned products kept in the kit's own storage. Every answer comes from Update.
#include <algorithm>

#include "engine/core/Log.h"
#include "kit/KitState.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

// With no default label in the switch, a compiler that checks enum switches can point out a type
// added to PVBillingErrorType but not named here.
const char* TypeName(PVBillingErrorType t) {
  switch (t) {
    case PVBillingErrorType::Unknown:
      return "Unknown";
    case PVBillingErrorType::StoreUnavailable:
      return "StoreUnavailable";
    case PVBillingErrorType::UserCancelled:
      return "UserCancelled";
    case PVBillingErrorType::ProductUnavailable:
      return "ProductUnavailable";
    case PVBillingErrorType::ItemAlreadyOwned:
      return "ItemAlreadyOwned";
    case PVBillingErrorType::ItemNotOwned:
      return "ItemNotOwned";
    case PVBillingErrorType::DeveloperError:
      return "DeveloperError";
  }
  // Reached only by a value that matches none of the cases above, such as a number cast to the
  // enum.
  return "Unknown";
}

PVBillingError Error(PVBillingErrorType type, std::string message) {
  PVBillingError e;
  e.Type = type;
  e.Message = std::move(message);
  return e;
}

// The store answers nothing useful before the kit is up or when the settings switch it off.
bool StoreDown(PVBillingError& error) {
  // The order decides which message the caller gets: before initialization the settings are not
  // consulted at all. `error` is written only when the result is true, so callers can go on to
  // fill it with a failure of their own.
  if (!kit::State().initialized) {
    error = Error(PVBillingErrorType::StoreUnavailable, "the kit is not initialized");
    return true;
  }
  if (!kit::Config().storeAvailable) {
    error = Error(PVBillingErrorType::StoreUnavailable, "the store is not available");
    return true;
  }
  return false;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::string PVBillingError::ToString() const {
  // Joins type and message, so a cancelled purchase reads "UserCancelled: the purchase was
  // cancelled".
  return std::string(TypeName(Type)) + ": " + Message;
}

void Pluvio::GetAvailableProducts(const std::vector<PVProductInfo>& products, PVProductsCallback callback) {
  PVBillingError error;
  if (StoreDown(error)) {
    // The lambda holds its own copy of `error`, because the local one is gone by the time the
    // answer is delivered. The pointer handed to the callback is therefore good only during that
    // call; a receiver that wants the error later has to copy it. An empty callback is accepted,
    // and the answer is then dropped.
    kit::Later([callback = std::move(callback), error] {
      if (callback) callback({}, &error);
    });
    return;
  }
  // Like a real store, products it does not sell are left out of the answer.
  std::vector<PVProduct> found;
  // The products are copied out of the settings now, so the answer reflects the moment of the
  // request. It keeps the order asked for, and an id asked for twice is answered twice.
  for (const PVProductInfo& info : products)
    if (const PVProduct* p = kit::Config().FindProduct(info.Id)) found.push_back(*p);
  kit::Later([callback = std::move(callback), found = std::move(found)] {
    if (callback) callback(found, nullptr);
  });
}

void Pluvio::GetPurchasedProducts(PVPurchasedProductsCallback callback) {
  PVBillingError error;
  if (StoreDown(error)) {
    kit::Later([callback = std::move(callback), error] {
      if (callback) callback({}, {}, &error);
    });
    return;
  }
  // The owned list is read when the call is made, not when the answer is delivered, so a
  // confirmation made in between does not show up in it. The second list is passed empty on
  // success as well as on failure.
  kit::Later([callback = std::move(callback), owned = kit::ReadIdList(kit::kKeyOwnedProducts)] {
    if (callback) callback(owned, {}, nullptr);
  });
}

void Pluvio::GetNonConfirmedProducts(PVNonConfirmedProductsCallback callback) {
  PVBillingError error;
  if (StoreDown(error)) {
    kit::Later([callback = std::move(callback), error] {
      if (callback) callback({}, &error);
    });
    return;
  }
  std::vector<PVPurchasedProduct> pending;
  // One entry is made for each stored id, so an id that stands in the list twice is reported
  // twice, each to be confirmed separately.
  for (const std::string& id : kit::ReadIdList(kit::kKeyPendingProducts))
    pending.push_back(PVPurchasedProduct{id});
  kit::Later([callback = std::move(callback), pending = std::move(pending)] {
    if (callback) callback(pending, nullptr);
  });
}

void Pluvio::PurchaseProduct(const PVProductInfo& product, PVPurchaseCallback callback,
                             const PVPurchaseOptions&, const std::string*, const std::string*,
                             const std::string*) {
  PVBillingError error;
  // From here on `failed` means that an error is already chosen. Each later check is guarded by
  // it, so the first failure wins and its message is not overwritten.
  bool failed = StoreDown(error);
  // `sold` stays null when the store is down or does not sell the product. The checks below rely
  // on this: `sold` is dereferenced only after `failed` or `sheet` has ruled null out.
  const PVProduct* sold = failed ? nullptr : kit::Config().FindProduct(product.Id);
  if (!failed && !sold) {
    error = Error(PVBillingErrorType::ProductUnavailable, "product \"" + product.Id + "\" is not sold");
    failed = true;
  }
  // A non-consumable can be bought once, and a purchase still awaiting confirmation counts as
  // well; otherwise a second payment could be taken before the first is confirmed. Consumables
  // skip this check and may be pending several times over.
  if (!failed && sold->Type == PVProductType::NonConsumable &&
      (Contains(kit::ReadIdList(kit::kKeyOwnedProducts), product.Id) ||
       Contains(kit::ReadIdList(kit::kKeyPendingProducts), product.Id))) {
    error = Error(PVBillingErrorType::ItemAlreadyOwned, "product \"" + product.Id + "\" is already owned");
    failed = true;
  }
  // The simulated result is taken from the settings only when the checks above passed.
  const kit::Outcome outcome = failed ? kit::Outcome::Error : kit::Config().purchaseResult;
  if (!failed && outcome == kit::Outcome::Cancelled) {
    error = Error(PVBillingErrorType::UserCancelled, "the purchase was cancelled");
    failed = true;
  } else if (!failed && outcome == kit::Outcome::Error) {
    error = Error(PVBillingErrorType::Unknown, "the store reported an error (simulated)");
    failed = true;
  } else if (!failed && outcome == kit::Outcome::Unconfirmed) {
    // `failed` is deliberately left false here: the payment exists, so the product is recorded as
    // pending below, although the callback gets false and this error.
    error =
        Error(PVBillingErrorType::Unknown, "the payment is waiting for the store's confirmation (simulated)");
  }
  // The store's own sheet comes first in the window (not when the store cannot even be asked).
  const bool sheet = sold && kit::State().presentation == PVPresentation::Window &&
                     kit::Config().storeSheetSeconds > 0 && !kit::State().currentAd;
  // Delivers the answer in one of two ways: through Later, or as the completion of a sheet placed
  // in `currentAd`. `sheet` requires that `currentAd` was empty, so no ad already showing is
  // replaced. A cancelled or already owned purchase of a sold product shows the sheet too, since
  // only `sold` matters, not `failed`.
  auto answer = [sheet](std::function<void()> deliver) {
    if (!sheet) return kit::Later(std::move(deliver));
    kit::ShowingAd screen;
    screen.view.kind = PVAdKind::StoreSheet;
    screen.view.durationSeconds = screen.view.remainingSeconds = kit::Config().storeSheetSeconds;
    screen.complete = std::move(deliver);
    kit::State().currentAd = std::move(screen);
  };
  const bool paid = !failed;
  if (paid) {
    // Bought but not confirmed: it stays pending, also across restarts, until ConfirmPurchase.
    auto pending = kit::ReadIdList(kit::kKeyPendingProducts);
    // Stored before the answer is handed over, so the callback can call ConfirmPurchase straight
    // away and find the id. Nothing here filters duplicates: buying a consumable "coins" twice
    // appends it twice.
    pending.push_back(product.Id);
    kit::WriteIdList(kit::kKeyPendingProducts, pending);
  }
  if (failed || outcome == kit::Outcome::Unconfirmed) {
    Log::Info("[Pluvio] purchase of \"" + product.Id + "\" " + (failed ? "failed: " : "left pending: ") +
              error.ToString());
    answer([callback = std::move(callback), error] {
      if (callback) callback(false, nullptr, &error);
    });
  } else {
    Log::Info("[Pluvio] purchased \"" + product.Id + "\"; waiting for confirmation");
    // `bought` lives inside the lambda, so its pointer, too, is valid only while the callback
    // runs.
    answer([callback = std::move(callback), bought = PVPurchasedProduct{product.Id}] {
      if (callback) callback(true, &bought, nullptr);
    });
  }
  // The sheet was created by `answer` just above, and its text is filled in afterwards. A product
  // without a configured title is shown under its id.
  if (sheet && kit::State().currentAd) {
    PVAdPlaceholder& view = kit::State().currentAd->view;
    view.place = product.Id;
    view.detail = sold->LocalizedPrice;
    auto title = kit::Config().productTitles.find(product.Id);
    view.title = title != kit::Config().productTitles.end() ? title->second : product.Id;
  }
}

void Pluvio::ConfirmPurchase(const PVPurchasedProduct& product, PVConfirmCallback callback) {
  PVBillingError error;
  bool failed = StoreDown(error);
  // When the store is down the list is left empty, so `it` equals end(), and the `!failed` test
  // keeps the store's error from being replaced by ItemNotOwned.
  auto pending = failed ? std::vector<std::string>() : kit::ReadIdList(kit::kKeyPendingProducts);
  auto it = std::find(pending.begin(), pending.end(), product.Id);
  if (!failed && it == pending.end()) {
    error = Error(PVBillingErrorType::ItemNotOwned, "nothing to confirm for \"" + product.Id + "\"");
    failed = true;
  }
  if (!failed && kit::Config().confirmResult != kit::Outcome::Success) {
    error = Error(PVBillingErrorType::Unknown, "the store could not confirm the purchase (simulated)");
    failed = true;
  }
  // Leaves before anything is written, so a purchase that could not be confirmed stays pending and
  // can be confirmed by a later call.
  if (failed) {
    kit::Later([callback = std::move(callback), error] {
      if (callback) callback(false, &error);
    });
    return;
  }
  // Removes a single entry: with "coins" pending twice, one confirmation leaves one. `it` is still
  // valid because the list has not changed since the search.
  pending.erase(it);
  kit::WriteIdList(kit::kKeyPendingProducts, pending);
  // The product may have left the settings since it was bought. `sold` is then null and the
  // purchase is kept as owned, not treated as used up.
  const PVProduct* sold = kit::Config().FindProduct(product.Id);
  // Consumables are used up on confirmation; anything else stays owned.
  if (!sold || sold->Type == PVProductType::NonConsumable) {
    auto owned = kit::ReadIdList(kit::kKeyOwnedProducts);
    // Keeps an id from being listed twice as owned.
    if (!Contains(owned, product.Id)) owned.push_back(product.Id);
    kit::WriteIdList(kit::kKeyOwnedProducts, owned);
  }
  kit::Later([callback = std::move(callback)] {
    if (callback) callback(true, nullptr);
  });
}

void Pluvio::RestorePurchases(PVPurchasedProductsCallback callback, PVRestorePopupDisplayMode mode) {
  PVBillingError error;
  bool failed = StoreDown(error);
  if (!failed && kit::Config().restoreResult != kit::Outcome::Success) {
    error = Error(PVBillingErrorType::Unknown, "the store could not restore purchases (simulated)");
    failed = true;
  }
  std::vector<std::string> owned =
      failed ? std::vector<std::string>() : kit::ReadIdList(kit::kKeyOwnedProducts);
  // The popup is only a log line. Always logs success and failure alike, OnError only a failure;
  // the callback below is answered in every mode.
  if (mode == PVRestorePopupDisplayMode::Always || (failed && mode == PVRestorePopupDisplayMode::OnError))
    Log::Info(failed ? "[Pluvio] restore popup: " + error.ToString()
                     : "[Pluvio] restore popup: " + std::to_string(owned.size()) + " purchase(s) restored");
  kit::Later([callback = std::move(callback), owned = std::move(owned), error, failed] {
    if (callback) callback(owned, {}, failed ? &error : nullptr);
  });
}

}  // namespace cf
