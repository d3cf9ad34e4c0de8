#pragma once
// The player's progress for the whole process: current level, settings, purchases and the level
// list. Created once after the publisher kit is ready (the loader does it) and kept across every
// reload of the game scene. It owns the coin balance, the stars per level and the cups collection;
// the records of folders above core (the ball skins) join it as parts.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/LevelsConfig.h"
#include "game/core/Prefs.h"
#include "game/core/SettingsData.h"

namespace cf {

class ChestRoomData;
class CurrencyData;
class CupsData;
class LevelStarsData;

// A progress record of a folder above core (the ball skins): core owns it, so it
// lives exactly as long as the GameData, but cannot name its type. The owning folder makes it on
// first use and finds it again by its name (see BallsData::Of).
class GameDataPart {
 public:
  virtual ~GameDataPart() = default;
};

class GameData {
 public:
  static constexpr const char* KeyLevelIndex = "LevelIndex";
  static constexpr const char* KeyLinesCounterTutorShown = "LinesCounterTutorShown";
  static constexpr const char* KeyLevelStars = "LevelStars";
  static constexpr const char* KeyStarCoins = "SoftCurrency";
  static constexpr const char* KeyNoAdsPurchased = "NoAdsPurchased";
  static constexpr const char* KeyAppLoadedEventSent = "AppLoadedEventSent";
  // The highest level index progress can hold. Play loops over the level list long before it,
  // and the display number (index + 1) and every sum with it stay far inside an int.
  static constexpr int kMaxLevelIndex = 999999;

  // The text of the remote level list; none when the setting is missing.
  using LevelsJsonFn = LevelsConfigEntry::JsonTextFn;

  // Reads the store and the level list once. Without a text function the level list comes from
  // the publisher kit's remote settings.
  explicit GameData(LevelsJsonFn levelsJson = nullptr);
  ~GameData();
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  // The singleton, created on first use.
  static GameData& Inst();
  static bool HasInst();
  // Always builds a fresh instance and makes it the singleton.
  static GameData& ForceCreateInstance(LevelsJsonFn levelsJson = nullptr);
  // Drops the singleton (tests start from a clean process state with it).
  static void DestroyInstance();

  int GetCurrentLevelIndex() const { return _levelIndex.GetValue(); }
  // Stores index clamped to 0..kMaxLevelIndex and resets the checkpoint: another level starts
  // from its beginning.
  void SetCurrentLevelIndex(int index);
  void IncCurrentLevelIndex() { SetCurrentLevelIndex(GetCurrentLevelIndex() + 1); }
  void DecCurrentLevelIndex() { SetCurrentLevelIndex(GetCurrentLevelIndex() - 1); }

  // The checkpoint: the chunk index where the next run of the current level starts. Not saved.
  int GetStageIndexToStartLevel() const { return _stageIndexToStartLevel; }
  void SetStageIndexToStartLevel(int index) { _stageIndexToStartLevel = index; }
  void ResetStageIndexToStartLevel() { _stageIndexToStartLevel = 0; }

  // Stored: the application-loaded event goes out once per installation, not once per process.
  bool IsAppLoadedEventSent() const { return _appLoadedEventSent.GetValue(); }
  void SetAppLoadedEventSent() { _appLoadedEventSent.SetValue(true); }

  bool HasLinesCounterTutorShown() const { return _linesCounterTutorShown.GetValue(); }
  void SetLinesCounterTutorShown() { _linesCounterTutorShown.SetValue(true); }

  bool IsNoAdsPurchased() const { return _noAdsPurchased.GetValue(); }
  void SetNoAdsPurchased() { _noAdsPurchased.SetValue(true); }

  // The stored coin balance. `amount` is signed (negative spends); every change is reported to
  // analytics with its source (SoftCurrencyChangeSources).
  int GetStarCoins() const;
  void ChangeStarCoins(int amount, const std::string& source);
  CurrencyData& GetStarCoinsData() { return *_starCoins; }
  LevelStarsData& GetLevelStarsData() { return *_levelStarsData; }
  ChestRoomData& GetChestRoomData() { return *_chestRoomData; }
  CupsData& GetCupsData() { return *_cupsData; }

  // The slot of the part called `name`: empty until its folder fills it.
  std::unique_ptr<GameDataPart>& PartSlot(const std::string& name) { return _parts[name]; }

  SettingsData& GetSettings() { return _settings; }
  const LevelsConfig& GetLevelsConfig() const { return _levelsConfig; }
  const std::vector<LevelConfig>& GetLevelConfigs() const { return _levelsConfig.levels; }

 private:
  void RepairStoredLevelIndex();

  static std::unique_ptr<GameData> _inst;

  SettingsData _settings;
  PrefsNonNegativeIntValue _levelIndex;
  PrefsBoolValue _linesCounterTutorShown;
  PrefsBoolValue _noAdsPurchased;
  std::unique_ptr<CurrencyData> _starCoins;
  std::unique_ptr<LevelStarsData> _levelStarsData;
  std::unique_ptr<ChestRoomData> _chestRoomData;
  LevelsConfig _levelsConfig;
  std::unique_ptr<CupsData> _cupsData;
  int _stageIndexToStartLevel = 0;
  PrefsBoolValue _appLoadedEventSent;
  // Last, so the parts go first: they may still read the records above when they are destroyed.
  std::map<std::string, std::unique_ptr<GameDataPart>> _parts;
};

}  // namespace cf
