/*
 * Static pass-throughs to the publisher kit that keep no state; what they add is the immediate
 * refusal of a rewarded request and the follow-up action of an interstitial.
 */
#include "game/services/AdsService.h"

#include "game/services/AnalyticsEvents.h"
#include "kit/Pluvio.h"

namespace cf {

void AdsService::ShowBanner() {
  Pluvio::showBanner();
}

void AdsService::HideBanner() {
  Pluvio::hideBanner();
}

bool AdsService::IsRewardedAvailable(const std::string& place) {
  return Pluvio::isRewardedAvailable(place);
}

void AdsService::ShowRewarded(const std::string& place, std::function<void(bool)> onClose) {
  // Checked again here because the ad may have gone since the offer was last polled.
  if (!Pluvio::isRewardedAvailable(place)) {
    if (onClose) onClose(false);
    return;
  }
  Pluvio::showRewarded(place, std::move(onClose));
}

void AdsService::ShowInterstitial(const std::string& place, const std::function<void()>& action) {
  Pluvio::showInterstitial(place);
  if (action) action();
}

void AdsService::TrackRewardedOffer(const std::string& place) {
  AnalyticsEvents::RewardedOffer(place);
}

}  // namespace cf
