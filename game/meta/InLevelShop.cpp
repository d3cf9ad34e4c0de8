// The in-level shop's rules: when it is due, which skin it offers, and the record of offers.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/Prefs.h"
#include "game/core/SettingLists.h"
#include "game/meta/GameUtils.h"
#include "game/meta/InLevelShop.h"
#include "game/meta/PrizeSkins.h"

namespace cf {
namespace {

// A text that ParseIntList rejects is logged under the name in `what` and the caller carries on,
// so a bad setting does not stop the win flow.
std::vector<int> ListOrEmpty(const std::string& text, const char* what) {
  std::vector<int> list;
  std::string error;
  if (!ParseIntList(text, list, error)) Log::Error(fmt::format("{}: {}; read as empty", what, error));
  return list;
}

bool Contains(const std::vector<int>& list, int id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

bool GameUtils::IsTimeForInLevelShop(int levelIndex) {
  SettingsStore& store = SettingsStore::Instance();
  const int last = store.GetInt(KeyLastInLevelShopShownLevel, -1);
  if (last < 0) {
    // No level is stored yet, so this one becomes the starting point for the gaps; -1 leaves the
    // list of offered skins alone.
    StoreInLevelShopShown(levelIndex, -1);
    return false;
  }
  const PluvioGameConfig& config = PluvioGameConfig::Current();
  // Widened before subtracting, so that no pair of int levels can overflow.
  const long long since = static_cast<long long>(levelIndex) - last;
  const std::vector<int> firsts =
      ListOrEmpty(config.inLevelShopFirstLevelsIndexes, "inLevelShopFirstLevelsIndexes");
  // Finds the first entry at or past this level, which relies on the list ascending. With entries
  // 3 and 8, level 5 finds 8 and the gap is 8 - 3 = 5: the shop is due if the last offer was at
  // level 0. Level 3 finds 3 itself, whose gap is the entry's own value.
  const auto next =
      std::find_if(firsts.begin(), firsts.end(), [levelIndex](int i) { return i >= levelIndex; });
  if (next != firsts.end()) {
    const long long gap = next == firsts.begin() ? *next : static_cast<long long>(*next) - *(next - 1);
    // A negative gap comes from a list out of order; the plain interval decides then.
    if (gap >= 0) return since >= gap;
  }
  return since >= config.inLevelShopLevelInterval;
}

std::vector<int> GameUtils::GetLevelShopShownRareBalls() {
  return ListOrEmpty(SettingsStore::Instance().GetString(KeyLevelShopShownRareBalls, ""),
                     KeyLevelShopShownRareBalls);
}

void GameUtils::StoreInLevelShopShown(int level, int rareBallId) {
  SettingsStore& store = SettingsStore::Instance();
  store.SetInt(KeyLastInLevelShopShownLevel, level);
  if (rareBallId >= 0) {
    // The old list is read back and the new id put at its end, so 4,7 and a new 9 become 4,7,9. An
    // id already there is not added twice.
    const std::vector<int> shown = GetLevelShopShownRareBalls();
    if (!Contains(shown, rareBallId)) {
      // A damaged record is read as none and written again from this skin on.
      std::string text;
      for (int id : shown) text += std::to_string(id) + ",";
      store.SetString(KeyLevelShopShownRareBalls, text + std::to_string(rareBallId));
    }
  }
  // One flush after both writes, so the level and the skin go out together.
  PrefsBatch::Flush();
}

int GameUtils::EvalNextBallIdToOpen(const std::vector<int>& ballsToSelectFrom,
                                    const std::string& forcedOrderConfig,
                                    const std::vector<int>& excludeShownBallIds, Rng& rng) {
  if (ballsToSelectFrom.empty()) return -1;
  std::vector<int> left;
  for (int id : ballsToSelectFrom)
    if (!Contains(excludeShownBallIds, id)) left.push_back(id);
  // Every candidate has been offered before, so repeats are allowed and the draw is over all of
  // them.
  if (left.empty())
    return ballsToSelectFrom[static_cast<std::size_t>(
        rng.Range(0, static_cast<int>(ballsToSelectFrom.size())))];
  // The configured order is searched only among skins not offered yet. With candidates 2, 5 and 7,
  // 5 already shown and the order 5,7, the answer is 7.
  for (int id : ListOrEmpty(forcedOrderConfig, "inLevelShopRewardedBallSequence"))
    if (Contains(left, id)) return id;
  return left[static_cast<std::size_t>(rng.Range(0, static_cast<int>(left.size())))];
}

bool GameUtils::TryConstructInLevelShopData(InLevelShopPanelData& out, Rng& rng) {
  IPrizeSkins& skins = PrizeSkins();
  std::vector<int> candidates;
  for (PrizeSkinTier tier : {PrizeSkinTier::Rare, PrizeSkinTier::Common}) {
    for (int id : skins.Ids(tier))
      if (!skins.IsOwned(id)) candidates.push_back(id);
    // Common skins are looked at only when no rare one is left, so the two tiers never mix in one
    // draw.
    if (!candidates.empty()) break;
  }
  if (candidates.empty()) return false;
  out = InLevelShopPanelData();
  out.RewardedBall =
      EvalNextBallIdToOpen(candidates, PluvioGameConfig::Current().inLevelShopRewardedBallSequence,
                           GetLevelShopShownRareBalls(), rng);
  return true;
}

bool GameUtils::TryConstructInLevelShopData(InLevelShopPanelData& out) {
  return TryConstructInLevelShopData(out, Random::Global());
}

bool GameUtils::TryOfferInLevelShop(int levelIndex, InLevelShopPanelData& offer) {
  // The order matters: an offer is built only when due, and when no skin is locked nothing is
  // recorded here, so the last offer's level stays as it was.
  if (!IsTimeForInLevelShop(levelIndex) || !TryConstructInLevelShopData(offer)) return false;
  StoreInLevelShopShown(levelIndex, offer.RewardedBall);
  return true;
}

}  // namespace cf
