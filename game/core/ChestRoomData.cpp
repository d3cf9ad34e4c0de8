/*
 * Binds the three values to their keys in the store, then checks the two that must not be
 * negative.
 */
#include "game/core/ChestRoomData.h"

#include "engine/core/Log.h"

namespace cf {
namespace {

void RepairNegative(PrefsNonNegativeIntValue& value) {
  if (const int stored = value.GetValue(); stored < 0) {
    Log::Error("Stored " + value.Key + " is " + std::to_string(stored) + ", not a count; reset to 0");
    value.SetValue(0);
  }
}

}  // namespace

ChestRoomData::ChestRoomData()
    : _keysAmount(KeyKeysAmount, 0),
      _bestPrizeIndex(KeyBestPrizeIndex, 0),
      _lastKeyCollectLevelIndex(KeyLastKeyCollectLevelIndex, -1) {
  // The level index is not repaired, since -1 is its normal start value.
  RepairNegative(_keysAmount);
  RepairNegative(_bestPrizeIndex);
}

}  // namespace cf
