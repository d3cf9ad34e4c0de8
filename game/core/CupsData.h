#pragma once
// The cups collection: the goal cup of every level can take several looks, and winning levels
// unlocks them one by one. Each win adds an unlock point to the cup being unlocked; when the points
// reach its target the win panel offers it. A taken cup is owned and becomes the goal cup of every
// later level; a declined cup is lost for good and the next locked cup becomes the target.
//
// The cup set is a data file ("Configuration/Cups", or "Configuration/NewCups" when the remote
// switch newCups is on); a cup's id is its position there and cup 0 is every player's first cup.
// The targets come from the remote list cupsUnlockProgression ("1,7,12,20": cup 1 needs 7 points,
// cup 2 12, every later cup 20). Stored values:
//   "Cup" + id + "State"   CupData::CupDataState of that cup
//   "CupsSelectedCup"      id of the goal cup          "CupsCupToUnlock"  id being unlocked, -1 none
//   "CupsCupUnlockProgress" points toward it
// The state is repaired once at construction (Validate), so the rest of the game only ever sees
// recorded ids that exist.
#include <memory>
#include <string>
#include <vector>

#include "engine/templates/Template.h"
#include "game/core/Prefs.h"

namespace cf {

struct CupStyle {
  TemplateRef cup;  // the goal-cup template whose body and face make the look
};

struct CupsConfiguration {
  std::vector<CupStyle> cups;
};

class CupData {
 public:
  // Stored as the integer value. UNLOCKED is part of the stored format but never written.
  enum class CupDataState { LOCKED = 0, UNLOCKED = 1, NOT_RECEIVED = 2, OWNED = 3 };
  static constexpr const char* KeyPrefix = "Cup";
  static constexpr const char* KeyState = "State";

  // Reads the stored state; a value outside the enumeration reads as LOCKED (logged).
  CupData(int id, CupStyle style, int unlockPointsTarget);

  const int Id;
  const CupStyle Style;

  int GetUnlockPointsTarget() const { return _unlockPointsTarget; }
  CupDataState GetState() const { return _state; }
  // Stores at once.
  void SetState(CupDataState state);

 private:
  PrefsNonNegativeIntValue _stateSave;
  int _unlockPointsTarget;
  CupDataState _state;
};

class CupsData {
 public:
  static constexpr const char* KeyPrefix = "Cups";
  static constexpr const char* KeySelectedCup = "SelectedCup";
  static constexpr const char* KeyCupToUnlock = "CupToUnlock";
  static constexpr const char* KeyCupUnlockProgress = "CupUnlockProgress";
  static constexpr const char* DefaultUnlockProgression = "1,7,12,20";

  // The set chosen by the remote switch newCups, the targets from the remote settings. A set that
  // cannot be read is logged and leaves the collection empty (no cup to unlock, no gauge).
  CupsData();
  // A given set and target list (tests, tools).
  CupsData(CupsConfiguration configuration, const std::string& unlockProgression);
  CupsData(const CupsData&) = delete;
  CupsData& operator=(const CupsData&) = delete;

  static std::string FormKey(const std::string& suffix) { return KeyPrefix + suffix; }
  // Loads the cup set at `path`; false with `error` set when it cannot be read.
  static bool ObtainCupsConfig(bool isNew, CupsConfiguration& out, std::string& error);
  // The targets of `count` cups from a target list; a list that is empty or not a list of integers
  // falls back to the default list with one logged error.
  static std::vector<int> EvalUnlockTargets(const std::string& progression, int count);

  // Start-up repair of the stored state.
  void Validate();

  // Points / target of the cup being unlocked; 0 when there is none.
  float GetCupUnlockProgressRatio() const;
  void IncreaseCupUnlockProgressPoints();
  void SetCupUnlockProgressPoints(int points);
  int GetCupUnlockProgressPoints() const { return _cupUnlockProgressPoints.GetValue(); }
  // False when no cup is being unlocked.
  bool IsCupUnlockProgressTargetReached() const;
  bool IsCupUnlockProgressTargetReached(int points) const;

  // The player takes the offered cup: owned, selected, points to 0, the next locked cup becomes
  // the target. Does nothing when no cup is being unlocked.
  void ReceiveCupToUnlock();
  // The player declines it: lost for good, points to 0, the next locked cup becomes the target.
  void DiscardCupToUnlock();
  bool HasNoCupToUnlock() const { return GetCupToUnlockId() < 0; }
  // The first LOCKED cup in set order becomes the target, or none.
  void TryChangeCupToUnlock();
  void SetCupToUnlockId(int id);
  void SetNoCupToUnlock() { SetCupToUnlockId(-1); }
  void SetSelectedCup(int id);

  int GetSelectedCupId() const { return _selectedCupId.GetValue(); }
  int GetCupToUnlockId() const { return _cupToUnlockId.GetValue(); }
  // Null when the set is empty.
  CupData* GetSelectedCup() const { return TryFindCup(GetSelectedCupId()); }
  // Null when none is being unlocked.
  CupData* GetCupToUnlock() const { return HasNoCupToUnlock() ? nullptr : TryFindCup(GetCupToUnlockId()); }
  const std::vector<CupData*>& GetCups() const { return _cups; }
  CupData* TryFindCup(int id) const;
  // As TryFindCup, but a missing id is also logged as an error. Callers only pass ids that
  // Validate repaired, so the log names a fault elsewhere; play goes on without the cup.
  CupData* FindCup(int id) const;
  const CupsConfiguration& GetConfiguration() const { return _configuration; }

 private:
  void Build(const std::string& unlockProgression);

  CupsConfiguration _configuration;
  PrefsNonNegativeIntValue _selectedCupId;
  PrefsIntValue _cupToUnlockId;
  PrefsNonNegativeIntValue _cupUnlockProgressPoints;
  std::vector<std::unique_ptr<CupData>> _cupsIndex;  // id order
  std::vector<CupData*> _cups;
};

}  // namespace cf
