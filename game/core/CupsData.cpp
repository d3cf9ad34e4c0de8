/*
 * Keeps the player's cup collection: which cups are owned, which one is in use, and how far the
 * next one is from being unlocked. Construction loads the cup set, works out one target per cup,
 * builds the cups and then repairs the stored state. After that, points rise until the target is
 * reached, and either ReceiveCupToUnlock or DiscardCupToUnlock settles the offer and moves on to
 * the next locked cup. The cups' states, the two recorded ids and the points all live in the
 * settings store, so they have to agree with each other across runs.
 */
#include "game/core/CupsData.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SettingLists.h"

namespace cf {

// The key is built from the id, so cup 2 is stored under "Cup2State". The stored state therefore
// belongs to a position in the set: reordering the set file hands the states to other cups.
CupData::CupData(int id, CupStyle style, int unlockPointsTarget)
    : Id(id),
      Style(std::move(style)),
      _stateSave(KeyPrefix + std::to_string(id) + KeyState, 0),
      _unlockPointsTarget(std::max(1, unlockPointsTarget)),
      _state(CupDataState::LOCKED) {
  const int stored = _stateSave.GetValue();
  // Checked before the cast, so the switch to an enumerator cannot produce a state outside 0 to 3.
  // A bad value is not rewritten here; it stays stored until the next SetState.
  if (stored >= 0 && stored <= static_cast<int>(CupDataState::OWNED)) {
    _state = static_cast<CupDataState>(stored);
  } else {
    Log::Error(fmt::format("CupData: stored {} {} is not a cup state; the cup counts as locked",
                           _stateSave.Key, stored));
  }
}

void CupData::SetState(CupDataState state) {
  _state = state;
  _stateSave.SetValue(static_cast<int>(state));
}

// ---- CupsData ----

bool CupsData::ObtainCupsConfig(bool isNew, CupsConfiguration& out, std::string& error) {
  // Cleared before loading, so a failed load leaves `out` empty instead of holding an earlier set.
  out.cups.clear();
  std::vector<TemplateRef> refs;
  if (!FinishCupsManager::LoadCupSet(
          isNew ? FinishCupsManager::CupsNewConfigPath : FinishCupsManager::CupsConfigPath, refs, error))
    return false;
  for (TemplateRef& r : refs) out.cups.push_back(CupStyle{std::move(r)});
  return true;
}

std::vector<int> CupsData::EvalUnlockTargets(const std::string& progression, int count) {
  std::vector<int> list;
  std::string error;
  if (!ParseIntList(progression, list, error) || list.empty()) {
    Log::Error(fmt::format("CupsData: cupsUnlockProgression {}; using the default \"{}\"",
                           list.empty() && error.empty() ? "\"" + progression + "\" is empty" : error,
                           DefaultUnlockProgression));
    ParseIntList(DefaultUnlockProgression, list, error);
  }
  std::vector<int> targets;
  targets.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int id = 0; id < count; ++id) {
    // Ids past the end of the list reuse its last entry: with "1,7,12,20", cup 5 takes index
    // min(5, 3) = 3 and needs 20 points.
    const int v = list[static_cast<std::size_t>(std::min(id, static_cast<int>(list.size()) - 1))];
    // Zero and negative entries become 1, so a target can be divided by in
    // GetCupUnlockProgressRatio.
    targets.push_back(v < 2 ? 1 : v);
  }
  return targets;
}

namespace {
CupsConfiguration LoadCurrentConfiguration() {
  CupsConfiguration config;
  std::string error;
  if (!CupsData::ObtainCupsConfig(PluvioGameConfig::Current().IsNewCups(), config, error))
    Log::Error("CupsData: " + error + "; no cups to collect this run");
  return config;
}
}  // namespace

CupsData::CupsData()
    : CupsData(LoadCurrentConfiguration(), PluvioGameConfig::Current().cupsUnlockProgression) {}

// The defaults describe a new player: cup 0 in use, cup 1 next, no points. In a set of one cup id
// 1 does not exist, and Validate turns it into "none".
CupsData::CupsData(CupsConfiguration configuration, const std::string& unlockProgression)
    : _configuration(std::move(configuration)),
      _selectedCupId(FormKey(KeySelectedCup), 0),
      _cupToUnlockId(FormKey(KeyCupToUnlock), 1),
      _cupUnlockProgressPoints(FormKey(KeyCupUnlockProgress), 0) {
  Build(unlockProgression);
  Validate();
}

void CupsData::Build(const std::string& unlockProgression) {
  const int count = static_cast<int>(_configuration.cups.size());
  const std::vector<int> targets = EvalUnlockTargets(unlockProgression, count);
  for (int id = 0; id < count; ++id) {
    // _cupsIndex owns the cups and _cups holds plain pointers to them. Each cup has its own
    // allocation, so the pointers stay valid while the vector grows.
    _cupsIndex.push_back(std::make_unique<CupData>(id, _configuration.cups[static_cast<std::size_t>(id)],
                                                   targets[static_cast<std::size_t>(id)]));
    _cups.push_back(_cupsIndex.back().get());
  }
}

