/*
 * Checks the saved progress and settings of GameData, the fallbacks for JSON text, and the remote
 * switches and values of PluvioGameConfig. The fixture gives each test a new in-memory store and a
 * reset kit, and drops the GameData instance. Tests put raw values in the store, build GameData
 * with ForceCreateInstance and a function that supplies the level list text, then read the results
 * through both the getters and the store. Building a second instance over the same store plays the
 * part of a program restart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/GameData.h"
#include "game/core/JsonConfigEntry.h"
#include "game/core/LevelsConfig.h"
#include "game/core/PluvioGameConfig.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

class ProgressTest : public ::testing::Test {
 protected:
  // GameData, the store and the kit are reached through static functions, so state left by an
  // earlier test would show up here unless all three are replaced.
  void SetUp() override {
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    GameData::DestroyInstance();
  }
  void TearDown() override {
    // GameData goes first, while the store is still there; after the last line no store is
    // installed until the next SetUp.
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
    SettingsStore::SetInstance(nullptr);
  }
  // Wraps a fixed answer as the text source GameData expects. The text is captured by value
  // because the returned function outlives the argument; nullopt means that there is no text at
  // all.
  static GameData::LevelsJsonFn Text(std::optional<std::string> text) {
    return [text] { return text; };
  }
};

TEST_F(ProgressTest, LevelIndexNeverGoesBelowZeroAndEveryChangeResetsTheCheckpoint) {
  GameData& data = GameData::ForceCreateInstance(Text(std::nullopt));
  data.SetStageIndexToStartLevel(2);
  // The index is already 0 and stays there, yet the checkpoint drops from 2 to 0: the reset comes
  // with the call, not with a different index.
  data.DecCurrentLevelIndex();
  EXPECT_EQ(data.GetCurrentLevelIndex(), 0);
  EXPECT_EQ(data.GetStageIndexToStartLevel(), 0);

  data.SetCurrentLevelIndex(4);
  data.SetStageIndexToStartLevel(1);
  data.SetCurrentLevelIndex(-3);
  EXPECT_EQ(data.GetCurrentLevelIndex(), 0);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(SettingsStore::Instance().GetInt("LevelIndex", -1), 0);

  data.IncCurrentLevelIndex();
  data.IncCurrentLevelIndex();
  EXPECT_EQ(SettingsStore::Instance().GetInt("LevelIndex", -1), 2);
  // The checkpoint lives as long as the process; the application-loaded flag is stored, so the
  // event goes out once per installation.
  data.SetStageIndexToStartLevel(1);
  data.SetAppLoadedEventSent();
  // A new instance over the same store: index 2 and the flag come back from it, while checkpoint 1
  // is gone and reads 0.
  GameData& again = GameData::ForceCreateInstance(Text(std::nullopt));
  EXPECT_EQ(again.GetCurrentLevelIndex(), 2);
  EXPECT_EQ(again.GetStageIndexToStartLevel(), 0);
  EXPECT_TRUE(again.IsAppLoadedEventSent());
  EXPECT_EQ(SettingsStore::Instance().GetInt("AppLoadedEventSent", 0), 1);
}

// A stored level index no play could have written is corrected once at start, stored corrected
// and reported in one warning; a good one is left alone without a word.
struct StoredIndexCase {
  const char* name;
  // Writes the raw value past GameData's own setters, which is how wrong types and out-of-range
  // numbers get into the store.
  std::function<void(SettingsStore&)> store;
  int expected;
  bool warned;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoredIndexCase. Failures then print the case name.
void PrintTo(const StoredIndexCase& c, std::ostream* os) {
  *os << c.name;
}
class StoredLevelIndex : public ProgressTest, public ::testing::WithParamInterface<StoredIndexCase> {};

TEST_P(StoredLevelIndex, IsRepairedAtStart) {
  const StoredIndexCase& c = GetParam();
  // The value must be in the store before GameData is built, because the repair happens at start.
  c.store(SettingsStore::Instance());
  LogCapture log;
  GameData& data = GameData::ForceCreateInstance(Text(std::nullopt));
  EXPECT_EQ(data.GetCurrentLevelIndex(), c.expected);
  // No case expects -99, so a key that is missing after the repair fails the check.
  EXPECT_EQ(SettingsStore::Instance().GetInt("LevelIndex", -99), c.expected)
      << "the corrected value is stored";
  EXPECT_EQ(log.Count(LogLevel::Warning), c.warned ? 1 : 0);
  if (c.warned) {
    EXPECT_TRUE(log.Contains("LevelIndex", LogLevel::Warning));
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // At the highest index the next level does not overflow: it stays there.
  data.SetCurrentLevelIndex(GameData::kMaxLevelIndex);
  data.IncCurrentLevelIndex();
  EXPECT_EQ(data.GetCurrentLevelIndex(), GameData::kMaxLevelIndex);
}

// The repair keeps what it can: 3.7 becomes 3, a number above the range becomes kMaxLevelIndex,
// and negative numbers or text become 0. Highest holds the limit itself, which is valid and gives
// no warning. The names become part of the test names, so they must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Store, StoredLevelIndex,
    ::testing::Values(
        StoredIndexCase{"Negative", [](SettingsStore& s) { s.SetInt("LevelIndex", -5); }, 0, true},
        StoredIndexCase{"IntMin", [](SettingsStore& s) { s.SetInt("LevelIndex", INT32_MIN); }, 0, true},
        StoredIndexCase{"IntMax", [](SettingsStore& s) { s.SetInt("LevelIndex", INT32_MAX); },
                        GameData::kMaxLevelIndex, true},
        StoredIndexCase{"Text", [](SettingsStore& s) { s.SetString("LevelIndex", "abc"); }, 0, true},
        StoredIndexCase{"Fraction", [](SettingsStore& s) { s.SetFloat("LevelIndex", 3.7f); }, 3, true},
        StoredIndexCase{"Good", [](SettingsStore& s) { s.SetInt("LevelIndex", 12); }, 12, false},
        StoredIndexCase{"Highest", [](SettingsStore& s) { s.SetInt("LevelIndex", GameData::kMaxLevelIndex); },
                        GameData::kMaxLevelIndex, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ProgressTest, FlagsAreSavedUnderTheirKeys) {
  GameData& data = GameData::ForceCreateInstance(Text(std::nullopt));
  EXPECT_FALSE(data.HasLinesCounterTutorShown());
  EXPECT_FALSE(data.IsNoAdsPurchased());
  data.SetLinesCounterTutorShown();
  data.SetNoAdsPurchased();
  EXPECT_EQ(SettingsStore::Instance().GetInt("LinesCounterTutorShown", 0), 1);
  EXPECT_EQ(SettingsStore::Instance().GetInt("NoAdsPurchased", 0), 1);
}

TEST_F(ProgressTest, HapticToggleRaisesTheStoredValueAndSoundToggleLogsIt) {
  SettingsData& settings = GameData::ForceCreateInstance(Text(std::nullopt)).GetSettings();
  EXPECT_FALSE(settings.IsHapticOn());
  EXPECT_TRUE(settings.IsSoundOn());
  std::vector<bool> seen;
  // Declared after the vector, so it is destroyed before the vector its callback writes to.
  Subscription hapticSettingChangedSub =
      settings.OnHapticSettingChanged.Subscribe([&](bool on) { seen.push_back(on); });
  settings.ToggleHaptic();
  settings.ToggleHaptic();
  // Haptics start off, so two toggles report true and then false: the event carries the new value.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(settings.IsHapticOn());

  LogCapture log;
  settings.ToggleSound();
  EXPECT_TRUE(log.Contains("Change on False"));
  EXPECT_FALSE(settings.IsSoundOn());
  EXPECT_EQ(SettingsStore::Instance().GetInt("SettingsSoundOn", -1), 0);
}

TEST_F(ProgressTest, LevelListIsParsedOnceWithItsFallbacks) {
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::vector<LevelConfig> expected;
    bool logsParseError;
  };
  // Used both when there is no text and when the text can't be parsed; only the second is logged
  // as an error.
  const std::vector<LevelConfig> fallback{{"L1", {"B1"}}};
  // A level without a lasso key gets an empty name and is still kept. An object without a levels
  // key is valid and gives an empty list, not the fallback.
  const std::vector<Case> cases{
      {"missing", std::nullopt, fallback, false},
      {"valid",
       R"({"levels":[{"lasso":"L2","borders":["B2","B3"]},{"borders":["B4"]}]})",
       {{"L2", {"B2", "B3"}}, {"", {"B4"}}},
       false},
      {"broken", R"({"levels":[{"lasso":"L2")", fallback, true},
      {"wrong type", R"({"levels":{"lasso":"L2"}})", fallback, true},
      {"not an object", "[1,2]", fallback, true},
      {"no levels key", R"({"other":1})", {}, false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    GameData& data = GameData::ForceCreateInstance(Text(c.text));
    const auto& levels = data.GetLevelConfigs();
    // ASSERT ends the test on a size mismatch, so the indexing below stays within both lists.
    ASSERT_EQ(levels.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].lasso, c.expected[i].lasso) << c.what;
      EXPECT_EQ(levels[i].borders, c.expected[i].borders) << c.what;
    }
    const std::string message = "Unable to parse JSON for LevelsConfig! json: " + c.text.value_or("");
    // Comparing with the flag checks both directions: the message must appear for bad text and
    // must be absent otherwise.
    EXPECT_EQ(log.Contains(message, LogLevel::Error), c.logsParseError) << c.what;
  }
}

// The smallest type used with JsonConfigEntry here. Its own default of 5 differs from the entry
// default of 7 below, so a result shows which of the two was used.
struct Tiny {
  int value = 5;
  static const char* JsonTypeName() { return "Tiny"; }
  std::string ToJson() const { return nlohmann::json{{"value", value}}.dump(); }
  // Errors are left to the caller: parse throws on malformed text, and get<int> throws when the
  // value is a string.
  static Tiny FromJson(const std::string& text) {
    Tiny t;
    auto j = nlohmann::json::parse(text);
    if (j.contains("value")) t.value = j.at("value").get<int>();
    return t;
  }
};

TEST_F(ProgressTest, JsonEntryKeepsItsOwnCopyOfTheDefault) {
  Tiny shared;
  shared.value = 7;
  std::optional<std::string> text;
  // The lambda captures text by reference, so each assignment below changes what the next GetValue
  // reads.
  JsonConfigEntry<Tiny> entry([&] { return text; }, shared);
  shared.value = 99;  // must not leak into the entry
  EXPECT_EQ(entry.GetValue().value, 7);
  text = "{}";
  EXPECT_EQ(entry.GetValue().value, 5);  // a missing key keeps the type's own default
  text = R"({"value":"x"})";
  LogCapture log;
  // The string makes FromJson throw, so the entry returns its own default 7, neither the type's 5
  // nor the last good value.
  EXPECT_EQ(entry.GetValue().value, 7);
  EXPECT_TRUE(log.Contains(R"(Unable to parse JSON for Tiny! json: {"value":"x"})", LogLevel::Error));
}

TEST_F(ProgressTest, RemoteSwitchesAreOnOnlyAtExactlyOne) {
  struct Switch {
    const char* key;
    // A member function pointer lets one loop cover getters whose names don't follow their keys.
    bool (PluvioGameConfig::*on)() const;
  };
  const Switch switches[] = {
      {"immediateTransferToSecondPart", &PluvioGameConfig::IsImmediateTransferToSecondPart},
      {"cupsFillingMetaEnable", &PluvioGameConfig::IsCupsFillingMetaEnable},
      {"newCups", &PluvioGameConfig::IsNewCups},
      {"useFinishSpeedUp", &PluvioGameConfig::HasToUseSpeedUpOnFinish},
      {"cancelBorderInRestrictedZone", &PluvioGameConfig::HasToCancelBorderOnTouchUpInRestrictedZone},
      {"lassoStartPointEnabled", &PluvioGameConfig::IsLassoStartPointEnabled},
      {"chestRoomEnabled", &PluvioGameConfig::IsChestRoomEnabled},
  };
  for (const Switch& s : switches)
    for (int value : {0, 1, 2, -1}) {
      // A new config for each value, so that no switch set in an earlier round is carried over.
      PluvioGameConfig config;
      config.Apply(nlohmann::json{{s.key, value}});
      // 2 and -1 count as off, although C++ would convert both to true.
      EXPECT_EQ((config.*s.on)(), value == 1) << s.key << " = " << value;
    }
}

TEST_F(ProgressTest, RemoteValuesOfTheWrongTypeKeepTheirDefaults) {
  PluvioGameConfig config;
  LogCapture log;
  // Three values are refused with one error each: the text for firstStarCoeff, the fraction 1.5
  // for newCups and the number for chestRoomBestPrizes. The unknown key is passed over without an
  // error, and the levelsConfig object is kept as its JSON text.
  config.Apply(nlohmann::json::parse(
      R"({"firstStarCoeff":"high","showRateUsAtLevelIndex":4.0,"newCups":1.5,"chestRoomBestPrizes":3,
          "levelsConfig":{"levels":[]},"unknownKey":1})"));
  EXPECT_FLOAT_EQ(config.firstStarCoeff, 0.8f);
  EXPECT_EQ(config.showRateUsAtLevelIndex, 4);  // a whole number written as a float is meant
  EXPECT_EQ(config.newCups, 0);
  EXPECT_EQ(config.chestRoomBestPrizes, "65b4,78b8,60b3,64b7");
  EXPECT_EQ(config.levelsConfig.value_or(""), R"({"levels":[]})");
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains("firstStarCoeff", LogLevel::Error));
}

TEST_F(ProgressTest, CurrentFollowsTheKitAndHoldsDefaultsUntilItIsReady) {
  // Here levelsConfig is a string holding escaped JSON, not an object; both forms end up as the
  // same text.
  ASSERT_TRUE(Pluvio::LoadConfigText(
      R"({"game_settings":{"firstStarCoeff":0.5,"levelsConfig":"{\"levels\":[]}","immediateTransferToSecondPart":1}})"));
  // The text already holds 0.5, but the default 0.8 is returned until initialization completes.
  EXPECT_FLOAT_EQ(PluvioGameConfig::Current().firstStarCoeff, 0.8f);
  EXPECT_FALSE(PluvioGameConfig::Current().levelsConfig.has_value());
  Pluvio::init(PluvioConfig{"test-key", nullptr});
  Pluvio::CompleteInitialization();
  EXPECT_FLOAT_EQ(PluvioGameConfig::Current().firstStarCoeff, 0.5f);
  EXPECT_TRUE(PluvioGameConfig::Current().IsImmediateTransferToSecondPart());
  EXPECT_EQ(PluvioGameConfig::Current().levelsConfig.value_or(""), R"({"levels":[]})");
  EXPECT_EQ(PluvioGameConfig::Current().showRateUsAtLevelIndex, 3);
  // New settings while the kit runs: the next read has them, and reads in between cost one
  // comparison of the kit's revision.
  const std::uint64_t before = Pluvio::gameConfigRevision();
  ASSERT_TRUE(Pluvio::LoadConfigText(R"({"game_settings":{"firstStarCoeff":0.25}})"));
  EXPECT_NE(Pluvio::gameConfigRevision(), before);
  EXPECT_FLOAT_EQ(PluvioGameConfig::Current().firstStarCoeff, 0.25f);
  // New settings replace the old ones as a whole: the switch is absent from the second text, so it
  // falls back to off instead of keeping its earlier 1.
  EXPECT_FALSE(PluvioGameConfig::Current().IsImmediateTransferToSecondPart());
  Pluvio::Reset(PVStorage::Memory);
  EXPECT_FLOAT_EQ(PluvioGameConfig::Current().firstStarCoeff, 0.8f);
}

}  // namespace
}  // namespace cf
