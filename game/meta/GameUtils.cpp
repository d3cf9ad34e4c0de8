/*
 * Helpers over the GameData and BallsData singletons and the current config: a call reads the
 * progress afresh, and no state is kept here. On a win, WillCupBeUnlocked has to be asked before
 * AddCupUnlockPointForWin, because it tests the points plus one. The shop helpers share one
 * filtered list, so the test for a ball left to unlock and the random pick follow the same rule.
 */
#include "game/meta/GameUtils.h"

#include <algorithm>
#include <stdexcept>

#include "engine/math/Random.h"
#include "engine/scene/SceneObject.h"
#include "game/core/ChestRoomData.h"
#include "game/core/CupsData.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/LevelStarsData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/feedback/LayersUtil.h"
#include "game/mechanics/Bomb.h"
#include "game/meta/BallsData.h"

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
  // A level without a record passes even with 0 stars, so its first result is stored although the
  // gain is 0.
  if (has && best >= stars) return 0;
  // With an earlier best of 1 and a new result of 3 the gain is 2, which is both paid in coins and
  // returned.
  const int gain = stars - best;
  record.SetLevelStars(levelIndex, stars);
  data.ChangeStarCoins(gain, SoftCurrencyChangeSources::LevelStars);
  return gain;
}

bool GameUtils::WillCupBeUnlocked() {
  const CupsData& cups = GameData::Inst().GetCupsData();
  // The + 1 stands for the win that is not counted yet; asked after the point is added, it would
  // count that win twice.
  return !cups.HasNoCupToUnlock() && PluvioGameConfig::Current().IsCupsFillingMetaEnable() &&
         cups.IsCupUnlockProgressTargetReached(cups.GetCupUnlockProgressPoints() + 1);
}
void GameUtils::ReceiveCupToUnlock() {
  GameData::Inst().GetCupsData().ReceiveCupToUnlock();
}
void GameUtils::DiscardCupToUnlock() {
  GameData::Inst().GetCupsData().DiscardCupToUnlock();
}
// A gauge already full waits for the player's answer; more wins do not overfill it.
void GameUtils::AddCupUnlockPointForWin() {
  CupsData& cups = GameData::Inst().GetCupsData();
  if (cups.HasNoCupToUnlock() || !PluvioGameConfig::Current().IsCupsFillingMetaEnable()) return;
  if (cups.IsCupUnlockProgressTargetReached()) return;
  cups.IncreaseCupUnlockProgressPoints();
}
int GameUtils::GetChestKeys() {
  return GameData::Inst().GetChestRoomData().GetKeysAmount();
}
void GameUtils::SetChestKeys(int keys) {
  GameData::Inst().GetChestRoomData().SetKeysAmount(keys);
}
int GameUtils::GetNextRandomBallPrice() {
  return EvalNextRandomBallPrice();
}

std::vector<BallData*> GameUtils::EvalAvailableForBuyInShopBalls() {
  std::vector<BallData*> out;
  // The result holds pointers to the collection's own balls, so a change made through one changes
  // the ball itself.
  for (BallData* b : BallsData::Inst().GetBalls())
    if (b->GetState() == BallState::Locked && b->UnlockType == SmallBallStyle::UnlockType::Coins)
      out.push_back(b);
  return out;
}

bool GameUtils::HasBallToUnlockInShop() {
  return !EvalAvailableForBuyInShopBalls().empty();
}

BallData& GameUtils::EvalRandomBallToUnlockInShop() {
  const std::vector<BallData*> balls = EvalAvailableForBuyInShopBalls();
  // An empty list has no valid index, so this must stop before the pick below.
  if (balls.empty()) throw std::logic_error("No balls left to unlock");
  return *balls[static_cast<std::size_t>(Random::Range(0, static_cast<int>(balls.size())))];
}

int GameUtils::EvalNextRandomBallPrice() {
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  // The product is taken in long long so that it cannot overflow int before the cap below. With a
  // base of 30, an addition of 15 and 2 balls bought, the price is 60.
  const long long price = static_cast<long long>(config.randomBallPriceBase) +
                          static_cast<long long>(BallsData::Inst().GetBallsBoughtForCoinsAmount()) *
                              config.randomBallPriceAddition;
  // Settings are bounded, the bought count is not: a price past the int range is out of reach.
  return price > 2147483647LL ? 2147483647 : static_cast<int>(price);
}

bool GameUtils::HasReasonToShowShopButtonOnHud() {
  return !BallsData::Inst().IsOnlyDefaultBallsUnlocked();
}

}  // namespace cf
