/*
 * Builds and runs the skins shop, from the order of the tiles to paying for a random skin and
 * playing the roulette. Opening syncs the tiles with the ball data, borrows the coin counter and
 * starts a routine that reveals everything piece by piece; closing returns the counter and passes
 * on a changed selection. Layout, reveal and scrolling share one list of skin ids, while a map
 * leads from id to tile. A random unlock is paid and granted before the roulette starts, so the
 * animation only shows a result already fixed.
 */
#include "game/ui/ShopScreen.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/core.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTweens.h"
#include "game/balls/BallsManager.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/Prefs.h"
#include "game/meta/GameUtils.h"
#include "game/meta/GameVisualData.h"
#include "game/ui/StarWidgets.h"

namespace cf {

// ---- ShopProductPanel ----

void ShopProductPanel::Describe(Fields<ShopProductPanel>& f) {
  f.Field("button", &ShopProductPanel::button)
      .Field("backgroundImage", &ShopProductPanel::backgroundImage)
      .Field("closeIconImage", &ShopProductPanel::closeIconImage)
      .Field("selectFrame", &ShopProductPanel::selectFrame)
      .Field("productView", &ShopProductPanel::productView);
}

// Called once per tile, right after it is made, because it subscribes to the button; later updates
// go through RefreshState. The index is the skin's id, not its place in the grid.
void ShopProductPanel::Init(BallState state, const SpritePtr& sprite, int index) {
  Index = index;
  if (Image* view = productView.Get()) view->sprite = sprite;
  RefreshState(state);
  if (Button* b = button.Get()) _click = b->onClick.Subscribe([this] { OnButtonClicked.Raise(this); });
}

void ShopProductPanel::RefreshState(BallState state) {
  bool locked = false, selected = false;
  switch (state) {
    case BallState::Locked:
      locked = true;
      break;
    case BallState::Owned:
      break;
    case BallState::Selected:
      selected = true;
      break;
    default:
      throw std::out_of_range("shopProductPanelState");
  }
  if (Image* i = closeIconImage.Get()) i->GetObject()->SetActive(locked);
  if (Image* i = productView.Get()) i->GetObject()->SetActive(!locked);
  if (Image* i = selectFrame.Get()) i->GetObject()->SetActive(selected);
}

namespace {
// Blends in whole steps of 1/255: both ends are rounded to 0..255 and the moved part is cut toward
// zero. From 1.0 to 0.8 at t = 1/6.5 it goes from 255 toward 204 by 7.85, cut to 7, so the result
// is 248/255.
Color Lerp8(const Color& a, const Color& b, float t) {
  auto ch = [t](float x, float y) {
    const int ix = static_cast<int>(x * 255.0f + 0.5f), iy = static_cast<int>(y * 255.0f + 0.5f);
    return static_cast<float>(ix + static_cast<int>(static_cast<float>(iy - ix) * t)) / 255.0f;
  };
  return Color(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a));
}
Color LerpF(const Color& a, const Color& b, float t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
}  // namespace

// Even phases go from the rest colour to the darker one, odd phases back; the first two blend in
// 8-bit steps, the last two in floats. The colour found at the start is taken as the rest colour,
// so flashes of one tile must not overlap; Roulette awaits each in turn.
Routine ShopProductPanel::FlashPanel() {
  Image* bg = backgroundImage.Get();
  if (!bg) co_return;
  const Color base = bg->color;
  const Color flash(base.r - FlashDarken, base.g - FlashDarken, base.b - FlashDarken, base.a);
  for (int phase = 0; phase < 4; ++phase) {
    const bool toFlash = phase % 2 == 0;
    for (int i = 0; i < FlashSteps; ++i) {
      // t runs from 0 to 6/6.5, about 0.92, so a phase stops just short of its goal and the next
      // one starts on it. For the same reason the rest colour is written back after the last
      // phase.
      const float t = static_cast<float>(i) / 6.5f;
      const Color& from = toFlash ? base : flash;
      const Color& to = toFlash ? flash : base;
      if (Image* b = backgroundImage.Get()) b->color = phase < 2 ? Lerp8(from, to, t) : LerpF(from, to, t);
      co_await NextFixedStep();
    }
  }
  if (Image* b = backgroundImage.Get()) b->color = base;
}

// ---- ShopScreen ----

void ShopScreen::Describe(Fields<ShopScreen>& f) {
  f.Inherit<UIScreen>();
  f.Field("productPanelTemplate", &ShopScreen::productPanelTemplate)
      .Field("productsContentParent", &ShopScreen::productsContentParent)
      .Field("elements", &ShopScreen::elements)
      .Field("closeButton", &ShopScreen::closeButton)
      .Field("unlockRandomButton", &ShopScreen::unlockRandomButton)
      .Field("unlockRandomPrice", &ShopScreen::unlockRandomPrice)
      .Field("unlockRandomButtonAnimator", &ShopScreen::unlockRandomButtonAnimator)
      .Field("starCounter", &ShopScreen::starCounter)
      .Field("coinsPlace", &ShopScreen::coinsPlace);
}

void ShopScreen::Awake() {
  if (Button* b = unlockRandomButton.Get()) _unlockRandom = b->onClick.Subscribe([this] { UnlockRandom(); });
}

void ShopScreen::Init() {}

void ShopScreen::ShowWith(std::function<void()> closeListener) {
  _closeListener = std::move(closeListener);
  Show();
}

void ShopScreen::Show() {
  if (_shown) return;
  // Comes first, so that tiles made on this opening are also switched off below and revealed with
  // the rest.
  FillOrRefreshShopData();
  if (Button* b = closeButton.Get()) _close = b->onClick.Subscribe([this] { Hide(); });
  _ballStylesSelectionChanged = false;
  if (GameData::HasInst())
    _selectedUpdated =
        BallsData::Inst().OnSelectedUpdated.Subscribe([this] { BallStylesSelectionChanged(); });
  // Everything is revealed by the routine; until then the grid and the decorations are off.
  for (const Ref<SceneObject>& e : elements)
    if (SceneObject* o = e.Get()) o->SetActive(false);
  for (ShopProductPanel* t : TilesInOrder()) t->GetObject()->SetActive(false);
  UIScreen::Show();
  if (StarCounter* counter = starCounter.Get()) {
    // The loan has to come before the move to coinsPlace, because it records the layout to go back
    // to. Without a coinsPlace the counter stays in the corner where the loan put it.
    counter->ShowOnAnotherScreen(*GetObject());
    RectTransform* r = counter->GetComponent<RectTransform>();
    if (RectTransform* place = coinsPlace.Get(); r && place) {
      ReparentKeepingPlace(*r, place->GetTransform(), true);
      r->anchoredPosition = Vec2(0.0f);
    }
  }
  StartRoutine(Reveal());
}

Routine ShopScreen::Reveal() {
  for (const Ref<SceneObject>& e : elements) {
    if (SceneObject* o = e.Get()) o->SetActive(true);
    co_await WaitSeconds(ElementRevealSeconds);
  }
  // Walks a copy of the order, since the routine sleeps between tiles and a refresh in the
  // meantime may rearrange the list.
  for (int id : std::vector<int>(_order)) {
    if (ShopProductPanel* t = TileOf(id)) t->GetObject()->SetActive(true);
    co_await WaitSeconds(TileRevealSeconds);
  }
  RefreshUnlockRandomButtonState();
}

void ShopScreen::Hide() {
  if (!_shown || _hiding) return;
  if (_ballStylesSelectionChanged)
    if (GameManager* gm = GameManager::Instance())
      if (BallsManager* balls = gm->GetBallsManager()) balls->RefreshBallStyles();
  _ballStylesSelectionChanged = false;
  _selectedUpdated.Reset();
  _close.Reset();
  for (const Ref<SceneObject>& e : elements)
    if (SceneObject* o = e.Get()) o->SetActive(false);
  for (ShopProductPanel* t : TilesInOrder()) t->GetObject()->SetActive(false);
  if (StarCounter* counter = starCounter.Get()) counter->ReturnOnBeforeScreen();
  UIScreen::Hide();
  // The listener is moved out and the member emptied before the call, so it runs once, and a
  // listener that opens the shop again can store a new one without it being wiped.
  if (std::function<void()> listener = std::move(_closeListener)) {
    _closeListener = nullptr;
    listener();
  }
}

ShopProductPanel* ShopScreen::TileOf(int ballId) const {
  auto it = _tiles.find(ballId);
  return it == _tiles.end() ? nullptr : it->second.Get();
}

std::vector<ShopProductPanel*> ShopScreen::TilesInOrder() const {
  std::vector<ShopProductPanel*> out;
  for (int id : _order)
    if (ShopProductPanel* t = TileOf(id)) out.push_back(t);
  return out;
}

// Sorts while it walks the balls. index counts the owned skins seen, idx the owned rare ones; each
// owned skin first joins the end of the owned block, then a rare one moves to the end of the rare
// block and a coin one to the place right behind that block. Default A, coin B, rare C and locked
// D, all new, give A, then B A, then C B A, then C B A D. A later coin skin lands ahead of an
// earlier one.
void ShopScreen::FillOrRefreshShopData() {
  if (!GameData::HasInst()) return;
  RectTransform* grid = productsContentParent.Get();
  const Template* tmpl = productPanelTemplate.IsSet() ? productPanelTemplate.Get() : nullptr;
  auto moveTo = [this](int id, int position) {
    _order.erase(std::remove(_order.begin(), _order.end(), id), _order.end());
    _order.insert(
        _order.begin() + std::min<std::ptrdiff_t>(position, static_cast<std::ptrdiff_t>(_order.size())), id);
  };
  int index = 0, idx = 0;
  for (BallData* ball : BallsData::Inst().GetBalls()) {
    ShopProductPanel* tile = TileOf(ball->Id);
    const bool fresh = tile == nullptr;
    if (fresh) {
      if (!grid || !tmpl) {
        static bool reported = false;
        if (!reported) Log::Error("ShopScreen: no tile template or grid; the shop shows no skins");
        reported = true;
        break;
      }
      SceneObject* o = Instantiate(*GetScene(), *tmpl, &grid->GetTransform());
      tile = o ? o->GetComponent<ShopProductPanel>() : nullptr;
      if (!tile) {
        if (o) Destroy(o);
        Log::Error("ShopScreen: the tile template has no ShopProductPanel");
        break;
      }
      _tiles[ball->Id] = Ref<ShopProductPanel>(tile);
      _order.push_back(ball->Id);
    }
    if (ball->IsOwned()) {
      moveTo(ball->Id, index++);
      if (ball->IsRare())
        moveTo(ball->Id, idx++);
      else if (ball->UnlockType != SmallBallStyle::UnlockType::UnlockedByDefault)
        moveTo(ball->Id, idx);
    }
    if (fresh) {
      tile->Init(ball->GetState(), ball->Sprite, ball->Id);
      _tileClicks.push_back(
          tile->OnButtonClicked.Subscribe([this](ShopProductPanel* p) { ClickedProduct(p); }));
    } else {
      tile->RefreshState(ball->GetState());
    }
  }
  LayoutTiles();
  RefreshUnlockRandomButtonState();
}

// Four tiles to a column, columns side by side from the grid's top left corner.
void ShopScreen::LayoutTiles() {
  RectTransform* grid = productsContentParent.Get();
  if (!grid) return;
  int i = 0;
  for (ShopProductPanel* t : TilesInOrder()) {
    t->GetTransform().SetSiblingIndex(i);
    if (RectTransform* r = t->GetComponent<RectTransform>()) {
      r->anchorMin = r->anchorMax = Vec2(0.0f, 1.0f);
      r->pivot = Vec2(0.5f, 0.5f);
      // The pivot is the tile's centre, hence the halves, and rows are as high as columns are
      // wide. Tile 6 sits in column 1, row 2: x = 1.5 * 235 = 352.5, y = -2.5 * 235 = -587.5.
      r->anchoredPosition = Vec2((static_cast<float>(i / TilesPerColumn) + 0.5f) * ColumnWidth,
                                 -(static_cast<float>(i % TilesPerColumn) + 0.5f) * ColumnWidth);
    }
    ++i;
  }
  // Rounded up, so a part-filled column gets its full width: 9 tiles make 3 columns, 705 wide.
  const int columns = (i + TilesPerColumn - 1) / TilesPerColumn;
  grid->sizeDelta.x = static_cast<float>(columns) * ColumnWidth;
}

// Several skins can be selected at once, so a click changes the clicked tile alone. Clicks are
// ignored during the roulette, when the winner is already granted but its tile has not been
// redrawn yet.
void ShopScreen::ClickedProduct(ShopProductPanel* panel) {
  if (!panel || _rouletteRunning || !GameData::HasInst()) return;
  BallsData& balls = BallsData::Inst();
  BallData* ball = balls.TryFindBall(panel->Index);
  if (!ball) return;
  switch (ball->GetState()) {
    case BallState::Locked:
      break;
    case BallState::Owned:
      panel->RefreshState(BallState::Selected);
      balls.SetBallSelected(*ball, true);
      break;
    case BallState::Selected:
      // The last selected skin stays: the balls always have a skin to wear.
      if (balls.GetSelectedBallStyles().size() > 1) {
        panel->RefreshState(BallState::Owned);
        balls.SetBallSelected(*ball, false);
      }
      break;
  }
}

// The button goes away when no skin is left to unlock. With too few coins it stays visible but
// disabled, so 44 coins against a price of 45 still show the price, and the animator stops with
// it.
void ShopScreen::RefreshUnlockRandomButtonState() {
  Button* b = unlockRandomButton.Get();
  if (!b) return;
  const bool shown = GameData::HasInst() && GameUtils::HasBallToUnlockInShop();
  b->GetObject()->SetActive(shown);
  if (!shown) return;
  const int price = GameUtils::EvalNextRandomBallPrice();
  if (Text* t = unlockRandomPrice.Get()) t->text = std::to_string(price);
  b->interactable = !_rouletteRunning && GameData::Inst().GetStarCoins() >= price;
  if (Animator* a = unlockRandomButtonAnimator.Get()) a->SetEnabled(b->interactable);
}

void ShopScreen::UnlockBall(BallData& ball) {
  BallsData& balls = BallsData::Inst();
  balls.GrantBall(ball);
  balls.IncBallsBoughtForCoinsAmount();
}

void ShopScreen::UnlockRandom() {
  if (_rouletteRunning || !GameData::HasInst()) return;
  // The list is taken before anything is paid: with no locked skin left nothing is spent.
  std::vector<BallData*> list = GameUtils::EvalAvailableForBuyInShopBalls();
  if (list.empty()) {
    Log::Error("ShopScreen: no skin left to unlock; nothing is spent");
    RefreshUnlockRandomButtonState();
    return;
  }
  GameData& data = GameData::Inst();
  const int price = GameUtils::EvalNextRandomBallPrice();
  if (data.GetStarCoins() < price) {
    RefreshUnlockRandomButtonState();
    return;
  }
  BallData* winner = list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
  {
    // The coins and the skin are one commit: a game killed here has either both or neither.
    PrefsBatch batch;
    data.ChangeStarCoins(-price, SoftCurrencyChangeSources::Shop);
    UnlockBall(*winner);
  }
  if (GameManager* gm = GameManager::Instance())
    if (GameVisualData* visual = gm->GetGameVisualData()) visual->Sync();
  // Set before the routine starts, so a second tap cannot buy again while the first result is
  // still being shown.
  _rouletteRunning = true;
  if (Button* b = unlockRandomButton.Get()) b->interactable = false;
  if (Animator* a = unlockRandomButtonAnimator.Get()) a->SetEnabled(false);
  StartRoutine(Roulette(std::move(list), winner));
}

Routine ShopScreen::Roulette(std::vector<BallData*> list, BallData* winner) {
  const int winnerId = winner->Id;
  std::vector<int> ids;
  for (const BallData* b : list) ids.push_back(b->Id);
  // A coroutine lambda keeps its captures in the lambda object, not in its own frame. flash lives
  // in Roulette's frame and each call is awaited there, so the captured pointer can still be read
  // after the waits.
  auto flash = [this](int id) -> Routine {
    ShopProductPanel* tile = TileOf(id);
    if (!tile) co_return;
    const auto it = std::find(_order.begin(), _order.end(), id);
    MoveToProductPanel(static_cast<int>(it - _order.begin()));
    co_await tile->FlashPanel();
  };
  for (int spin = 0; spin < RouletteSpins; ++spin)
    co_await flash(ids[static_cast<std::size_t>(Random::Range(0, static_cast<int>(ids.size())))]);
  co_await flash(winnerId);
  if (ShopProductPanel* tile = TileOf(winnerId)) tile->RefreshState(BallState::Selected);
  // Cleared before the refresh, which would otherwise leave the button disabled.
  _rouletteRunning = false;
  RefreshUnlockRandomButtonState();
}

// Scrolls only when the target lies in another group of 16 than the last one, so going from tile
// 18 to tile 30 leaves the grid still. The target's column ends up second from the left: tile 18
// of 40 is in column 4, so x = -(4 - 1) * 235 = -705. Columns 0 and 1 both give 0, the start of
// the grid.
void ShopScreen::MoveToProductPanel(int productNumber) {
  if (productNumber / TilesPerGroup == _fourNumber) return;
  _fourNumber = productNumber / TilesPerGroup;
  RectTransform* grid = productsContentParent.Get();
  if (!grid) return;
  const int column =
      std::min(productNumber / TilesPerColumn, static_cast<int>(_order.size()) / TilesPerColumn);
  const float x = column <= 1 ? 0.0f : static_cast<float>(column - 1) * -ColumnWidth;
  // An earlier scroll still running would pull the grid toward its own goal.
  _scroll.Kill();
  _scroll = UiTweens::AnchorPosX(*grid, x, ScrollSeconds);
}

}  // namespace cf
