/*
 * Checks how settings text turns into kit settings, with the shipped files and with deliberately
 * faulty input. Text that is not a JSON object is refused whole and the earlier settings stay,
 * while a wrong value inside a valid object is reported by its key path and replaced by the
 * default. ReadKitConfig does this for parsed JSON and returns the list of problems;
 * CheckDataFiles reports faults for the files under the resource root, with the file's path in
 * front.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KitTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/TestTempDir.h"
#include "kit/KitConfig.h"

namespace cf {
namespace {

using test::KitTest;

// The shipped remote settings: every key the game reads, with its default value.
TEST_F(KitTest, ShippedGameSettingsCarryEveryKeyWithItsDefault) {
  // Has to exist before Reset, so that errors logged while the shipped settings load are counted.
  LogCapture log;
  // Without a LoadConfigText after it, Reset leaves the kit on the shipped settings instead of the
  // base text that SetUp loaded.
  Pluvio::Reset(PVStorage::Memory);
  Pluvio::init(PluvioConfig{});
  // Finishes initialisation without stepping frames; gameConfig is empty until then.
  Pluvio::CompleteInitialization();
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(Pluvio::ConfiguredAppKey(), "vimblyk");

  const nlohmann::json expected = nlohmann::json::parse(R"({
    "immediateTransferToSecondPart": 0, "showRateUsAtLevelIndex": 3, "loseCupButtonDelaySeconds": 2.5,
    "cupsFillingMetaEnable": 1, "cupsUnlockProgression": "1,7,12,20", "borderSnapToAnchorRadiusMultiplier": 3.0,
    "winScreenMaxDelay": 1.0, "showSkipButtonAfterFailsAmount": 2, "useFinishSpeedUp": 1, "newCups": 0,
    "cancelBorderInRestrictedZone": 1, "disabledLineCancelThreshold": 5.0, "hapticCommonCooldown": 0.05,
    "hapticFinishCooldown": 0.15, "randomBallPriceBase": 30, "randomBallPriceAddition": 15,
    "inLevelShopCoinsBallSequence": "28,11,20", "inLevelShopRewardedBallSequence": "32,33,35",
    "inLevelShopFirstLevelsIndexes": "3,7,11", "inLevelShopLevelInterval": 7, "inLevelShopMinBallCost": 5,
    "firstStarCoeff": 0.8, "secondStarCoeff": 0.83, "thirdStarCoeff": 0.85, "showNoAdsOptionFromLevelIndex": 5,
    "showShopOptionFromLevelIndex": 10, "lassoStartPointEnabled": 0, "chestRoomEnabled": 0,
    "chestsKeyForcedLevels": "3,4,5,6,7,9", "chestsAutoGiveKeyEachXLevel": 2,
    "chestRoomBestPrizes": "65b4,78b8,60b3,64b7", "chestRoomStarsBestPrizeBase": 35,
    "chestRoomStarsBestPrizeLevelRate": 0.2, "pluvioPromoEnabled": 0, "pluvioPromoIdleTimeSecond": 2,
    "pluvioAuthConfig": "{\"enabled\":1,\"interactive_enabled\":1,\"timeout\":10}"
  })");
  const nlohmann::json& gs = Pluvio::gameConfig();
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    // ASSERT, because operator[] on a const JSON object must not be used with a key that is
    // absent.
    ASSERT_TRUE(gs.contains(it.key())) << it.key();
    // The JSON library treats 3 and 3.0 as equal, so this check alone would not notice a number
    // that changed its type.
    EXPECT_EQ(gs[it.key()], it.value()) << it.key();
    // Integers stay integers and floats floats, so typed readers get what they expect.
    EXPECT_EQ(gs[it.key()].is_number_integer(), it.value().is_number_integer()) << it.key();
  }
  EXPECT_EQ(gs.size(), expected.size() + 1) << "no keys beyond the known ones and levelsConfig";

  // The level list is itself JSON: an object whose "levels" hold "lasso" and "borders".
  ASSERT_TRUE(gs["levelsConfig"].is_string());
  const auto levels = nlohmann::json::parse(gs["levelsConfig"].get<std::string>());
  ASSERT_TRUE(levels["levels"].is_array());
  // With an empty list the loop below would pass without having checked a level.
  ASSERT_FALSE(levels["levels"].empty());
  for (const auto& level : levels["levels"]) {
    EXPECT_TRUE(level["lasso"].is_string());
    EXPECT_TRUE(level["borders"].is_array());
  }
}

TEST_F(KitTest, BrokenSettingsTextKeepsThePreviousSettings) {
  std::string error;
  LogCapture log;
  // This text breaks off after the colon and cannot be parsed; the next one parses but is an
  // array, which is refused for a different reason.
  EXPECT_FALSE(Pluvio::LoadConfigText("{\"appKey\": ", &error));
  EXPECT_NE(error.find("not valid JSON"), std::string::npos);
  EXPECT_FALSE(Pluvio::LoadConfigText("[1, 2]", &error));
  EXPECT_NE(error.find("not a JSON object"), std::string::npos);
  // Still the key that SetUp loaded, so neither refused text has replaced anything.
  EXPECT_EQ(Pluvio::ConfiguredAppKey(), "test-key");
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST(KitConfig, ShippedDataFilesAreClean) {
  const auto faults = Pluvio::CheckDataFiles();
  // Each fault becomes a failure of its own, so one run lists them all.
  for (const auto& f : faults) ADD_FAILURE() << f;
}

TEST(KitConfig, DataFileFaultsNameTheFileAndKey) {
  test::TempDir dir;
  // The root is shared by the whole process, so it is kept here and put back before the
  // comparison, leaving later tests on the real data.
  const std::string oldRoot = Resources::Root();
  std::filesystem::create_directories(dir.File("Kit"));
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before it is read back.
  std::ofstream(dir.File("Kit/config.json")) << R"({"ads": {"banner": "yes"}})";
  std::ofstream(dir.File("Kit/strings.de.json")) << R"({"a": "A", "b": [1]})";
  Resources::SetRoot(dir.Path());
  const auto faults = Pluvio::CheckDataFiles();
  Resources::SetRoot(oldRoot);
  // The vectors are compared in order: settings file first, then the string tables by name. Key
  // "a" is a valid text and adds no fault, and the last entry appears because no English table was
  // written.
  const std::vector<std::string> expected = {
      dir.File("Kit/config.json") + ": ads.banner: expected true or false",
      dir.File("Kit/config.json") + ": appKey: missing",
      dir.File("Kit/strings.de.json") + ": b: expected a text",
      dir.File("Kit/strings.en.json") + ": missing (the fallback language)",
  };
  EXPECT_EQ(faults, expected);
}

TEST(KitConfig, WrongTypesAreNamedAndKeepTheirDefaults) {
  const auto root = nlohmann::json::parse(R"({
    "appKey": 5,
    "initialization": {"seconds": -1},
    "ads": {"placeholderSeconds": "long", "banner": 1, "rewardedResult": "maybe",
            "placements": {"p": {"available": "yes"}, "q": 3}, "interstitialCooldownSeconds": -5,
            "interstitialFromLevel": "2"},
    "store": {"purchaseResult": "refunded", "confirmResult": "cancelled", "restoreResult": "unconfirmed",
              "sheetSeconds": null, "owned": [1]},
    "products": [{"id": "a", "type": "Gift", "price": "$1"}, {"price": "$2"}, 7],
    "game_settings": []
  })");
  kit::KitConfig config;
  const auto problems = kit::ReadKitConfig(root, config);
  // Each entry ends with the colon that follows the key path, so a problem for a longer path
  // cannot match a shorter one by accident.
  const char* named[] = {"appKey:",
                         "initialization.seconds:",
                         "ads.placeholderSeconds:",
                         "ads.banner:",
                         "ads.rewardedResult:",
                         "ads.placements.p.available:",
                         "ads.placements.q:",
                         "store.purchaseResult:",
                         "store.confirmResult:",
                         "store.owned:",
                         "products[0].type:",
                         "products[1].id:",
                         "products[2]:",
                         "game_settings:",
                         "ads.interstitialCooldownSeconds:",
                         "ads.interstitialFromLevel:",
                         "store.restoreResult:",
                         "store.sheetSeconds:"};
  for (const char* n : named) {
    bool found = false;
    // rfind with position 0 can only match at the start, so this is a "starts with" test.
    for (const auto& p : problems) found |= p.rfind(n, 0) == 0;
    EXPECT_TRUE(found) << n;
  }
  // The 18 prefixes are distinct and each has been found, so an equal count means that nothing
  // else was reported.
  EXPECT_EQ(problems.size(), std::size(named));
  // A default-constructed object serves as the reference, so the test need not repeat the default
  // values.
  const kit::KitConfig defaults;
  EXPECT_EQ(config.appKey, defaults.appKey);
  EXPECT_EQ(config.initSeconds, defaults.initSeconds);
  EXPECT_EQ(config.adSeconds, defaults.adSeconds);
  EXPECT_EQ(config.bannerAvailable, defaults.bannerAvailable);
  EXPECT_EQ(config.purchaseResult, defaults.purchaseResult);
  EXPECT_EQ(config.interstitialCooldownSeconds, defaults.interstitialCooldownSeconds);

  // Only a purchase can be left unconfirmed.
  kit::KitConfig pending;
  EXPECT_TRUE(
      kit::ReadKitConfig(nlohmann::json::parse(R"({"store": {"purchaseResult": "unconfirmed"}})"), pending)
          .empty());
  EXPECT_EQ(pending.purchaseResult, kit::Outcome::Unconfirmed);
  // The array given for game_settings was refused, and the value is still an object that can be
  // looked up by key.
  EXPECT_TRUE(config.gameSettings.is_object());
  // Of the three entries only the first has an id. Its unknown type "Gift" costs it just the type,
  // which falls back to NonConsumable; the entry without an id and the bare 7 are dropped.
  ASSERT_EQ(config.products.size(), 1u);
  EXPECT_EQ(config.products[0].Type, PVProductType::NonConsumable);
}

}  // namespace
}  // namespace cf
