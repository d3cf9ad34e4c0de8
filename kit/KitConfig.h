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

enum class Outcome { Success = 0, Cancelled = 1, Error = 2 };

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
  std::map<std::string, PlacementConfig> placements;

  // Store.
  bool storeAvailable = true;
  Outcome purchaseResult = Outcome::Success;
  Outcome confirmResult = Outcome::Success;
  Outcome restoreResult = Outcome::Success;
  std::vector<PVProduct> products;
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
