#include "game/services/AdsService.h"

#include "kit/Pluvio.h"

namespace cf {

void AdsService::ShowBanner() {
  Pluvio::showBanner();
}

void AdsService::ShowInterstitial(const std::string& place, const std::function<void()>& action) {
  Pluvio::showInterstitial(place);
  if (action) action();
}

}  // namespace cf
