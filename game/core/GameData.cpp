#include "game/core/GameData.h"

#include "game/core/PluvioGameConfig.h"

namespace cf {

std::unique_ptr<GameData> GameData::_inst;

namespace {
std::optional<std::string> RemoteLevelsJson() {
  return PluvioGameConfig::Current().levelsConfig;
}
}  // namespace

// Members are built in declaration order, which is the order the progress must be read in:
// settings, level index, hint flag, no-ads flag, then the level list.
GameData::GameData(LevelsJsonFn levelsJson)
    : _levelIndex(KeyLevelIndex, 0),
      _linesCounterTutorShown(KeyLinesCounterTutorShown, false),
      _noAdsPurchased(KeyNoAdsPurchased, false),
      _levelsConfig(
          LevelsConfigEntry(levelsJson ? std::move(levelsJson) : LevelsJsonFn(RemoteLevelsJson)).GetValue()) {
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
  _levelIndex.SetValue(index < 0 ? 0 : index);
  ResetStageIndexToStartLevel();
}

}  // namespace cf
