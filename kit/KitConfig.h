#pragma once
// The stand-in kit's settings, read from data/Kit/config.json (or from text a test hands over).
// Every value has a default, so a missing key is never an error; a key of the wrong type is
// reported by name and keeps its default.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/Pluvio.h"

namespace cf::kit {

// How a store step ends. Unconfirmed (purchases only): the store takes the money but reports the
// purchase as still pending, as a deferred payment does; it waits among the non-confirmed ones.
enum class Outcome { Success = 0, Cancelled = 1, Error = 2, Unconfirmed = 3 };

// Per-placement overrides of the ads section.
struct PlacementConfig {
  std::optional<bool> available;
  std::optional<bool> rewardEarned;
};

struct KitConfig {
  std::string appKey;
  std::string language = "en";
  double initSeconds = 1.5;
  std::optional<bool> gdprApplicable;
  std::string supportUrl;

  // Ads: availability per kind, what a rewarded ad ends with, the placeholder's time on screen.
  double adSeconds = 2.0;
  bool bannerAvailable = true;
  bool interstitialAvailable = true;
  bool rewardedAvailable = true;
  bool rewardEarned = true;
  float interstitialPopupDelay = 3.0f;
  // The mediation's rules for interstitials: none before the player has started this level
  // number (1 = the first level), none again until this many unscaled seconds have passed since
  // the last full-screen ad closed, none while premium.
  int interstitialFromLevel = 0;
  double interstitialCooldownSeconds = 0;
  std::map<std::string, PlacementConfig> placements;

  // Store.
  bool storeAvailable = true;
  Outcome purchaseResult = Outcome::Success;
  Outcome confirmResult = Outcome::Success;
  Outcome restoreResult = Outcome::Success;
  // Seconds the stand-in store sheet stays on screen in the window before the purchase answers.
  double storeSheetSeconds = 1.5;
  std::vector<PVProduct> products;
  std::map<std::string, std::string> productTitles;  // the name the store sheet shows, by id
  std::vector<std::string> ownedAtFirstStart;
  std::vector<std::string> pendingAtFirstStart;

  // The remote `game_settings` object, handed to the game as it stands.
  nlohmann::json gameSettings = nlohmann::json::object();

  bool RewardedAvailableAt(const std::string& place) const;
  bool InterstitialAvailableAt(const std::string& place) const;
  bool RewardEarnedAt(const std::string& place) const;
  const PVProduct* FindProduct(const std::string& id) const;
};

// Fills `out` from `root`. Returns the problems found ("ads.adSeconds: expected a number"), each
// of which left its key at the default; an empty list means the file was read as written.
std::vector<std::string> ReadKitConfig(const nlohmann::json& root, KitConfig& out);

}  // namespace cf::kit
