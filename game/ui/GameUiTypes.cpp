/*
 * Ties the user interface's component classes, and the few methods that animation clips call, to
 * text names in the engine's registries. The work is one flat list run from top to bottom: first
 * the component types, then the animation operations, which are pointers to methods of four of
 * those same types. It keeps no state of its own and returns nothing, so its whole effect lies in
 * the registration calls.
 */
#include "engine/animation/AnimationBindings.h"
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/ui/ChestRoomScreens.h"
#include "game/ui/CupMetaUIPanel.h"
#include "game/ui/DebugUI.h"
#include "game/ui/HudButtons.h"
#include "game/ui/HudLayout.h"
#include "game/ui/InLevelShopPanel.h"
#include "game/ui/KeysLayout.h"
#include "game/ui/LocalizedText.h"
#include "game/ui/Panels.h"
#include "game/ui/RateUsPanel.h"
#include "game/ui/SafeArea.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/StarWidgets.h"
#include "game/ui/SupportButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/Widgets.h"

namespace cf {
// Each string repeats the C++ class name by hand. Nothing ties the two together, so renaming a
// class leaves its registered name as it was, and a new component needs its own line here.
void RegisterGameUiTypes() {
  RegisterComponent<UIManager>("UIManager");
  RegisterComponent<HudLayout>("HudLayout");
  RegisterComponent<HudPlacement>("HudPlacement");
  RegisterComponent<UISafeAreaPanel>("UISafeAreaPanel");
  RegisterComponent<UISafeAreaNotchCalculator>("UISafeAreaNotchCalculator");
  RegisterComponent<LocalizedText>("LocalizedText");
  RegisterComponent<LocalizedRichText>("LocalizedRichText");
  RegisterComponent<BackgroundClickHandler>("BackgroundClickHandler");
  RegisterComponent<UIPanelCallbacks>("UIPanelCallbacks");
  RegisterComponent<ButtonWithPressedContentOffset>("ButtonWithPressedContentOffset");
  RegisterComponent<AnimationEventReceiver>("AnimationEventReceiver");
  RegisterComponent<PlatformIconSelector>("PlatformIconSelector");
  RegisterComponent<UIScreen>("UIScreen");
  RegisterComponent<SettingsButton>("SettingsButton");
  // SkipButtonHandler, declared beside this type, has no entry because it is not a Component: it
  // is a plain class whose constructor takes the button and the session.
  RegisterComponent<RewardedButtonHandler>("RewardedButtonHandler");
  RegisterComponent<GdprButton>("GdprButton");
  RegisterComponent<SupportButton>("SupportButton");
  RegisterComponent<SettingsPanel>("SettingsPanel");
  RegisterComponent<InteractionBlockerPopup>("InteractionBlockerPopup");
  RegisterComponent<UiBurst>("UiBurst");
  RegisterComponent<StarPanel>("StarPanel");
  RegisterComponent<StarCounter>("StarCounter");
  RegisterComponent<LevelNumAndStartHolder>("LevelNumAndStartHolder");
  RegisterComponent<WinPanel>("WinPanel");
  RegisterComponent<FailPanel>("FailPanel");
  RegisterComponent<ChestRoomPanel>("ChestRoomPanel");
  RegisterComponent<Chest>("Chest");
  RegisterComponent<ChestRoomBestRewardTile>("ChestRoomBestRewardTile");
  RegisterComponent<ChestRoomReward>("ChestRoomReward");
  RegisterComponent<CommonAnimationEventsHolder>("CommonAnimationEventsHolder");
  RegisterComponent<KeyController>("KeyController");
  RegisterComponent<KeysLayoutController>("KeysLayoutController");
  RegisterComponent<InLevelShopPanel>("InLevelShopPanel");
  RegisterComponent<BuyArea>("BuyArea");
  RegisterComponent<RewardedBuyShopButton>("RewardedBuyShopButton");
  RegisterComponent<PurchasingObjectView>("PurchasingObjectView");
  RegisterComponent<BackBuyArea>("BackBuyArea");
  RegisterComponent<CupBallsView>("CupBallsView");
  RegisterComponent<ShopScreen>("ShopScreen");
  RegisterComponent<ShopProductPanel>("ShopProductPanel");
  RegisterComponent<CupMetaUIPanel>("CupMetaUIPanel");
  RegisterComponent<DebugUI>("DebugUI");
  RegisterComponent<DebugPanel>("DebugPanel");
  RegisterComponent<AddSmallBalls>("AddSmallBalls");
  RegisterComponent<ChromaKey>("ChromaKey");
  RegisterComponent<RateUsPanel>("RateUsPanel");
  RegisterComponent<StarsBar>("StarsBar");
  RegisterComponent<StarItem>("StarItem");
  RegisterComponent<PhysicsDebugDraw>("PhysicsDebugDraw");
  RegisterComponent<ChangerBallOnSmile>("ChangerBallOnSmile");
  RegisterComponent<ChangerSmallBallsOnSmile>("ChangerSmallBallsOnSmile");
  RegisterComponent<CheckCupForSmile>("CheckCupForSmile");
  // What the UI's animation clips call.
  RegisterAnimationOperation("HideCompleted", &UIScreen::HideCompleted);
  // The name HideCompleted is registered twice, for methods of two unrelated classes, so the name
  // alone does not tell which method is meant; the class of the member pointer does.
  RegisterAnimationOperation("HideCompleted", &InteractionBlockerPopup::HideCompleted);
  RegisterAnimationOperation("TriggerAnimationEvent", &AnimationEventReceiver::TriggerAnimationEvent);
  // Operations are passed as member pointers, so these methods must stay accessible from this free
  // function; making one private stops the build here.
  RegisterAnimationOperation("OnEvent0", &CommonAnimationEventsHolder::OnEvent0);
}
}  // namespace cf
