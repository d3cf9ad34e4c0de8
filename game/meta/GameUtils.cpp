#include "game/meta/GameUtils.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "game/core/ChestRoomData.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/LevelStarsData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/feedback/LayersUtil.h"
#include "game/mechanics/Bomb.h"

namespace cf {

bool GameUtils::IsBomb(const SceneObject* object, Bomb*& bomb) {
  bomb = nullptr;
  if (!LayersUtil::IsBomb(object)) return false;
  bomb = object->GetComponent<Bomb>();
  return bomb != nullptr;
}

int GameUtils::TrySetStarsForLevel(int levelIndex, int stars) {
  stars = std::clamp(stars, 0, LevelStarsData::MaxStars);
  GameData& data = GameData::Inst();
  LevelStarsData& record = data.GetLevelStarsData();
  const bool has = record.HasLevelStars(levelIndex);
  const int best = has ? record.GetLevelStars(levelIndex) : 0;
  if (has && best >= stars) return 0;
  const int gain = stars - best;
  record.SetLevelStars(levelIndex, stars);
  data.ChangeStarCoins(gain, SoftCurrencyChangeSources::LevelStars);
  return gain;
}

// The cups collection comes with its feature; until then a win offers no cup.
bool GameUtils::WillCupBeUnlocked() {
  return false;
}
void GameUtils::ReceiveCupToUnlock() {}
void GameUtils::DiscardCupToUnlock() {}
void GameUtils::AddCupUnlockPointForWin() {}
int GameUtils::GetChestKeys() {
  return GameData::Inst().GetChestRoomData().GetKeysAmount();
}
void GameUtils::SetChestKeys(int keys) {
  GameData::Inst().GetChestRoomData().SetKeysAmount(keys);
}
// No random ball has been bought before the skins shop exists: the first one's price.
int GameUtils::GetNextRandomBallPrice() {
  return PluvioGameConfig::Current().randomBallPriceBase;
}

}  // namespace cf
