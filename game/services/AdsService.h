#pragma once
// The few ad calls the game makes, through the publisher kit. Placements and the countdown popup
// come with the ads feature.
#include <functional>
#include <string>

namespace cf {

class AdsService {
 public:
  static void ShowBanner();
  // Asks the kit for an interstitial at `place`, then runs `action` at once (the game never waits
  // for an ad to close).
  static void ShowInterstitial(const std::string& place, const std::function<void()>& action);
  static bool IsRewardedAvailable(const std::string& place);
  // Shows a rewarded ad at `place`; `onClose(true)` once the reward is earned, `onClose(false)` when
  // it was closed early. With no ad available nothing is shown and `onClose(false)` runs before
  // this returns.
  static void ShowRewarded(const std::string& place, std::function<void(bool)> onClose);
};

}  // namespace cf
