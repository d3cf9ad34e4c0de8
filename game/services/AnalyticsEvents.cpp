/*
 * Translates game, purchase, sign-in and popup occasions into publisher kit events. The methods
 * are stateless and send at once; most go through the kit's generic trackEvent with a name from
 * AnalyticsConstants.h, while loading, currency and rewarded offers have kit calls of their own.
 * The position of an argument is part of the event's form, so moving a value to another slot
 * changes what the analytics receive.
 */
#include "game/services/AnalyticsEvents.h"

#include "game/services/AnalyticsConstants.h"
#include "kit/Pluvio.h"

namespace cf {

void AnalyticsEvents::ApplicationLoaded() {
  Pluvio::trackApplicationLoaded();
}

void AnalyticsEvents::SoftCurrencyChanged(int change, int balanceBefore, const std::string& source) {
  // The kit takes the amount without a sign. With a balance of 100, a change of -30 is sent as an
  // outcome of 30 with total 100, not 70.
  if (change > 0)
    Pluvio::trackSoftIncome(change, balanceBefore, source);
  else
    Pluvio::trackSoftOutcome(-change, balanceBefore, source);
}

void AnalyticsEvents::RewardedOffer(const std::string& place) {
  // The enabled limit leaves repeats within one showing to the kit, so callers may report an offer
  // again without counting.
  Pluvio::trackRewardedOffer(place, "", PVEventLimit::Enabled);
}

void AnalyticsEvents::PurchaseNoAds(const std::string& context) {
  Pluvio::trackEvent(AnalyticsNames::PurchaseNoAds, context);
}

void AnalyticsEvents::IapProductsError(std::int64_t productsReturned, const std::string& errorText) {
  Pluvio::trackEvent(AnalyticsNames::IapError, productsReturned, 0, 0, errorText);
}

void AnalyticsEvents::IapOwnedProductsError(std::int64_t ownedIds, std::int64_t subscriptions,
                                            const std::string& message) {
  // Shares its event name with the products and non-confirmed errors. This one fills the second
  // param with the subscription count, where the other two send 0.
  Pluvio::trackEvent(AnalyticsNames::IapError, ownedIds, subscriptions, 0, message);
}

void AnalyticsEvents::IapNonConfirmedError(std::int64_t products, const std::string& message) {
  Pluvio::trackEvent(AnalyticsNames::IapError, products, 0, 0, message);
}

void AnalyticsEvents::IapPurchaseError(const std::string& errorText, const std::string& productId) {
  Pluvio::trackEvent(AnalyticsNames::IapPurchaseError, errorText, productId);
}

void AnalyticsEvents::IapConfirmError(const std::string& message) {
  Pluvio::trackEvent(AnalyticsNames::IapConfirmError, message);
}

void AnalyticsEvents::IapRestoreError(std::int64_t ids, std::int64_t subscriptions,
                                      const std::string& message) {
  Pluvio::trackEvent(AnalyticsNames::IapRestoreError, ids, subscriptions, 0, message);
}

void AnalyticsEvents::PauthStarted() {
  Pluvio::trackEvent(AnalyticsNames::PauthStarted);
}
void AnalyticsEvents::PauthUiRequired() {
  Pluvio::trackEvent(AnalyticsNames::PauthUiRequired);
}

void AnalyticsEvents::PauthSuccess(bool silent, const std::string& playerId,
                                   const std::string& gamePlayerId) {
  Pluvio::trackEvent(AnalyticsNames::PauthSuccess, silent ? 1 : 0, playerId, gamePlayerId);
}

void AnalyticsEvents::PauthFailed(int code, const std::string& message) {
  // For the two special codes the number and the message are both dropped: -1 with "x" sends 0,
  // "silent_only" and an empty extra, while 7 with an empty message sends 7, "error", "unknown".
  if (code == AnalyticsNames::PauthCodeCancelled)
    Pluvio::trackEvent(AnalyticsNames::PauthFailed, 0, "cancelled", "");
  else if (code == AnalyticsNames::PauthCodeSilentOnly)
    Pluvio::trackEvent(AnalyticsNames::PauthFailed, 0, "silent_only", "");
  else
    Pluvio::trackEvent(AnalyticsNames::PauthFailed, code, "error", message.empty() ? "unknown" : message);
}

void AnalyticsEvents::PauthDisabled() {
  Pluvio::trackEvent(AnalyticsNames::PauthDisabled);
}
void AnalyticsEvents::PauthTimeout() {
  Pluvio::trackEvent(AnalyticsNames::PauthTimeout);
}

void AnalyticsEvents::InterstitialPopupShow(int countdownAsPassed, const std::string& place) {
  // The countdown value belongs in the second param; the first and third stay 0.
  Pluvio::trackEvent(AnalyticsNames::InterstitialPopupShow, 0, countdownAsPassed, 0, place);
}

void AnalyticsEvents::InterstitialPopupHidden(const std::string& eventName, const std::string& place,
                                              const std::string& rewardPlace) {
  // An empty rewardPlace still sends the label, with nothing after it.
  Pluvio::trackEvent(eventName, place, "rewarded_placement: " + rewardPlace);
}

void AnalyticsEvents::InterstitialPopupSkip(const std::string& newPlace,
                                            const std::string& placeCountingDown) {
  Pluvio::trackEvent(AnalyticsNames::InterstitialPopupSkip, newPlace, placeCountingDown);
}

}  // namespace cf
