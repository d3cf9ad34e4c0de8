#pragma once
// The remote game settings: switches, thresholds and lists that tune the game without a new
// build. The publisher kit delivers them as its "game_settings" object, one key per field below;
// until (or unless) a key arrives, the field keeps the default written here. Integer switches
// count as on only when they equal exactly 1.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace cf {

template <class T>
class Fields;

struct PluvioGameConfig {
  std::optional<std::string> levelsConfig;  // JSON of the level list; none until the kit has one
  int immediateTransferToSecondPart = 0;
  int showRateUsAtLevelIndex = 3;
  float loseCupButtonDelaySeconds = 2.5f;
  int cupsFillingMetaEnable = 1;
  std::string cupsUnlockProgression = "1,7,12,20";
  float borderSnapToAnchorRadiusMultiplier = 3.0f;  // in border radii
  float winScreenMaxDelay = 1.0f;                   // seconds
  int showSkipButtonAfterFailsAmount = 2;
  int useFinishSpeedUp = 1;
  int newCups = 0;
  int cancelBorderInRestrictedZone = 1;
  float disabledLineCancelThreshold = 5.0f;  // world units of disabled line
  float hapticCommonCooldown = 0.05f;        // seconds
  float hapticFinishCooldown = 0.15f;        // seconds
  int randomBallPriceBase = 30;
  int randomBallPriceAddition = 15;
  std::string inLevelShopCoinsBallSequence = "28,11,20";
  std::string inLevelShopRewardedBallSequence = "32,33,35";
  std::string inLevelShopFirstLevelsIndexes = "3,7,11";
  int inLevelShopLevelInterval = 7;
  int inLevelShopMinBallCost = 5;
  float firstStarCoeff = 0.8f;
  float secondStarCoeff = 0.83f;
  float thirdStarCoeff = 0.85f;
  int showNoAdsOptionFromLevelIndex = 5;
  int showShopOptionFromLevelIndex = 10;
  int lassoStartPointEnabled = 0;
  int chestRoomEnabled = 0;
  std::string chestsKeyForcedLevels = "3,4,5,6,7,9";
  int chestsAutoGiveKeyEachXLevel = 2;
  std::string chestRoomBestPrizes = "65b4,78b8,60b3,64b7";
  int chestRoomStarsBestPrizeBase = 35;
  float chestRoomStarsBestPrizeLevelRate = 0.2f;
  int pluvioPromoEnabled = 0;
  int pluvioPromoIdleTimeSecond = 2;
  std::string pluvioAuthConfig = R"({"enabled":1,"interactive_enabled":1,"timeout":10})";

  bool IsImmediateTransferToSecondPart() const { return immediateTransferToSecondPart == 1; }
  bool IsCupsFillingMetaEnable() const { return cupsFillingMetaEnable == 1; }
  bool IsNewCups() const { return newCups == 1; }
  bool HasToUseSpeedUpOnFinish() const { return useFinishSpeedUp == 1; }
  bool HasToCancelBorderOnTouchUpInRestrictedZone() const { return cancelBorderInRestrictedZone == 1; }
  bool IsLassoStartPointEnabled() const { return lassoStartPointEnabled == 1; }
  bool IsChestRoomEnabled() const { return chestRoomEnabled == 1; }
  bool InAppPurchasesEnabled() const { return true; }

  static void Describe(Fields<PluvioGameConfig>& f);
  // Takes every known key of a "game_settings" object. A value of the wrong type is logged with its
  // key and the field keeps what it had; unknown keys and nulls are ignored (newer remote settings).
  void Apply(const nlohmann::json& gameSettings);
  // The faults Apply would log for these settings ("<key>: <what>"), none logged. Values out of
  // their range (a share of the balls of 1e30, a negative wait) are faults too: Apply keeps the
  // default for them.
  static std::vector<std::string> Check(const nlohmann::json& gameSettings);

  // The settings the publisher kit holds now (its "game_settings" object over the defaults).
  // Refreshed when the kit's object changes; cheap to call every frame.
  static const PluvioGameConfig& Current();
};

}  // namespace cf