CupData* CupsData::TryFindCup(int id) const {
  if (id < 0 || id >= static_cast<int>(_cups.size())) return nullptr;
  return _cups[static_cast<std::size_t>(id)];
}

CupData* CupsData::FindCup(int id) const {
  CupData* cup = TryFindCup(id);
  if (!cup) Log::Error(fmt::format("CupsData: no cup with id {} in a set of {}", id, _cups.size()));
  return cup;
}

// The order matters: cup 0 is made owned first, then a pending offer is settled, then the
// selection is checked, and last the target, which depends on the results of the earlier steps.
void CupsData::Validate() {
  if (_cups.empty()) {
    SetNoCupToUnlock();
    return;
  }
  if (_cups.front()->GetState() != CupData::CupDataState::OWNED)
    _cups.front()->SetState(CupData::CupDataState::OWNED);

  if (!HasNoCupToUnlock()) {
    CupData* toUnlock = TryFindCup(GetCupToUnlockId());
    if (!toUnlock) {
      SetNoCupToUnlock();
    } else if (GetCupUnlockProgressPoints() >= toUnlock->GetUnlockPointsTarget()) {
      // The app was left while the full gauge's offer was pending: the cup is the player's.
      SetCupUnlockProgressPoints(0);
      toUnlock->SetState(CupData::CupDataState::OWNED);
      SetSelectedCup(toUnlock->Id);
    }
  }

  CupData* selected = TryFindCup(GetSelectedCupId());
  if (!selected || selected->GetState() != CupData::CupDataState::OWNED) {
    // Ids ascend, so the last match is the highest owned cup: with cups 0 and 2 owned, a stored
    // selection of 5 becomes 2. Falling back to 0 is valid because cup 0 was made owned above.
    int best = 0;
    for (const CupData* c : _cups)
      if (c->GetState() == CupData::CupDataState::OWNED) best = c->Id;
    SetSelectedCup(best);
    SetCupToUnlockId(best);
    TryChangeCupToUnlock();
  }

  // Read again because the steps above may have moved the target. A recorded "none" also ends in a
  // new search, so locked cups found in a longer set become available.
  CupData* toUnlock = HasNoCupToUnlock() ? nullptr : TryFindCup(GetCupToUnlockId());
  if (toUnlock && toUnlock->Id != GetSelectedCupId() && toUnlock->GetState() == CupData::CupDataState::LOCKED)
    return;
  TryChangeCupToUnlock();
}

void CupsData::TryChangeCupToUnlock() {
  for (const CupData* c : _cups)
    if (c->GetState() == CupData::CupDataState::LOCKED) {
      SetCupToUnlockId(c->Id);
      return;
    }
  SetNoCupToUnlock();
}

// 3 points toward a target of 7 give about 0.43. The result is not capped, so points beyond the
// target give more than 1.
float CupsData::GetCupUnlockProgressRatio() const {
  const CupData* cup = GetCupToUnlock();
  if (!cup) return 0.0f;
  return static_cast<float>(GetCupUnlockProgressPoints()) / static_cast<float>(cup->GetUnlockPointsTarget());
}

void CupsData::IncreaseCupUnlockProgressPoints() {
  _cupUnlockProgressPoints.AddValue(1);
}

void CupsData::SetCupUnlockProgressPoints(int points) {
  _cupUnlockProgressPoints.SetValue(points);
}

bool CupsData::IsCupUnlockProgressTargetReached() const {
  return IsCupUnlockProgressTargetReached(GetCupUnlockProgressPoints());
}

bool CupsData::IsCupUnlockProgressTargetReached(int points) const {
  const CupData* cup = GetCupToUnlock();
  return cup && points >= cup->GetUnlockPointsTarget();
}

// The state has to change before TryChangeCupToUnlock runs, or the search would find this same cup
// still locked. Whether the target was reached is not checked here.
void CupsData::ReceiveCupToUnlock() {
  CupData* cup = GetCupToUnlock();
  if (!cup) return;
  cup->SetState(CupData::CupDataState::OWNED);
  SetSelectedCup(cup->Id);
  SetCupUnlockProgressPoints(0);
  TryChangeCupToUnlock();
}

// NOT_RECEIVED is not LOCKED, so the search passes over this cup from now on. The selected cup
// stays as it is.
void CupsData::DiscardCupToUnlock() {
  CupData* cup = GetCupToUnlock();
  if (!cup) return;
  cup->SetState(CupData::CupDataState::NOT_RECEIVED);
  SetCupUnlockProgressPoints(0);
  TryChangeCupToUnlock();
}

// Any negative id is stored as -1, the one value that means "none".
void CupsData::SetCupToUnlockId(int id) {
  _cupToUnlockId.SetValue(id < 0 ? -1 : id);
}

void CupsData::SetSelectedCup(int id) {
  _selectedCupId.SetValue(std::max(0, id));
}

}  // namespace cf
