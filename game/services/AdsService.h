#pragma once
// The few ad calls the game makes, through the publisher kit. Placement names are AdsPlacements'.
// The kit decides whether an ad is actually shown (none while premium, none in the first levels,
// none again before its cooldown has passed); the game never checks the premium state first.
//
// Rewarded offers (the chest room's keys, the in-level shop's ball, a skin for a video): poll
// IsRewardedAvailable(place) to grey the offer out while no ad is loaded, send the offer once it
// is on screen with TrackRewardedOffer(place), and on a click call ShowRewarded(place, onClose);
// grant the reward only when onClose gets true. onClose runs exactly once, on the main thread:
// at once (before ShowRewarded returns) with false when no ad is available, otherwise when the
// ad closes. The object that grants must still exist then: capture a Ref, not `this`.
#include <functional>
#include <string>

namespace cf {

class AdsService {
 public:
  static void ShowBanner();
  static void HideBanner();
  // Asks the kit for an interstitial at `place`, then runs `action` at once (the game never waits
  // for an ad to close, and an ad the kit does not show changes nothing).
  static void ShowInterstitial(const std::string& place, const std::function<void()>& action);
  static bool IsRewardedAvailable(const std::string& place);
  // See the header comment.
  static void ShowRewarded(const std::string& place, std::function<void(bool)> onClose);
  // The kit's rewarded-offer event (limited to once per showing by the kit).
  static void TrackRewardedOffer(const std::string& place);
};

}  // namespace cf
