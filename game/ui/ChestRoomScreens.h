#pragma once
// The chest room: nine chests opened with keys, the best prize advertised at the top, a rewarded
// refill of the keys, and the full-screen presentation of a won ball skin. Shown by the win flow
// before the win panel when a win leaves the player with three keys.
//
// - IScreen / BaseScreen: a screen that fades its canvas group in and out (0.5 s each by default),
//   raising onBeforeShow, onAfterShow, onBeforeHide and onAfterHide around it. A forced show or
//   hide jumps there at once. The fades belong to the group's object and stop with it.
// - CommonAnimationEventsHolder: the one callback an animation clip calls at a marked frame
//   (OnEvent0).
// - Chest: one chest. A tap asks the room; a chest with no key to open it shakes ("keyNeeded") and
//   the room shows its toast. Opening shows the prize: coins fly into the counter as the lid
//   opens (they were stored when the chest was tapped), a won skin is presented full screen.
// - ChestRoomBestRewardTile: the advert of the best prize (a skin, or the coin amount) under
//   slowly turning rays.
// - ChestRoomReward: the won skin, rays, a congratulation and the claim button.
// - ChestRoomPanel: the room. Each tap on a chest spends a key and grants the prize of the next
//   opening in order, whatever chest was tapped (the grant and the key spent are one commit). When
//   the three keys are spent, a rewarded ad refills them (twice at most for nine chests) or the
//   player leaves with no-thanks; with all nine open, Next leaves (held back until a won skin is
//   claimed). Every visit uses up one entry of the best-prize list, reached or not.
#include <functional>
#include <memory>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "game/meta/ChestRoom.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class RewardedButtonHandler;
class SceneObject;
class StarCounter;
class Text;
class Transform;

// Shows a prize skin on an image: its sprite, or the plain ball in its colour. Nothing for a
// negative id or no image.
void ShowPrizeSkin(Image* image, int ballId);

class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual Event<>& OnBeforeShow() = 0;
  virtual Event<>& OnAfterShow() = 0;
  virtual Event<>& OnBeforeHide() = 0;
  virtual Event<>& OnAfterHide() = 0;
  virtual void Show(bool force, std::function<void()> callback, float delay) = 0;
  virtual void Hide(bool force, std::function<void()> callback) = 0;
};

class BaseScreen : public Component, public IScreen {
 public:
  Ref<SceneObject> canvasObject;  // active while the screen shows (the screen's own object if unset)
  Ref<CanvasGroup> canvasGroup;   // the fade group
  float hideDuration = 0.5f;      // seconds
  float showDuration = 0.5f;      // seconds

  static void Describe(Fields<BaseScreen>& f);
  Event<>& OnBeforeShow() override { return onBeforeShow; }
  Event<>& OnAfterShow() override { return onAfterShow; }
  Event<>& OnBeforeHide() override { return onBeforeHide; }
  Event<>& OnAfterHide() override { return onAfterHide; }
  void Show(bool force, std::function<void()> callback, float delay) override;
  void Hide(bool force, std::function<void()> callback) override;

  Event<> onBeforeShow, onAfterShow, onBeforeHide, onAfterHide;

 protected:
  SceneObject* CanvasObject();

 private:
  Tween _fade;
};

class CommonAnimationEventsHolder : public Component {
 public:
  static void Describe(Fields<CommonAnimationEventsHolder>&) {}
  void SetOnEvent0(std::function<void()> action) { _event0 = std::move(action); }
  void OnEvent0() {
    if (_event0) _event0();
  }

 private:
  std::function<void()> _event0;
};

class ChestRoomPanel;

class Chest : public Component {
 public:
  static constexpr const char* TriggerHide = "hide";
  static constexpr const char* TriggerOpen = "open";
  static constexpr const char* TriggerOpenSuper = "openSuper";
  static constexpr const char* TriggerDisappear = "disappear";
  static constexpr const char* TriggerActivate = "activate";
  static constexpr const char* TriggerAttract = "attract";
  static constexpr const char* TriggerKeyNeeded = "keyNeeded";
  static constexpr const char* TriggerShow = "show";
  static constexpr float OpenSeconds = 0.35f;  // the lid's pop, after which the coins fly

  Ref<Animator> chestGroup, waveAnimator, softCcyAnimator;  // optional clips
  Ref<Button> openChestButton;
  Ref<RectTransform> keyNeededToastPoint;
  Ref<SceneObject> closedLook, openedLook;
  Ref<Text> softCcyText, softCcyBPText;
  Ref<SceneObject> softCcyImage, softCcyBPImage;
  Ref<Image> tileSkinImage;
  Ref<SceneObject> starsParticles;
  Ref<CommonAnimationEventsHolder> onOpenedAnimationEventsHolder;

  static void Describe(Fields<Chest>& f);
  void Show(ChestRoomPanel& panel, float delay);
  void Open(const ChestPrizeData& prize, StarCounter* currencyWidget);
  // The lid is open: coins fly into the counter (a skin was presented already).
  void OnChestOpened();
  void OpenClick();
  void Hide();
  void Attract();
  // Where the key-needed toast goes (the chest's own place without a toast point).
  Transform& GetKeyNeededToastPosition();
  bool IsOpened() const { return _opened; }
  const ChestPrizeData& Prize() const { return _chestPrizeData; }

