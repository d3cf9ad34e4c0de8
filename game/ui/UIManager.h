#pragma once
// Owner of the level scene's screens and heads-up widgets: the restart, settings, shop and skip
// buttons, the level plate and stage progress, the win, fail, chest-room and in-level-shop panels,
// the skins shop, the settings panel, the blocking popup, the rate-us panel and the debug overlay.
//
// At scene start (Init, from the game manager) it wires the restart button, initialises the
// panels, the coin counter and the level plate (with its star row), puts the level number on the
// plate, creates the skip handler (its button hidden until the first stroke), opens the skins shop
// from the heads-up shop button and shows that button only when the player owns a skin beyond the
// default ones. The player's first stroke hides the shop button and lets the skip button follow the
// session. While the scene lives it takes the win flow's routes (the win panel, the chest room and
// the in-level shop between levels).
#include <functional>
#include <memory>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Button;
class ChestRoomPanel;
class DebugUI;
class FailPanel;
class InLevelShopPanel;
struct InLevelShopPanelData;
class InteractionBlockerPopup;
class KeysLayoutController;
class LevelNumAndStartHolder;
class RateUsPanel;
class RewardedButtonHandler;
class SceneObject;
class SessionData;
class SettingsButton;
class SettingsPanel;
class ShopScreen;
class SkipButtonHandler;
class StageDisplayer;
class StarCounter;
class Text;
class WinPanel;

class UIManager : public Component {
 public:
  UIManager();
  ~UIManager() override;
  static void Describe(Fields<UIManager>& f);

  void Init(SessionData& session);
  void ShowWinPanel(int deltaStars);
  void ShowFailPanel();
  // Shows the in-level shop with its offer; `closeListener` runs when it closes.
  void ShowInLevelShop(const InLevelShopPanelData& offer, std::function<void()> closeListener);
  void OnRestartClick();
  void OnGameStarted();

  ShopScreen* GetShopScreen() const { return shopScreen.Get(); }
  SettingsPanel* GetSettingsPanel() const { return settingsPanel.Get(); }
  ChestRoomPanel* GetChestRoomPanel() const { return chestRoomPanel.Get(); }
  InteractionBlockerPopup* GetInteractionBlockerPopup() const { return interactionBlockerPopup.Get(); }
  RateUsPanel* GetRateUsPanel() const { return rateUsPanel.Get(); }
  SkipButtonHandler* GetSkipButtonHandler() const { return _skipButtonHandler.get(); }
  StarCounter* GetStarCounter() const { return starCounter.Get(); }

  // Scene references.
  Ref<Button> btnRestart;
  Ref<WinPanel> winPanel;
  Ref<FailPanel> failPanel;
  // The level plate.
  Ref<LevelNumAndStartHolder> labelLevelAndStarPanel;
  Ref<Text> levelText;                 // the level plate's number ("LEVEL <number>")
  Ref<StageDisplayer> stageDisplayer;  // one element per chunk of the level
  Ref<DebugUI> debugUI;
  Ref<SettingsButton> settingsButton;
  Ref<RewardedButtonHandler> btnSkip;
  Ref<StarCounter> starCounter;
  Ref<SettingsPanel> settingsPanel;
  Ref<Button> shopButton;
  Ref<ShopScreen> shopScreen;
  Ref<InLevelShopPanel> inLevelShopPanel;
  Ref<ChestRoomPanel> chestRoomPanel;
  Ref<KeysLayoutController> keysCounter;  // the heads-up key row (keys fly into it)
  Ref<InteractionBlockerPopup> interactionBlockerPopup;
  Ref<RateUsPanel> rateUsPanel;

 private:
  void RefreshStages();
  void ShowLevelNumber(SessionData& session);
  void ArrangeHud(SessionData& session);
  std::unique_ptr<SkipButtonHandler> _skipButtonHandler;
  Ref<SessionData> _getSessionData;
  Subscription _chunkChanged, _stateChanged, _firstStroke, _restart, _shop;
  Subscription _winRoute, _chestRoomRoute, _inLevelShopRoute;
};

}  // namespace cf
