#include "game/core/PluvioGameConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

void WrongType(const char* key, const char* expected, const nlohmann::json& v) {
  Log::Error(std::string("Remote game settings: \"") + key + "\" should be " + expected + ", got " +
             v.dump() + "; keeping the default");
}

void Take(const nlohmann::json& s, const char* key, int& out) {
  auto it = s.find(key);
  if (it == s.end() || it->is_null()) return;
  if (it->is_number_integer()) {
    const long long v = it->get<long long>();
    if (v >= -2147483647LL - 1 && v <= 2147483647LL) {
      out = static_cast<int>(v);
      return;
    }
  } else if (it->is_number_float()) {
    // Some remote-config editors write every number as a float; a whole number is still meant.
    const double v = it->get<double>();
    if (v == static_cast<double>(static_cast<long long>(v)) && v >= -2147483648.0 && v <= 2147483647.0) {
      out = static_cast<int>(v);
      return;
    }
  }
  WrongType(key, "an integer", *it);
}

void Take(const nlohmann::json& s, const char* key, float& out) {
  auto it = s.find(key);
  if (it == s.end() || it->is_null()) return;
  if (it->is_number()) {
    out = it->get<float>();
    return;
  }
  WrongType(key, "a number", *it);
}

void Take(const nlohmann::json& s, const char* key, std::string& out) {
  auto it = s.find(key);
  if (it == s.end() || it->is_null()) return;
  if (it->is_string()) {
    out = it->get<std::string>();
    return;
  }
  WrongType(key, "a string", *it);
}

}  // namespace

void PluvioGameConfig::Apply(const nlohmann::json& s) {
  if (!s.is_object()) {
    Log::Error("Remote game settings: expected an object, got " + s.dump() + "; keeping the defaults");
    return;
  }
  if (auto it = s.find("levelsConfig"); it != s.end() && !it->is_null()) {
    // Normally a JSON text inside a string; an object written in place means the same.
    if (it->is_string())
      levelsConfig = it->get<std::string>();
    else if (it->is_object())
      levelsConfig = it->dump();
    else
      WrongType("levelsConfig", "a JSON text", *it);
  }
  Take(s, "immediateTransferToSecondPart", immediateTransferToSecondPart);
  Take(s, "showRateUsAtLevelIndex", showRateUsAtLevelIndex);
  Take(s, "loseCupButtonDelaySeconds", loseCupButtonDelaySeconds);
  Take(s, "cupsFillingMetaEnable", cupsFillingMetaEnable);
  Take(s, "cupsUnlockProgression", cupsUnlockProgression);
  Take(s, "borderSnapToAnchorRadiusMultiplier", borderSnapToAnchorRadiusMultiplier);
  Take(s, "winScreenMaxDelay", winScreenMaxDelay);
  Take(s, "showSkipButtonAfterFailsAmount", showSkipButtonAfterFailsAmount);
  Take(s, "useFinishSpeedUp", useFinishSpeedUp);
  Take(s, "newCups", newCups);
  Take(s, "cancelBorderInRestrictedZone", cancelBorderInRestrictedZone);
  Take(s, "disabledLineCancelThreshold", disabledLineCancelThreshold);
  Take(s, "hapticCommonCooldown", hapticCommonCooldown);
  Take(s, "hapticFinishCooldown", hapticFinishCooldown);
  Take(s, "randomBallPriceBase", randomBallPriceBase);
  Take(s, "randomBallPriceAddition", randomBallPriceAddition);
  Take(s, "inLevelShopCoinsBallSequence", inLevelShopCoinsBallSequence);
  Take(s, "inLevelShopRewardedBallSequence", inLevelShopRewardedBallSequence);
  Take(s, "inLevelShopFirstLevelsIndexes", inLevelShopFirstLevelsIndexes);
  Take(s, "inLevelShopLevelInterval", inLevelShopLevelInterval);
  Take(s, "inLevelShopMinBallCost", inLevelShopMinBallCost);
  Take(s, "firstStarCoeff", firstStarCoeff);
  Take(s, "secondStarCoeff", secondStarCoeff);
  Take(s, "thirdStarCoeff", thirdStarCoeff);
  Take(s, "showNoAdsOptionFromLevelIndex", showNoAdsOptionFromLevelIndex);
  Take(s, "showShopOptionFromLevelIndex", showShopOptionFromLevelIndex);
  Take(s, "lassoStartPointEnabled", lassoStartPointEnabled);
  Take(s, "chestRoomEnabled", chestRoomEnabled);
  Take(s, "chestsKeyForcedLevels", chestsKeyForcedLevels);
  Take(s, "chestsAutoGiveKeyEachXLevel", chestsAutoGiveKeyEachXLevel);
  Take(s, "chestRoomBestPrizes", chestRoomBestPrizes);
  Take(s, "chestRoomStarsBestPrizeBase", chestRoomStarsBestPrizeBase);
  Take(s, "chestRoomStarsBestPrizeLevelRate", chestRoomStarsBestPrizeLevelRate);
  Take(s, "pluvioPromoEnabled", pluvioPromoEnabled);
  Take(s, "pluvioPromoIdleTimeSecond", pluvioPromoIdleTimeSecond);
  if (auto it = s.find("pluvioAuthConfig"); it != s.end() && it->is_object())
    pluvioAuthConfig = it->dump();
  else
    Take(s, "pluvioAuthConfig", pluvioAuthConfig);
}

const PluvioGameConfig& PluvioGameConfig::Current() {
  // Rebuilt only when the kit's object changes (it is empty until the kit is initialised).
  static PluvioGameConfig config;
  static nlohmann::json applied = nlohmann::json::object();
  const nlohmann::json& remote = Pluvio::gameConfig();
  const bool none = remote.is_null() || remote.empty();
  if (none ? !applied.empty() : remote != applied) {
    applied = none ? nlohmann::json::object() : remote;
    config = PluvioGameConfig();
    if (!applied.empty()) config.Apply(applied);
  }
  return config;
}

}  // namespace cf