 private:
  void Trigger(Animator* a, const char* name);
  void ShowPrizeVisuals();
  Ref<ChestRoomPanel> _chestRoomPanel;
  Ref<StarCounter> _currencyWidget;
  ChestPrizeData _chestPrizeData;
  bool _opened = false;
  bool _openedReported = false;
  Subscription _click;
  Tween _showSeq, _openDelaySeq, _attract;
};

class ChestRoomBestRewardTile : public Component {
 public:
  Ref<Animator> animator;
  Ref<RectTransform> raysTransform;
  Ref<SceneObject> rewardsRoot, softCcyRoot, tileSkinRoot;
  Ref<Text> softCcyText;
  Ref<Image> tileSkinImage;

  static void Describe(Fields<ChestRoomBestRewardTile>& f);
  void Show(const ChestPrizeData& prize);

 private:
  Tween _raysTween;
};

class ChestRoomReward : public Component {
 public:
  Ref<CanvasGroup> canvasGroup;
  Ref<Animator> claimButtonHolderAnimator;
  Ref<Button> claimButton;
  Ref<RectTransform> congratText, raysTransform, rewardTransform;
  Ref<Image> reward;
  Ref<SceneObject> dust, star;

  static void Describe(Fields<ChestRoomReward>& f);
  // Presents the skin; the claim button calls `closeCallback` and closes the presentation.
  void ShowBallStyle(int ballId, std::function<void()> closeCallback);
  void Claim();

 private:
  std::function<void()> _closeCallback;
  Subscription _claim;
  Tween _fade, _rays, _raysSpin;
};

class ChestRoomPanel : public BaseScreen {
 public:
  enum class ChestClickResultType { Lock = 0, NeedKey = 1, Success = 2 };
  static constexpr const char* RewardedPlace = "ad_rewarded_get_chest_keys";
  static constexpr float ShowDelay = 0.5f;           // seconds before the room fades in
  static constexpr float KeysRowReturn = 1.0f;       // seconds the key row stays away at the start
  static constexpr float NoThanksDelay = 1.0f;       // seconds before no-thanks shows with a refill
  static constexpr float KeysRowHideSeconds = 0.3f;  // the row's shrink when the keys are spent

  Ref<ChestRoomBestRewardTile> bestRewardTile;
  Ref<SceneObject> keysNeededToast;
  Ref<Animator> keysNeededToastAnimator;
  Ref<SceneObject> getKeysContent;
  Ref<RewardedButtonHandler> getKeysButton;
  Ref<Button> noThanksButton;
  Ref<SceneObject> nextButtonHolder;
  Ref<Button> nextButton;
  Ref<SceneObject> keysContent;
  std::vector<Ref<SceneObject>> keys, keysEmpty;  // three full and three empty key icons
  std::vector<Ref<Chest>> chests;                 // the nine chests
  Ref<ChestRoomReward> chestRoomRewardPanel;
  Ref<RectTransform> coinSlot;  // where the lent coin counter sits while the room shows

  static void Describe(Fields<ChestRoomPanel>& f);
  void Init(StarCounter* counter);
  // Opens the room; `closeListener` runs once it has closed (it shows the win panel).
  void Show(std::function<void()> closeListener);
  using BaseScreen::Show;
  void Hide(bool force, std::function<void()> callback) override;
  ChestClickResultType OnChestClick(Chest& chest);
  void ShowBestRewardPanel(int ballId);
  void GetKeysButtonClick();
  void OnAdWatched(bool success);
  void OnKeysHideAnimationCompleted();
  void TryProcessPanelClose(bool waitForBestPrizeClaim);
  void IncreaseNextBestPrizePointer();
  void CloseScreen();

  bool IsShownNow() const { return _shown; }
  int KeysLeft() const { return _keysLeft; }
  int ChestsLeft() const { return _chestsLeft; }
  int RewardedWatched() const { return _countRewardedWatched; }
  bool WaitingClaimBestPrize() const { return _waitingClaimBestPrize; }
  const ChestRoomPanelData* PanelData() const { return _chestRoomPanelData.get(); }

 private:
  Routine AttractLoop();
  Routine ReturnKeysRow(float after);
  void SetKeyIcons(int full);
  void ShowRefill();
  void LendCounter();
  void ReturnCounter();
  struct RectPlace {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  std::function<void()> _closeListener;
  RectPlace _counterHome{};
  bool _counterMoved = false;
  Ref<StarCounter> _starCounter;
  std::unique_ptr<ChestRoomPanelData> _chestRoomPanelData;
  int _keysLeft = 0, _chestsLeft = 0, _countOpenedChests = 0, _countRewardedWatched = 0;
  bool _shown = false, _waitingClaimBestPrize = false, _nextBestPrizePointerIncreased = false;
  Subscription _noThanks, _next;
  RoutineHandle _attractLoop, _keysRow, _noThanksDelayedShow;
  Tween _keysRowHide;
};

}  // namespace cf
