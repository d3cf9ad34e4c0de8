#pragma once
// The chest room's stored state: the keys the player holds (collected in levels, spent on chests,
// refilled by a rewarded ad), the position in the remote best-prize list of the next visit's best
// prize, and the index of the last level in which a key was collected (no level at or before it
// shows a key again). Owned by GameData; every change is written through at once.
#include "game/core/Prefs.h"

namespace cf {

class ChestRoomData {
 public:
  static constexpr const char* KeyKeysAmount = "CR_KeysAmount";
  static constexpr const char* KeyBestPrizeIndex = "CR_BestPrizeIndex";
  static constexpr const char* KeyLastKeyCollectLevelIndex = "CR_LastKeyCollectLevelIndex";

  // A negative keys count or prize position in the store cannot come from play (both refuse one):
  // a damaged save. It is logged and reset to 0 here, once.
  ChestRoomData();
  ChestRoomData(const ChestRoomData&) = delete;
  ChestRoomData& operator=(const ChestRoomData&) = delete;

  int GetKeysAmount() const { return _keysAmount.GetValue(); }
  // A change that would end below zero is refused (logged) and changes nothing.
  bool ChangeKeysAmount(int delta) { return _keysAmount.AddValue(delta); }
  bool SetKeysAmount(int amount) { return _keysAmount.SetValue(amount); }

  int GetBestPrizeIndex() const { return _bestPrizeIndex.GetValue(); }
  // A negative position is stored as 0.
  void SetBestPrizeIndex(int index) { _bestPrizeIndex.SetValue(index < 0 ? 0 : index); }

  // -1 before the first key.
  int GetLastKeyCollectLevelIndex() const { return _lastKeyCollectLevelIndex.GetValue(); }
  void SetLastKeyCollectLevelIndex(int levelIndex) { _lastKeyCollectLevelIndex.SetValue(levelIndex); }

  // Raised with the keys held after every change.
  Event<int>& KeysChanged() { return _keysAmount.OnChange; }

 private:
  PrefsNonNegativeIntValue _keysAmount;
  PrefsNonNegativeIntValue _bestPrizeIndex;
  PrefsIntValue _lastKeyCollectLevelIndex;
};

}  // namespace cf
