/*
 * Turns the remote settings object into typed fields. Describe maps keys to members with their
 * limits, and both readers go through it: Check fills a throwaway object and returns the faults,
 * while Apply writes into the object it is called on and logs them. Current owns the one live
 * instance and calls Apply only after resetting that instance to its defaults, so each rebuild
 * starts from the same state.
 */
#include "game/core/PluvioGameConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/templates/DataFile.h"
#include "game/core/SettingLists.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

// Normally a JSON text inside a string; an object written in place means the same.
bool ReadJsonText(const nlohmann::json& j, std::string& out, FieldContext& ctx) {
  // The text is taken as it stands and not parsed, so malformed JSON inside the string passes here
  // and shows up only where the text is used.
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  // An object is written back to compact text: {"enabled": 0} in place gives the same result as
  // the string "{\"enabled\":0}".
  if (j.is_object()) {
    out = j.dump();
    return true;
  }
  // Arrays, numbers and booleans end here with `out` untouched, so a caller may pass a live field
  // directly.
  ctx.Fail("expected a JSON text, got " + codec::Describe(j));
  return false;
}

constexpr const char* kIntList = "comma-separated integers";

std::string JsonTextType() {
  return "JSON text (or an object)";
}

}  // namespace

// Range and Check apply to the Field just before them, so a new field must go after the limits of
// the previous one, never between the two. Integer switches carry no range here; a 2 is therefore
// not held back by a limit, and reads as off.
void PluvioGameConfig::Describe(Fields<PluvioGameConfig>& f) {
  using C = PluvioGameConfig;
  f.Custom(
       "levelsConfig",
       [](C& c, const nlohmann::json& j, FieldContext& ctx) {
         // The member is an optional, so the text goes through a local and is moved in only on
         // success; a bad value leaves it without a value instead of holding an empty string.
         std::string text;
         if (!ReadJsonText(j, text, ctx)) return false;
         c.levelsConfig = std::move(text);
         return true;
       },
       &JsonTextType)
      .Field("immediateTransferToSecondPart", &C::immediateTransferToSecondPart)
      .Field("showRateUsAtLevelIndex", &C::showRateUsAtLevelIndex)
      .Range(0, 999999)
      .Field("loseCupButtonDelaySeconds", &C::loseCupButtonDelaySeconds)
      .Range(0.0f, 60.0f)
      .Field("cupsFillingMetaEnable", &C::cupsFillingMetaEnable)
      .Field("cupsUnlockProgression", &C::cupsUnlockProgression)
      .Check<std::string>(&CheckIntList, kIntList)
      .Field("borderSnapToAnchorRadiusMultiplier", &C::borderSnapToAnchorRadiusMultiplier)
      .Range(0.0f, 20.0f)
      .Field("winScreenMaxDelay", &C::winScreenMaxDelay)
      .Range(0.0f, 60.0f)
      .Field("showSkipButtonAfterFailsAmount", &C::showSkipButtonAfterFailsAmount)
      .Range(0, 1000)
      .Field("useFinishSpeedUp", &C::useFinishSpeedUp)
      .Field("newCups", &C::newCups)
      .Field("cancelBorderInRestrictedZone", &C::cancelBorderInRestrictedZone)
      .Field("disabledLineCancelThreshold", &C::disabledLineCancelThreshold)
      .Range(0.0f, 1000.0f)
      .Field("hapticCommonCooldown", &C::hapticCommonCooldown)
      .Range(0.0f, 10.0f)
      .Field("hapticFinishCooldown", &C::hapticFinishCooldown)
      .Range(0.0f, 10.0f)
      .Field("randomBallPriceBase", &C::randomBallPriceBase)
      .Range(0, 1000000)
      .Field("randomBallPriceAddition", &C::randomBallPriceAddition)
      .Range(0, 1000000)
      .Field("inLevelShopCoinsBallSequence", &C::inLevelShopCoinsBallSequence)
      .Field("inLevelShopRewardedBallSequence", &C::inLevelShopRewardedBallSequence)
      .Check<std::string>(&CheckIntList, kIntList)
      .Field("inLevelShopFirstLevelsIndexes", &C::inLevelShopFirstLevelsIndexes)
      .Check<std::string>(&CheckIntList, kIntList)
      .Field("inLevelShopLevelInterval", &C::inLevelShopLevelInterval)
      .Range(1, 1000)
      .Field("inLevelShopMinBallCost", &C::inLevelShopMinBallCost)
      .Range(0, 1000000)
      .Field("firstStarCoeff", &C::firstStarCoeff)
      .Range(0.01f, 1.0f)
      .Field("secondStarCoeff", &C::secondStarCoeff)
      .Range(0.01f, 1.0f)
      .Field("thirdStarCoeff", &C::thirdStarCoeff)
      .Range(0.01f, 1.0f)
      .Field("showNoAdsOptionFromLevelIndex", &C::showNoAdsOptionFromLevelIndex)
      .Range(0, 999999)
      .Field("showShopOptionFromLevelIndex", &C::showShopOptionFromLevelIndex)
      .Range(0, 999999)
      .Field("lassoStartPointEnabled", &C::lassoStartPointEnabled)
      .Field("chestRoomEnabled", &C::chestRoomEnabled)
      .Field("chestsKeyForcedLevels", &C::chestsKeyForcedLevels)
      .Check<std::string>(&CheckIntList, kIntList)
      .Field("chestsAutoGiveKeyEachXLevel", &C::chestsAutoGiveKeyEachXLevel)
      .Range(1, 1000)
      .Field("chestRoomBestPrizes", &C::chestRoomBestPrizes)
      .Check<std::string>(&CheckChestBestPrizes, "comma-separated prizes like \"65b4\"")
      .Field("chestRoomStarsBestPrizeBase", &C::chestRoomStarsBestPrizeBase)
      .Range(0, 1000000)
      .Field("chestRoomStarsBestPrizeLevelRate", &C::chestRoomStarsBestPrizeLevelRate)
      .Range(0.0f, 1000.0f)
      .Field("pluvioPromoEnabled", &C::pluvioPromoEnabled)
      .Field("pluvioPromoIdleTimeSecond", &C::pluvioPromoIdleTimeSecond)
      .Range(0, 86400)
      .Custom(
          "pluvioAuthConfig",
          [](C& c, const nlohmann::json& j, FieldContext& ctx) {
            return ReadJsonText(j, c.pluvioAuthConfig, ctx);
          },
          &JsonTextType);
}

