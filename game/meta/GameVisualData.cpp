#include "game/meta/GameVisualData.h"

#include "game/core/GameData.h"

namespace cf {

GameVisualData::GameVisualData(GameData& data) : _sourceData(data) {
  Sync();
}

void GameVisualData::Sync() {
  _starCoins.SetAmount(_sourceData.GetStarCoins());
}

}  // namespace cf
