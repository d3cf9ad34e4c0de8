#pragma once
// The skins shop: a grid of tiles, one per ball skin, four to a column and scrolled sideways, with
// a random-unlock button under it. Tapping an owned skin selects it (the balls of every level wear
// the selected skins), tapping a selected one deselects it unless it is the last one. The random
// unlock pays the next price (30, 45, 60, ... coins) for one random locked skin, revealed by a short
// flashing roulette over the grid.
//
// Tiles are made from `productPanelTemplate` on the first opening and reused; the owned rare
// skins come first, then the owned coin skins, the default ones, and the locked skins last. When
// the shop closes with a changed selection, the balls in play take new skins at once.
#include <functional>
#include <map>
#include <vector>

#include "engine/events/Event.h"
#include "engine/render/Sprite.h"
#include "engine/routines/Routine.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"
#include "game/meta/BallsData.h"
#include "game/ui/Widgets.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Button;
class Image;
class RectTransform;
class StarCounter;
class Text;

class ShopProductPanel : public Component {
 public:
  static constexpr int FlashSteps = 7;  // per phase; a flash is four phases, one physics step each
  static constexpr float FlashDarken = 0.2f;

  Ref<Button> button;
  Ref<Image> backgroundImage;
  Ref<Image> closeIconImage;  // the lock
  Ref<Image> selectFrame;
  Ref<Image> productView;  // the skin's icon

  static void Describe(Fields<ShopProductPanel>& f);

  Event<ShopProductPanel*> OnButtonClicked;
  int Index = -1;  // the id of the tile's skin

  void Init(BallState state, const SpritePtr& sprite, int index);
  // Locked: the lock only; Owned: the icon; Selected: the icon and the frame. Any other value
  // throws std::out_of_range naming "shopProductPanelState".
  void RefreshState(BallState state);
  // Darkens the background and back, twice; 28 physics steps.
  Routine FlashPanel();

 private:
  Subscription _click;
};

class ShopScreen : public UIScreen {
 public:
  static constexpr int TilesPerGroup = 16;
  static constexpr int TilesPerColumn = 4;
  static constexpr float ColumnWidth = 235.0f;
  static constexpr float ScrollSeconds = 0.3f;
  static constexpr float ElementRevealSeconds = 0.1f;
  static constexpr float TileRevealSeconds = 0.01f;
  static constexpr int RouletteSpins = 3;

  TemplateRef productPanelTemplate;
  Ref<RectTransform> productsContentParent;  // the scrolled grid
  std::vector<Ref<SceneObject>> elements;    // decorations revealed one by one
  Ref<Button> closeButton;
  Ref<Button> unlockRandomButton;
  Ref<Text> unlockRandomPrice;
  Ref<Animator> unlockRandomButtonAnimator;
  Ref<StarCounter> starCounter;
  Ref<RectTransform> coinsPlace;  // where the lent coin counter sits while the shop is open

  static void Describe(Fields<ShopScreen>& f);
  void Awake() override;

  void Init();
  void Show() override;
  void Hide() override;
  // Opens the shop; `closeListener` (may be empty) runs once when it closes.
  void ShowWith(std::function<void()> closeListener);

  void UnlockRandom();
  void ClickedProduct(ShopProductPanel* panel);
  void MoveToProductPanel(int productNumber);
  void RefreshUnlockRandomButtonState();
  void FillOrRefreshShopData();
  void BallStylesSelectionChanged() { _ballStylesSelectionChanged = true; }

  // The tiles in grid order (tests, the roulette).
  std::vector<ShopProductPanel*> TilesInOrder() const;
  ShopProductPanel* TileOf(int ballId) const;
  bool IsRouletteRunning() const { return _rouletteRunning; }

 private:
  void UnlockBall(BallData& ball);
  void LayoutTiles();
  Routine Reveal();
  Routine Roulette(std::vector<BallData*> list, BallData* winner);

  std::map<int, Ref<ShopProductPanel>> _tiles;  // by skin id
  std::vector<int> _order;                      // skin ids in grid order
  bool _ballStylesSelectionChanged = false;
  bool _rouletteRunning = false;
  int _fourNumber = 0;
  std::function<void()> _closeListener;
  Subscription _close, _unlockRandom, _selectedUpdated;
  std::vector<Subscription> _tileClicks;
  Tween _scroll;
};

}  // namespace cf