// Reads into a scratch object, so the live settings stay as they are. Single faults arrive through
// the report callback in reading order; if the read itself fails, its error is added last.
std::vector<std::string> PluvioGameConfig::Check(const nlohmann::json& gameSettings) {
  std::vector<std::string> faults;
  ReadOptions options;
  options.ignoreUnknown = true;
  options.nullIsDefault = true;
  options.allowComments = true;
  options.report = [&faults](const std::string& fault) { faults.push_back(fault); };
  PluvioGameConfig scratch;
  std::string error;
  if (!ReadData(gameSettings, scratch, "", error, options)) faults.push_back(error);
  return faults;
}

// Fields that are absent or refused keep what this object already held. That equals the default,
// as the log says, only on a freshly constructed object, which is what Current passes.
void PluvioGameConfig::Apply(const nlohmann::json& s) {
  // Remote settings may come from a newer game (unknown keys) or an editor that writes nulls for
  // empty values; one bad value must not cost the others.
  ReadOptions options;
  options.ignoreUnknown = true;
  options.nullIsDefault = true;
  options.report = [](const std::string& fault) {
    Log::Error("Remote game settings: " + fault + "; keeping the default");
  };
  std::string error;
  if (!ReadData(s, *this, "", error, options))
    Log::Error("Remote game settings: " + error + "; keeping the defaults");
}

// The returned reference always names the same object, which a refresh overwrites in place; copy a
// string out of it if it must outlive a later call.
const PluvioGameConfig& PluvioGameConfig::Current() {
  // Read on every frame and every drawn point: while the kit's revision stands, nothing is looked
  // at but that number. When it moves, the object is compared with the one applied, and the
  // settings are rebuilt only when it really changed (it is empty until the kit is initialised).
  static PluvioGameConfig config;
  static nlohmann::json applied = nlohmann::json::object();
  // Starting at 0 means that a kit still at revision 0 gets the plain defaults without its object
  // being asked for.
  static std::uint64_t seen = 0;
  if (Pluvio::gameConfigRevision() == seen) return config;
  const nlohmann::json& remote = Pluvio::gameConfig();
  seen = Pluvio::gameConfigRevision();  // reading may have loaded the kit's settings
  const bool none = remote.is_null() || remote.empty();
  // Null and empty count as the same state. With nothing applied, a null object changes nothing;
  // after {"newCups":1}, an empty one brings the defaults back; equal content under a new revision
  // is skipped.
  if (none ? !applied.empty() : remote != applied) {
    // Keeps the raw object, bad values included, so the same faults are not logged again until the
    // content changes.
    applied = none ? nlohmann::json::object() : remote;
    // Without this reset a key dropped remotely would linger: going from {"newCups":1} to
    // {"useFinishSpeedUp":0} must return newCups to 0.
    config = PluvioGameConfig();
    if (!applied.empty()) config.Apply(applied);
  }
  return config;
}

}  // namespace cf
