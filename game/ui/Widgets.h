#pragma once
// Small reusable pieces of the game's screens.
//
// - BackgroundClickHandler: raises onClick for every click on its area (a dimmed backdrop that
//   closes its dialog).
// - UIPanelCallbacks: relays the pointer on a UI area as plain events and events with a position
//   or a delta. The event system delivers down, drag and up to it; begin-drag, end-drag and click
//   run only when called directly. Only events with listeners are raised.
// - ButtonWithPressedContentOffset: a button whose content moves down by `yOffset` while it is held
//   (and interactable), with a click sound and a haptic tick when pressed.
// - AnimationEventReceiver: animation clips call TriggerAnimationEvent(index) on it.
// - PlatformIconSelector: takes the Android icon when one is set (this build's platform).
// - ShaderUtils: the id of the tint colour property every tinting component uses.
// - UIScreen: a screen that opens and closes with the panel animation (the animator's trigger
//   "hide" plays the closing clip, which calls HideCompleted at its end) and raises OnShow/OnHide.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace cf {

template <class T>
class Fields;
class RectTransform;
class Animator;

class BackgroundClickHandler : public Component, public IPointerClickHandler {
 public:
  Event<> onClick;
  static void Describe(Fields<BackgroundClickHandler>&) {}
  void OnPointerClick(const PointerEventData&) override { onClick.Raise(); }
};

class UIPanelCallbacks : public Component,
                         public IPointerDownHandler,
                         public IPointerUpHandler,
                         public IDragHandler {
 public:
  Event<> OnBeginDragEvent, OnDragEvent, OnEndDragEvent, OnPointerDownEvent, OnPointerClickEvent,
      OnPointerUpEvent;
  Event<Vec2> OnEndDragDeltaEvent, OnDragDeltaEvent, OnPointerUpEventPosition, OnPointerDownEventPosition,
      OnPointerClickEventPosition, OnBeginDragEventPosition, OnDragEventPosition, OnEndDragEventPosition;

  static void Describe(Fields<UIPanelCallbacks>&) {}

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  // Not registered with the event system: these run only when called.
  void OnBeginDrag(const PointerEventData& e);
  void OnEndDrag(const PointerEventData& e);
  void OnPointerClick(const PointerEventData& e);
};

class ButtonWithPressedContentOffset : public Button {
 public:
  float yOffset = -10.0f;      // canvas units while held
  Ref<RectTransform> content;  // the rectangle that moves

  static void Describe(Fields<ButtonWithPressedContentOffset>& f);
  void Start() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;

 private:
  float _contentInitialY = 0.0f;
};

class AnimationEventReceiver : public Component {
 public:
  // The events clips can raise, by index (a deque: events stay where they are as it grows).
  std::deque<Event<>> OnTriggered;
  static void Describe(Fields<AnimationEventReceiver>&) {}
  Event<>& AddEvent() { return OnTriggered.emplace_back(); }
  // Raises OnTriggered[index]; other indexes are ignored.
  void TriggerAnimationEvent(int index);
};

class PlatformIconSelector : public Component {
 public:
  std::shared_ptr<Sprite> iosIcon, androidIcon;
  static void Describe(Fields<PlatformIconSelector>& f);
  void Start() override;
};

class ShaderUtils {
 public:
  // The material colour property "_LightColor".
  static int ShaderPropColor();
};

// A click from a button of the game: the click sound, and a haptic tick when haptics are on.
void PlayButtonFeedback();

class UIScreen : public Component {
 public:
  Event<> OnShow, OnHide;
  static void Describe(Fields<UIScreen>&) {}

  bool IsShown() const { return _shown; }
  // Activates the screen (its animator plays the opening clip) and raises OnShow.
  virtual void Show();
  // Plays the closing clip; HideCompleted (from the clip, or at once without an animator) switches
  // the screen off and raises OnHide.
  virtual void Hide();
  void HideCompleted();

 protected:
  bool _shown = false;
  bool _hiding = false;
};

}  // namespace cf
