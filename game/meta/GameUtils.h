#pragma once
// Static helpers of the meta game: the bomb test shared by the connectors and the cup, the level
// star record, and what the win flow asks of the cups collection, the chest room and the in-level
// shop (until those exist: no cup to unlock, no keys, no shop offer).
namespace cf {

class SceneObject;
class Bomb;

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
  // The skins shop: the price of the next random ball.
  static int GetNextRandomBallPrice();
  // The in-level shop: whether it is due after this level and its offer can be made (recording
  // it as shown for the level when it can).
  static bool TryOfferInLevelShop(int levelIndex);
};

}  // namespace cf
