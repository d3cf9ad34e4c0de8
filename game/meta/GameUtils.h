#pragma once
// Static helpers of the meta game: the bomb test shared by the connectors and the cup, the level
// star record, what the win flow asks of the cups collection, the chest room and the in-level
// shop, and the skins shop's price rule and random unlock.
#include <string>
#include <vector>

namespace cf {

class Rng;
class SceneObject;
struct InLevelShopPanelData;
class Bomb;
class BallData;

class GameUtils {
 public:
  // Clears `bomb`; when the object is on the bomb layer and carries a Bomb, stores it there and
  // returns true.
  static bool IsBomb(const SceneObject* object, Bomb*& bomb);

  // Records `stars` (0 to 3) for a completed level and pays one coin for every star above the
  // level's best earlier result. Returns the number of newly earned stars (0 for a replay that
  // does not beat the record, which stays).
  static int TrySetStarsForLevel(int levelIndex, int stars);

  // The cups collection: whether this win's unlock point completes the cup on offer, and the
  // player taking or declining that cup on the win panel.
  static bool WillCupBeUnlocked();
  static void ReceiveCupToUnlock();
  static void DiscardCupToUnlock();
  // The cups collection takes the win's unlock point here, when the level is won (not when the
  // win panel shows: a player who quits before it must not lose the point).
  static void AddCupUnlockPointForWin();
  // The chest room: keys held, and setting them.
  static int GetChestKeys();
  static void SetChestKeys(int keys);
  // The skins shop: the price of the next random ball (EvalNextRandomBallPrice).
  static int GetNextRandomBallPrice();

  // The locked skins that the random unlock can give (unlock type Coins), in catalogue order.
  static std::vector<BallData*> EvalAvailableForBuyInShopBalls();
  static bool HasBallToUnlockInShop();
  // One of them, uniformly; throws std::logic_error "No balls left to unlock" when there is none.
  static BallData& EvalRandomBallToUnlockInShop();
  // randomBallPriceBase + skins bought so far x randomBallPriceAddition: 30, 45, 60, ...
  static int EvalNextRandomBallPrice();
  // The heads-up shop button is worth showing once a skin beyond the free ones is owned.
  static bool HasReasonToShowShopButtonOnHud();

  // The in-level shop (InLevelShop.cpp): a skin offered for a rewarded ad after some wins.
  static constexpr const char* KeyLastInLevelShopShownLevel = "LastInLevelShopShownLevel";
  static constexpr const char* KeyLevelShopShownRareBalls = "LevelShopShownRareBalls";
  // Whether the shop is due after winning the level at `levelIndex`: the first question ever only
  // records the level and answers no; then the gaps of "inLevelShopFirstLevelsIndexes" (level
  // indexes) apply, and after its last entry every "inLevelShopLevelInterval" levels, counted from
  // the last offer.
  static bool IsTimeForInLevelShop(int levelIndex);
  // The offer: a locked rare skin (a locked common one when no rare is left), the first of
  // "inLevelShopRewardedBallSequence" not offered yet, else one not offered yet, else any. False
  // when no skin is locked.
  static bool TryConstructInLevelShopData(InLevelShopPanelData& out, Rng& rng);
  static bool TryConstructInLevelShopData(InLevelShopPanelData& out);
  // Records an offer made at `level` (and the skin, unless `rareBallId` is negative) and flushes.
  static void StoreInLevelShopShown(int level, int rareBallId);
  // The skins offered so far, in order (a damaged record reads as none, logged).
  static std::vector<int> GetLevelShopShownRareBalls();
  // The skin to offer of `ballsToSelectFrom` (-1 when it is empty).
  static int EvalNextBallIdToOpen(const std::vector<int>& ballsToSelectFrom,
                                  const std::string& forcedOrderConfig,
                                  const std::vector<int>& excludeShownBallIds, Rng& rng);
  // The win flow's question: due, an offer built and recorded for the level. `offer` is filled
  // when it answers true.
  static bool TryOfferInLevelShop(int levelIndex, InLevelShopPanelData& offer);
};

}  // namespace cf
