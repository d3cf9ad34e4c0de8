#pragma once
// What the level scene shows of the player's progress: the displayed coin balance. Made by the game
// manager when a level scene starts, level with the stored balance; it then follows the stored one
// only where the game says so (a flying icon landing, a purchase).
#include "engine/events/Event.h"
#include "game/core/CurrencyData.h"

namespace cf {

class GameData;

class GameVisualData {
 public:
  // Syncs once.
  explicit GameVisualData(GameData& data);

  int GetStarCoins() const { return _starCoins.GetAmount(); }
  CurrencyVisualData& StarCoins() { return _starCoins; }
  // Raised with the new shown balance.
  Event<int>& StarCoinsChanged() { return _starCoins.AmountChanged; }
  // Shows the stored balance.
  void Sync();

 private:
  GameData& _sourceData;
  CurrencyVisualData _starCoins;
};

}  // namespace cf
