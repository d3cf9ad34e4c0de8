#include "game/core/GameData.h"

#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/ChestRoomData.h"
#include "game/core/CupsData.h"
#include "game/core/CurrencyData.h"
#include "game/core/LevelStarsData.h"
#include "game/core/PluvioGameConfig.h"

namespace cf {

std::unique_ptr<GameData> GameData::_inst;

namespace {
std::optional<std::string> RemoteLevelsJson() {
  return PluvioGameConfig::Current().levelsConfig;
}
}  // namespace

// Members are built in declaration order, which is the order the progress must be read in:
// settings, level index, hint flag, no-ads flag, coins, level stars, chest room, the level list,
// then the cups (the ball skins are a part, made on first use).
GameData::GameData(LevelsJsonFn levelsJson)
    : _levelIndex(KeyLevelIndex, 0),
      _linesCounterTutorShown(KeyLinesCounterTutorShown, false),
      _noAdsPurchased(KeyNoAdsPurchased, false),
      _starCoins(std::make_unique<CurrencyData>(KeyStarCoins)),
      _levelStarsData(std::make_unique<LevelStarsData>(KeyLevelStars)),
      _chestRoomData(std::make_unique<ChestRoomData>()),
      _levelsConfig(
          LevelsConfigEntry(levelsJson ? std::move(levelsJson) : LevelsJsonFn(RemoteLevelsJson)).GetValue()),
      _cupsData(std::make_unique<CupsData>()),
      _appLoadedEventSent(KeyAppLoadedEventSent, false) {
  RepairStoredLevelIndex();
}

GameData::~GameData() = default;

int GameData::GetStarCoins() const {
  return _starCoins->GetAmount();
}

void GameData::ChangeStarCoins(int amount, const std::string& source) {
  _starCoins->Change(amount, source);
}

// A stored index that no play could have written (below 0, past the last index progress can
// hold, or not an integer at all) is put right once, here, and written back: the HUD, analytics
// and the level played all read the same corrected value from then on.
void GameData::RepairStoredLevelIndex() {
  SettingsStore& store = SettingsStore::Instance();
  if (!store.HasKey(KeyLevelIndex)) return;
  constexpr int kNotAnInt = std::numeric_limits<int>::min();
  const int stored = store.GetInt(KeyLevelIndex, kNotAnInt);
  std::string was;
  int repaired = 0;
  if (stored == kNotAnInt) {
    const float f = store.GetFloat(KeyLevelIndex, std::numeric_limits<float>::quiet_NaN());
    if (std::isfinite(f) && f >= 0.0f && f <= static_cast<float>(kMaxLevelIndex)) {
      was = fmt::format("{}", f);
      repaired = static_cast<int>(std::floor(f));
    } else {
      was = std::isfinite(f) ? fmt::format("{}", f) : "\"" + store.GetString(KeyLevelIndex) + "\"";
      repaired = std::isfinite(f) && f > 0.0f ? kMaxLevelIndex : 0;
    }
  } else if (stored < 0) {
    was = std::to_string(stored);
  } else if (stored > kMaxLevelIndex) {
    was = std::to_string(stored);
    repaired = kMaxLevelIndex;
  } else {
    return;
  }
  Log::Warning(
      fmt::format("Stored {} {} is not a level index; corrected to {}", KeyLevelIndex, was, repaired));
  store.SetInt(KeyLevelIndex, repaired);
  store.Save();
  _levelIndex.RefreshValue();
}

GameData& GameData::Inst() {
  if (!_inst) _inst = std::make_unique<GameData>();
  return *_inst;
}

bool GameData::HasInst() {
  return _inst != nullptr;
}

GameData& GameData::ForceCreateInstance(LevelsJsonFn levelsJson) {
  _inst.reset();
  _inst = std::make_unique<GameData>(std::move(levelsJson));
  return *_inst;
}

void GameData::DestroyInstance() {
  _inst.reset();
}

void GameData::SetCurrentLevelIndex(int index) {
  _levelIndex.SetValue(index < 0 ? 0 : index > kMaxLevelIndex ? kMaxLevelIndex : index);
  ResetStageIndexToStartLevel();
}

}  // namespace cf
