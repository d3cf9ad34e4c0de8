/*
 * Ties each catalogue style to a BallData in memory and two stored flags, and routes ownership and
 * selection changes through that record. The constructor settles each skin's state from the flags;
 * later calls write the flag first, then move the BallData, which raises its own event. The
 * selected style list mirrors the skins in state Selected, and OnSelectedUpdated comes last, once
 * flag, state and list agree. A stateless adapter lets prize code reach the same records by id.
 */
#include "game/meta/BallsData.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/meta/PrizeSkins.h"

namespace cf {

BallData::BallData(const SmallBallStyle& style, BallState state)
    : Id(style.id),
      Sprite(style.sprite),
      UnlockType(style.unlockType),
      Tier(style.tier),
      Style(style),
      _state(state) {}

void BallData::SetState(BallState state) {
  if (state == _state) return;
  _state = state;
  OnStateChanged.Raise(state);
}

namespace {
constexpr const char* kPartName = "BallsData";

// A manager with an empty list counts as no manager, and the catalogue is loaded instead. A failed
// load yields an empty list, hence no skin records.
std::vector<const SmallBallStyle*> CurrentStyles() {
  if (BallsMaterialManager* m = BallsMaterialManager::Inst())
    if (!m->GetSmallBallStyles().empty()) return m->GetSmallBallStyles();
  std::vector<const SmallBallStyle*> out;
  std::string error;
  if (const auto* styles = BallStyleCatalog::Load(BallsData::StylesCatalogPath, &error)) {
    for (const auto& s : *styles) out.push_back(s.get());
  } else {
    Log::Error("BallsData: " + error + "; no ball skins this run");
  }
  return out;
}
}  // namespace

BallsData::BallsData(const std::vector<const SmallBallStyle*>& styles)
    : _ballsBoughtForCoinsAmount(KeyBallsBoughtForCoins, 0) {
  _records.reserve(styles.size());
  for (const SmallBallStyle* style : styles) {
    if (!style) continue;
    // Only the styles recorded so far are searched, so the first of two equal ids wins; a second
    // record would share its storage keys.
    if (FindRecord(style->id)) {
      Log::Error(fmt::format("BallsData: ball style id {} is used twice; the second is skipped", style->id));
      continue;
    }
    Record r;
    const std::string id = std::to_string(style->id);
    r.unlocked = std::make_unique<PrefsBoolValue>(KeyBallsUnlockInfo + id, false);
    r.selected = std::make_unique<PrefsBoolValue>(KeySelectedBalls + id, false);
    // Has to come before the state is derived: on a first run a default skin reads false, is set
    // to true here, and so ends up Owned instead of Locked.
    if (!r.unlocked->GetValue() && style->unlockType == SmallBallStyle::UnlockType::UnlockedByDefault)
      r.unlocked->SetValue(true);
    BallState state = BallState::Owned;
    if (!r.unlocked->GetValue()) {
      // Clears a selection left beside a false unlock flag; otherwise unlocking the skin later
      // would make it Selected at the next construction.
      r.selected->SetValue(false);
      state = BallState::Locked;
    } else if (r.selected->GetValue()) {
      state = BallState::Selected;
      _selectedBallStyles.push_back(style);
    }
    r.ball = std::make_unique<BallData>(*style, state);
    _ballsList.push_back(r.ball.get());
    _records.push_back(std::move(r));
  }
  // MarkSelected is called directly, which skips OnSelectedUpdated. With no default style in the
  // list, the selection stays empty.
  if (_selectedBallStyles.empty())
    for (Record& r : _records)
      if (r.ball->UnlockType == SmallBallStyle::UnlockType::UnlockedByDefault) MarkSelected(r);
}

BallsData::~BallsData() = default;

BallsData& BallsData::Of(GameData& data) {
  std::unique_ptr<GameDataPart>& slot = data.PartSlot(kPartName);
  if (!slot) slot = std::make_unique<BallsData>(CurrentStyles());
  return static_cast<BallsData&>(*slot);
}

BallsData& BallsData::Inst() {
  return Of(GameData::Inst());
}

BallsData::Record* BallsData::FindRecord(int id) {
  for (Record& r : _records)
    if (r.ball->Id == id) return &r;
  return nullptr;
}

BallData* BallsData::TryFindBall(int id) {
  Record* r = FindRecord(id);
  return r ? r->ball.get() : nullptr;
}

BallData& BallsData::FindBall(int id) {
  if (BallData* b = TryFindBall(id)) return *b;
  throw std::out_of_range(fmt::format("BallsData: no ball skin with id {}", id));
}

// Does not look for duplicates: callers make sure the skin is not selected yet. The list grows
// after the state event, so an OnStateChanged listener still finds it without this skin.
void BallsData::MarkSelected(Record& r) {
  r.selected->SetValue(true);
  r.ball->SetState(BallState::Selected);
  _selectedBallStyles.push_back(&r.ball->Style);
}

void BallsData::SetBallUnlocked(int id) {
  SetBallUnlocked(FindBall(id));
}

void BallsData::SetBallUnlocked(BallData& ball) {
  Record* r = FindRecord(ball.Id);
  if (!r) throw std::out_of_range(fmt::format("BallsData: no ball skin with id {}", ball.Id));
  r->unlocked->SetValue(true);
  if (ball.GetState() == BallState::Locked) ball.SetState(BallState::Owned);
}

void BallsData::SetBallSelected(int id, bool selected) {
  SetBallSelected(FindBall(id), selected);
}

void BallsData::SetBallSelected(BallData& ball, bool selected) {
  Record* r = FindRecord(ball.Id);
  if (!r) throw std::out_of_range(fmt::format("BallsData: no ball skin with id {}", ball.Id));
  if (ball.GetState() == BallState::Locked) throw std::logic_error(LockedSelectError);
  // An Owned skin asked for false compares false with false and returns here, so no flag is
  // written and no event is raised.
  if ((ball.GetState() == BallState::Selected) == selected) return;
  if (selected) {
    MarkSelected(*r);
  } else {
    r->selected->SetValue(false);
    ball.SetState(BallState::Owned);
    // Matching by address works because Style refers to the very object whose pointer was put in
    // the list.
    _selectedBallStyles.erase(
        std::remove(_selectedBallStyles.begin(), _selectedBallStyles.end(), &ball.Style),
        _selectedBallStyles.end());
  }
  OnSelectedUpdated.Raise();
}

// The order matters, as selecting a Locked skin throws.
void BallsData::GrantBall(BallData& ball) {
  SetBallUnlocked(ball);
  SetBallSelected(ball, true);
}

// Only the unlock type Coins counts; owned skins of another type leave the answer true.
bool BallsData::IsOnlyDefaultBallsUnlocked() const {
  for (const BallData* b : _ballsList)
    if (b->UnlockType == SmallBallStyle::UnlockType::Coins && b->IsOwned()) return false;
  return true;
}

void BallsData::IncBallsBoughtForCoinsAmount() {
  _ballsBoughtForCoinsAmount.AddValue(1);
}

namespace {
// The chest room and the in-level shop see the skins through their small interface.
class BallsPrizeSkins final : public IPrizeSkins {
 public:
  bool Exists(int id) const override { return Find(id) != nullptr; }
  bool IsOwned(int id) const override {
    const BallData* b = Find(id);
    return b && b->IsOwned();
  }
  std::vector<int> Ids(PrizeSkinTier tier) const override {
    std::vector<int> ids;
    if (!GameData::HasInst()) return ids;
    // A tier other than Rare is looked up as Common; owned skins are listed too.
    const SmallBallStyle::Tier want =
        tier == PrizeSkinTier::Rare ? SmallBallStyle::Tier::Rare : SmallBallStyle::Tier::Common;
    for (const BallData* b : BallsData::Inst().GetBalls())
      if (b->Tier == want) ids.push_back(b->Id);
    return ids;
  }
  bool Grant(int id) override {
    BallData* b = Find(id);
    if (!b) return false;
    BallsData::Inst().GrantBall(*b);
    return true;
  }
  std::string SpritePath(int id) const override {
    const BallData* b = Find(id);
    return b && b->Sprite && b->Sprite->texture ? b->Sprite->texture->Name() : std::string();
  }

 private:
  // Looks the records up anew on each call, so the adapter follows the current GameData; with
  // none, an id counts as missing.
  static BallData* Find(int id) { return GameData::HasInst() ? BallsData::Inst().TryFindBall(id) : nullptr; }
};
}  // namespace

void BallsData::InstallPrizeSkins() {
  SetPrizeSkins(std::make_unique<BallsPrizeSkins>());
}

}  // namespace cf
