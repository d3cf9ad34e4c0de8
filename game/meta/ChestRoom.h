#pragma once
// The chest room's rules, apart from its screens: which levels hold a key, what the nine chests of
// a visit hold, and what opening one grants.
//
// A visit shows nine chests, each opened with one key. Eight hold a few coins (the nine default
// amounts, shuffled, less the one the best prize replaces); the best prize, a ball skin or a larger
// coin amount, sits in the chest opened as number `order`. The best prizes come one per visit from
// the remote list "chestRoomBestPrizes" (entries like "65b4": skin 65 in the fourth chest opened),
// skipping for good an entry whose skin is missing or owned; once the list is used up, a rare skin
// not owned yet, then coins that grow with the level.
#include <array>
#include <vector>

#include "engine/math/Random.h"

namespace cf {

enum class ChestPrizeType { Soft = 0, BallStyle = 1 };

// The best prize of a visit and the chest (1 to 9, in opening order) that holds it.
struct ChestBestPrizeData {
  ChestPrizeType prizeType = ChestPrizeType::Soft;
  int starsAmount = 0;
  int ballId = -1;
  int order = 1;

  static ChestBestPrizeData CreatePrizeStars(int order, int starsAmount);
  static ChestBestPrizeData CreatePrizeBallStyle(int order, int ballId);
  bool operator==(const ChestBestPrizeData&) const = default;
};

struct ChestPrizeData {
  ChestPrizeType PrizeType = ChestPrizeType::Soft;
  int StarsAmount = 0;
  int BallId = -1;
  bool IsBestPrize = false;

  static ChestPrizeData CreateDefaultPrize(int starsAmount);
  static ChestPrizeData CreateBestPrize(const ChestBestPrizeData& best);
};

// The prizes of one visit, by opening order: element 0 is what the first chest opened holds,
// whichever chest the player taps.
class ChestRoomPanelData {
 public:
  static constexpr int ChestsCount = 9;
  // The default prizes of the chests the best prize does not take.
  ChestRoomPanelData(const std::array<int, ChestsCount>& defaultPrizes, const ChestBestPrizeData& bestPrize);

  // `chestNumber` is the zero-based opening count; outside 0 to 8 it throws std::out_of_range.
  const ChestPrizeData& GetChestRoomPrize(int chestNumber) const;
  const ChestBestPrizeData& GetBestPrize() const { return _bestPrize; }
  int GetBestPrizeOrder() const { return _bestPrizeOrder; }

 private:
  std::array<ChestPrizeData, ChestsCount> _chestPrizes;
  ChestBestPrizeData _bestPrize;
  int _bestPrizeOrder = 1;
};

class ChestRoomUtil {
 public:
  static constexpr char BestPrizeTypeBall = 'b';
  static constexpr char BestPrizeTypeStars = 's';
  static constexpr int MaxKeys = 3;
  // The coins of the nine chests before they are shuffled for a visit.
  static constexpr std::array<int, ChestRoomPanelData::ChestsCount> DefaultPrizes{2, 2, 3, 2, 2, 3, 3, 4, 5};
  // Where a rare skin or a coin amount drawn after the list is used up may sit.
  static constexpr std::array<int, 6> FallbackBallOrders{4, 5, 6, 7, 8, 9};
  static constexpr std::array<int, 7> FallbackStarsOrders{3, 4, 4, 5, 5, 6, 7};

  static int GetKeysHeld();
  static int GetBestPrizeIndex();
  static void SetBestPrizeIndex(int index);  // a negative index is stored as 0
  static int GetLastKeyCollectLevelIndex();

  // Whether the level at `levelIndex` shows a key: the chest room is on, no key was collected in
  // it or a later level, at most two keys are held, and either its number (index + 1) is in
  // "chestsKeyForcedLevels" or it lies past that list's last level and at least
  // "chestsAutoGiveKeyEachXLevel" levels after the last key.
  static bool ShouldAddKeyToLevel(int levelIndex);

  // The next visit's best prize (the pointer moves past entries that cannot be had, never past the
  // one returned). `rng` draws the fallback prizes.
  static ChestBestPrizeData ConstructBestPrize(Rng& rng);
  static ChestBestPrizeData ConstructBestPrize() { return ConstructBestPrize(Random::Global()); }
  // One step along the best-prize list.
  static void SetNextBestPrizePointer();
  // The best prize, and the default coins shuffled with `rng`.
  static ChestRoomPanelData ConstructChestRoomData(Rng& rng);
  static ChestRoomPanelData ConstructChestRoomData() { return ConstructChestRoomData(Random::Global()); }

  // A key collected in the level at `levelIndex`: one more key held and the level recorded, in one
  // commit. Ignored (false) when three keys are held already.
  static bool CollectKey(int levelIndex);

  // Opens a chest: credits its prize (the coins, or the skin owned and worn), moves the best-prize
  // pointer when `advancePointer`, and only then spends one key - all in one commit, so a game
  // killed in between has granted nothing and still holds the key. False, with nothing changed,
  // when no key is held. The coins reach the stored balance here; the counter shows them as they
  // fly in.
  static bool GrantChest(const ChestPrizeData& prize, bool advancePointer);
};

}  // namespace cf
