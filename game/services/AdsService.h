#pragma once
// The few ad calls the game makes, through the publisher kit. Placements, rewarded flows and the
// countdown popup come with the ads feature.
#include <functional>
#include <string>

namespace cf {

class AdsService {
 public:
  static void ShowBanner();
  // Asks the kit for an interstitial at `place`, then runs `action` at once (the game never waits
  // for an ad to close).
  static void ShowInterstitial(const std::string& place, const std::function<void()>& action);
};

}  // namespace cf
