#pragma once
// The events sent straight to the publisher kit, each with its values in the one form the
// analytics expect (a "param" is a 64-bit integer, an "extra" a string; unlisted params are 0 and
// unlisted extras empty). Callers pick the event; the form lives here.
#include <cstdint>
#include <string>

namespace cf {

class AnalyticsEvents {
 public:
  // Once per installation, at the first game scene start.
  static void ApplicationLoaded();
  // A soft currency change: income when `change` > 0 (amount = change), otherwise outcome
  // (amount = -change, so a change of 0 is an outcome of 0); total = the balance before.
  static void SoftCurrencyChanged(int change, int balanceBefore, const std::string& source);
  // A rewarded offer is shown at `place`.
  static void RewardedOffer(const std::string& place);

  // Purchases.
  static void PurchaseNoAds(const std::string& context);
  static void IapProductsError(std::int64_t productsReturned, const std::string& errorText);
  static void IapOwnedProductsError(std::int64_t ownedIds, std::int64_t subscriptions,
                                    const std::string& message);
  static void IapNonConfirmedError(std::int64_t products, const std::string& message);
  static void IapPurchaseError(const std::string& errorText, const std::string& productId);
  static void IapConfirmError(const std::string& message);
  static void IapRestoreError(std::int64_t ids, std::int64_t subscriptions, const std::string& message);

  // Platform sign-in.
  static void PauthStarted();
  static void PauthUiRequired();
  static void PauthSuccess(bool silent, const std::string& playerId, const std::string& gamePlayerId);
  // -2 is "cancelled", -1 "silent_only" (both with param1 0); any other code is an "error" with
  // the code and the message ("unknown" when empty).
  static void PauthFailed(int code, const std::string& message);
  static void PauthDisabled();
  static void PauthTimeout();

  // Interstitial countdown popup.
  static void InterstitialPopupShow(int countdownAsPassed, const std::string& place);
  // `eventName` is the hide event the popup was closed with; `rewardPlace` may be empty.
  static void InterstitialPopupHidden(const std::string& eventName, const std::string& place,
                                      const std::string& rewardPlace);
  static void InterstitialPopupSkip(const std::string& newPlace, const std::string& placeCountingDown);
};

}  // namespace cf
