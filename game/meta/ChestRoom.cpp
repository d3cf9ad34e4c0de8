/*
 * Decides when a level shows a key, draws up the prizes of a chest visit and pays out an opened
 * chest. A stored pointer into the remote prize list links the steps: ConstructBestPrize starts
 * from it and moves it past skins that cannot be won, and GrantChest advances it on request.
 * ChestRoomData also keeps the keys and the last level that gave one, which CollectKey writes and
 * ShouldAddKeyToLevel reads.
 */
#include "game/meta/ChestRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "game/core/ChestRoomData.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SettingLists.h"
#include "game/meta/PrizeSkins.h"

namespace cf {

ChestBestPrizeData ChestBestPrizeData::CreatePrizeStars(int order, int starsAmount) {
  ChestBestPrizeData d;
  d.prizeType = ChestPrizeType::Soft;
  d.starsAmount = starsAmount;
  d.order = order;
  return d;
}

ChestBestPrizeData ChestBestPrizeData::CreatePrizeBallStyle(int order, int ballId) {
  ChestBestPrizeData d;
  d.prizeType = ChestPrizeType::BallStyle;
  d.ballId = ballId;
  d.order = order;
  return d;
}

ChestPrizeData ChestPrizeData::CreateDefaultPrize(int starsAmount) {
  ChestPrizeData p;
  p.StarsAmount = starsAmount;
  return p;
}

ChestPrizeData ChestPrizeData::CreateBestPrize(const ChestBestPrizeData& best) {
  ChestPrizeData p;
  p.PrizeType = best.prizeType;
  p.StarsAmount = best.starsAmount;
  p.BallId = best.ballId;
  p.IsBestPrize = true;
  return p;
}

// Clamping makes exactly one chest hold the best prize: order 0 becomes 1 and 12 becomes 9. Order
// 4 drops defaultPrizes[3]. GetBestPrize still returns the order as given, while GetBestPrizeOrder
// returns the clamped one.
ChestRoomPanelData::ChestRoomPanelData(const std::array<int, ChestsCount>& defaultPrizes,
                                       const ChestBestPrizeData& bestPrize)
    : _bestPrize(bestPrize), _bestPrizeOrder(std::clamp(bestPrize.order, 1, ChestsCount)) {
  for (int i = 0; i < ChestsCount; ++i)
    _chestPrizes[static_cast<std::size_t>(i)] =
        i + 1 == _bestPrizeOrder
            ? ChestPrizeData::CreateBestPrize(bestPrize)
            : ChestPrizeData::CreateDefaultPrize(defaultPrizes[static_cast<std::size_t>(i)]);
}

const ChestPrizeData& ChestRoomPanelData::GetChestRoomPrize(int chestNumber) const {
  if (chestNumber < 0 || chestNumber >= ChestsCount)
    throw std::out_of_range(
        fmt::format("chest {} is not one of the {} of the room", chestNumber, ChestsCount));
  return _chestPrizes[static_cast<std::size_t>(chestNumber)];
}

namespace {

ChestRoomData& Room() {
  return GameData::Inst().GetChestRoomData();
}

// The settings' loader refuses a broken list (keeping the default), so a failure here means the
// list was set past it; it is then read as empty.
std::vector<int> IntList(const std::string& text, const char* name) {
  std::vector<int> list;
  std::string error;
  if (!ParseIntList(text, list, error)) Log::Error(fmt::format("Remote game settings: {}: {}", name, error));
  return list;
}

}  // namespace

int ChestRoomUtil::GetKeysHeld() {
  return Room().GetKeysAmount();
}

int ChestRoomUtil::GetBestPrizeIndex() {
  return Room().GetBestPrizeIndex();
}

void ChestRoomUtil::SetBestPrizeIndex(int index) {
  Room().SetBestPrizeIndex(index);
}

int ChestRoomUtil::GetLastKeyCollectLevelIndex() {
  return Room().GetLastKeyCollectLevelIndex();
}

bool ChestRoomUtil::ShouldAddKeyToLevel(int levelIndex) {
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  const ChestRoomData& room = Room();
  const int last = room.GetLastKeyCollectLevelIndex();
  if (!config.IsChestRoomEnabled() || last >= levelIndex || room.GetKeysAmount() > MaxKeys - 1) return false;
  const std::vector<int> forced = IntList(config.chestsKeyForcedLevels, "chestsKeyForcedLevels");
  const long long levelNumber = static_cast<long long>(levelIndex) + 1;
  if (std::find(forced.begin(), forced.end(), levelNumber) != forced.end()) return true;
  // Before the list's last entry the automatic rule is off. With forced levels 3 and 8, level 5
  // gets no key; after a key at index 7 and with a gap of 4, the next comes at index 11, which is
  // level 12.
  if (!forced.empty() && levelNumber < forced.back()) return false;
  return static_cast<long long>(levelIndex) >=
         static_cast<long long>(last) + config.chestsAutoGiveKeyEachXLevel;
}

ChestBestPrizeData ChestRoomUtil::ConstructBestPrize(Rng& rng) {
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  std::vector<ChestBestPrizeEntry> list;
  std::string error;
  if (!ParseChestBestPrizes(config.chestRoomBestPrizes, list, error))
    Log::Error("Remote game settings: chestRoomBestPrizes: " + error);
  IPrizeSkins& skins = PrizeSkins();
  // A pointer at or past the list's end skips the loop, which leaves the fallbacks below.
  for (int index = GetBestPrizeIndex(); index < static_cast<int>(list.size()); ++index) {
    const ChestBestPrizeEntry& entry = list[static_cast<std::size_t>(index)];
    if (entry.type == BestPrizeTypeBall && skins.Exists(entry.value) && !skins.IsOwned(entry.value))
      return ChestBestPrizeData::CreatePrizeBallStyle(entry.order, entry.value);
    if (entry.type == BestPrizeTypeStars)
      return ChestBestPrizeData::CreatePrizeStars(entry.order, entry.value);
    // A skin that is missing or already owned can never be this list's prize: passed for good.
    Log::Info(fmt::format("Chest room: best prize {} ({}{}{}) skipped: the skin is {}", index + 1,
                          entry.value, entry.type, entry.order,
                          skins.Exists(entry.value) ? "owned" : "missing"));
    // Stored at once, so even a visit that is built but not played moves the pointer past this
    // entry.
    SetBestPrizeIndex(index + 1);
  }

  std::vector<int> rareLeft;
  for (int id : skins.Ids(PrizeSkinTier::Rare))
    if (!skins.IsOwned(id)) rareLeft.push_back(id);
  if (!rareLeft.empty()) {
    const int id = rareLeft[static_cast<std::size_t>(rng.Range(0, static_cast<int>(rareLeft.size())))];
    const int order = FallbackBallOrders[static_cast<std::size_t>(
        rng.Range(0, static_cast<int>(FallbackBallOrders.size())))];
    return ChestBestPrizeData::CreatePrizeBallStyle(order, id);
  }
  // The rate and base are bounded by the settings (1000 and 1e6), the level index by progress, so
  // the sum stays inside an int. The float rate is taken back to the decimal it was written as
  // (0.7f is 0.69999998), so that 0.7 x 10 floors to 7, not 6.
  const double rate = std::round(static_cast<double>(config.chestRoomStarsBestPrizeLevelRate) * 1e6) / 1e6;
  // With a base of 0, rate 0.29 at level index 100 comes to 28.999999999999996 in doubles; the
  // added 1e-9 makes it floor to 29, not 28.
  const double coins =
      std::floor(rate * GameData::Inst().GetCurrentLevelIndex() + config.chestRoomStarsBestPrizeBase + 1e-9);
  // Repeated entries act as weights: 4 and 5 each hold two of the seven places, the other orders
  // one.
  const int order = FallbackStarsOrders[static_cast<std::size_t>(
      rng.Range(0, static_cast<int>(FallbackStarsOrders.size())))];
  return ChestBestPrizeData::CreatePrizeStars(
      order, static_cast<int>(std::min<double>(coins, std::numeric_limits<int>::max())));
}

// The pointer can run past the list's end while fallback prizes are given; entries added later
// below it are then passed over. At the int maximum it stays put instead of overflowing.
void ChestRoomUtil::SetNextBestPrizePointer() {
  const int index = GetBestPrizeIndex();
  if (index < std::numeric_limits<int>::max()) SetBestPrizeIndex(index + 1);
}

ChestRoomPanelData ChestRoomUtil::ConstructChestRoomData(Rng& rng) {
  const ChestBestPrizeData best = ConstructBestPrize(rng);
  // A copy is shuffled from the last element down, each swapped with one at or before it. The nine
  // amounts add up to 26 and the best prize replaces one of 2 to 5, so the other eight chests hold
  // 21 to 24 coins together.
  std::array<int, ChestRoomPanelData::ChestsCount> prizes = DefaultPrizes;
  for (int i = static_cast<int>(prizes.size()) - 1; i > 0; --i)
    std::swap(prizes[static_cast<std::size_t>(i)], prizes[static_cast<std::size_t>(rng.Range(0, i + 1))]);
  return ChestRoomPanelData(prizes, best);
}

bool ChestRoomUtil::CollectKey(int levelIndex) {
  ChestRoomData& room = Room();
  // Returns before the level is recorded, so a refused key leaves the last collecting level as it
  // was.
  if (room.GetKeysAmount() >= MaxKeys) return false;
  PrefsBatch batch;
  room.ChangeKeysAmount(1);
  room.SetLastKeyCollectLevelIndex(levelIndex);
  return true;
}

bool ChestRoomUtil::GrantChest(const ChestPrizeData& prize, bool advancePointer) {
  ChestRoomData& room = Room();
  if (room.GetKeysAmount() <= 0) return false;
  // Opened after the key check but before the first change, and alive until the return, so that
  // prize, pointer and key all fall inside it.
  PrefsBatch batch;
  if (prize.PrizeType == ChestPrizeType::BallStyle) {
    if (!PrizeSkins().Grant(prize.BallId))
      Log::Error(fmt::format("Chest room: the prize skin {} is not in the skin data; nothing granted",
                             prize.BallId));
  } else {
    GameData::Inst().ChangeStarCoins(prize.StarsAmount, SoftCurrencyChangeSources::LevelStars);
  }
  // IsBestPrize is not read here, so the caller must pass true for the best prize alone; for a
  // plain chest it would skip a list entry.
  if (advancePointer) SetNextBestPrizePointer();
  room.ChangeKeysAmount(-1);
  return true;
}

}  // namespace cf
