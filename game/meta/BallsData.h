#pragma once
// The player's ball skins: which skins are owned, which are selected (the balls of every level
// wear one of the selected skins, drawn at random), and how many were bought with the shop's
// random unlock, whose price grows with each.
//
// One record per style of the skins catalogue, built once per GameData (BallsData::Inst()) and
// kept across scene reloads. Stored per skin id, so ids may have gaps (nothing is sized by the
// highest id):
//   "UnlockedBalls" + id   1 when owned            "SelectedBalls" + id   1 when selected
//   "BallsBoughtForCoins"  skins bought with the random unlock
//
// A skin moves Locked -> Owned -> Selected and back between Selected and Owned; it never becomes
// Locked again. After construction at least one skin is selected: the default skins are selected
// when none is. Every way of giving a skin (chest prize, in-level shop, random unlock) calls
// GrantBall, which unlocks and selects it, so a new skin joins the selected set at once.
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/render/Sprite.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/GameData.h"
#include "game/core/Prefs.h"

namespace cf {

enum class BallState { Locked = 0, Owned = 1, Selected = 2 };

class BallData {
 public:
  BallData(const SmallBallStyle& style, BallState state);
  BallData(const BallData&) = delete;
  BallData& operator=(const BallData&) = delete;

  const int Id;
  const SpritePtr Sprite;  // shop icon, may be null
  const SmallBallStyle::UnlockType UnlockType;
  const SmallBallStyle::Tier Tier;
  const SmallBallStyle& Style;  // catalogue styles live for the whole run

  BallState GetState() const { return _state; }
  bool IsOwned() const { return _state != BallState::Locked; }
  bool IsRare() const { return Tier == SmallBallStyle::Tier::Rare; }
  // No change and no event when equal.
  void SetState(BallState state);

  Event<BallState> OnStateChanged;

 private:
  BallState _state;
};

class BallsData : public GameDataPart {
 public:
  static constexpr const char* KeyBallsUnlockInfo = "UnlockedBalls";
  static constexpr const char* KeySelectedBalls = "SelectedBalls";
  static constexpr const char* KeyBallsBoughtForCoins = "BallsBoughtForCoins";
  static constexpr const char* StylesCatalogPath = "Configuration/BallStyles";
  static constexpr const char* LockedSelectError = "Ball is locked. Can't select/unselect it.";

  // Reads the store for every style (nulls and repeated ids are skipped, logged).
  explicit BallsData(const std::vector<const SmallBallStyle*>& styles);
  ~BallsData() override;

  // The records of the current GameData, built on first use from the styles of the current
  // balls material manager, or from the catalogue file when no scene holds one.
  static BallsData& Inst();
  static BallsData& Of(GameData& data);
  // Makes these records the skins the chest room and the in-level shop grant (PrizeSkins()).
  static void InstallPrizeSkins();

  // In catalogue order.
  const std::vector<BallData*>& GetBalls() const { return _ballsList; }
  // The selected skins' styles, in the order they were selected.
  const std::vector<const SmallBallStyle*>& GetSelectedBallStyles() const { return _selectedBallStyles; }
  // Throws std::out_of_range for an id that no style has.
  BallData& FindBall(int id);
  BallData* TryFindBall(int id);

  // Marks the skin owned; an owned or selected skin keeps its state. FindBall's error for an
  // unknown id.
  void SetBallUnlocked(int id);
  void SetBallUnlocked(BallData& ball);
  // Throws std::logic_error with LockedSelectError for a locked skin. Nothing happens when the
  // skin already is in the asked state; otherwise OnSelectedUpdated follows the change.
  void SetBallSelected(int id, bool selected);
  void SetBallSelected(BallData& ball, bool selected);
  // A prize or a purchase: unlock, then select.
  void GrantBall(BallData& ball);

  // True while no skin bought with coins is owned (only the free skins are).
  bool IsOnlyDefaultBallsUnlocked() const;
  void IncBallsBoughtForCoinsAmount();
  int GetBallsBoughtForCoinsAmount() const { return _ballsBoughtForCoinsAmount.GetValue(); }

  Event<> OnSelectedUpdated;

 private:
  struct Record {
    std::unique_ptr<BallData> ball;
    std::unique_ptr<PrefsBoolValue> unlocked;
    std::unique_ptr<PrefsBoolValue> selected;
  };
  Record* FindRecord(int id);
  void MarkSelected(Record& r);

  std::vector<Record> _records;  // catalogue order
  std::vector<BallData*> _ballsList;
  std::vector<const SmallBallStyle*> _selectedBallStyles;
  PrefsNonNegativeIntValue _ballsBoughtForCoinsAmount;
};

}  // namespace cf
