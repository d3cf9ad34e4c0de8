#pragma once
// Pointer events for the UI and the world.
//
// A gesture (down, drags, up) belongs to whoever took its down. At a down the event system finds
// the topmost raycast target under the pointer over every canvas. If there is one, the UI takes
// the gesture: the nearest object at or above the target that handles pointer-down (or, failing
// that, clicks) is pressed and gets OnPointerDown; the nearest drag handler gets OnBeginDrag once
// the pointer has moved `dragThreshold` pixels, then OnDrag, and OnEndDrag at the up (a drag
// handler other than the pressed object takes the gesture over: the pressed object gets its
// OnPointerUp then and no click follows); at the up the pressed object gets OnPointerUp, and
// OnPointerClick when the up is over the same object and no drag took over. If no raycast target
// is under the down, the world input surface gets the whole gesture (PointerDown, every Drag,
// PointerUp, and Click when the pointer stayed within the threshold), even where it later crosses
// the UI. Between the two: a down on a world collider whose object takes taps (IWorldTapHandler,
// engine/ui/WorldTap.h) gives that object the gesture, and the world surface hears nothing of it.
//
// The event system takes the pointer and keyboard events of the live PointerInput as it polls them
// at the start of each frame, so handlers run before any Update. Tests may also call Process
// directly.
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/platform/Pointer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"

namespace cf {

class Canvas;
class Graphic;
class InputField;
class PointerInput;
class Runtime;

struct PointerEventData {
  Vec2 position{0.0f};       // screen pixels, bottom-left origin
  Vec2 delta{0.0f};          // since the previous event of the gesture
  Vec2 pressPosition{0.0f};  // where the gesture began
  bool dragging = false;
  bool eligibleForClick = true;
  SceneObject* pressed = nullptr;  // the object that took the down (UI gestures)
  Graphic* hit = nullptr;          // the raycast target under the pointer now (UI gestures)
  // Whether the pointer is over the pressed object (or one of its children) now.
  bool overPressed = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};
// The pressed object hears of every move of its gesture (to know whether the pointer is still over).
class IPointerMoveHandler {
 public:
  virtual ~IPointerMoveHandler() = default;
  virtual void OnPointerMove(const PointerEventData& e) = 0;
};
// A drag handler that wants every move from the first one, without the threshold (sliders).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};

// Where gestures that no UI element took go: drawing, lasso and tapping mechanics subscribe here.
struct WorldInput {
  Event<const PointerEventData&> PointerDown;
  Event<const PointerEventData&> Drag;
  Event<const PointerEventData&> PointerUp;
  Event<const PointerEventData&> Click;
};

class EventSystem final : public SceneSystem {
 public:
  explicit EventSystem(Scene& scene);
  ~EventSystem() override;

  static EventSystem& Of(Scene& scene) { return scene.System<EventSystem>(); }

  // Pixels the pointer must move before a press becomes a drag.
  float dragThreshold = 10.0f;

  void Process(const PointerEvent& e);
  // The keyboard of the live PointerInput arrives here (as typed text and keys).
  void Process(const KeyboardEvent& k);
  // Typed text and keys for the focused input field.
  enum class Key { Backspace = 0, Enter = 1, Escape = 2 };
  void SendText(const std::string& utf8);
  void SendKey(Key key);

  WorldInput& World() { return _world; }

  // The topmost raycast target under a screen point over every canvas (layouts refreshed).
  Graphic* Raycast(Vec2 screen);
  // Whether the current gesture belongs to the UI, or (no gesture) the pointer is over a target.
  bool IsPointerOverUi(Vec2 screen);
  bool GestureActive() const { return _gesture != Gesture::None; }
  bool GestureIsUi() const { return _gesture == Gesture::Ui; }
  // A world object took the current gesture as a tap.
  bool GestureIsWorldTap() const { return _gesture == Gesture::WorldTap; }

  void SetFocused(InputField* field);
  InputField* Focused() const;

  // Canvases register themselves while enabled.
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  // Refreshes every root canvas's layout (once per frame unless forced).
  void UpdateLayouts(bool force = false);
  const std::vector<Canvas*>& Canvases() const { return _canvases; }
  // The active root canvases, topmost first, as of the last UpdateLayouts.
  const std::vector<Canvas*>& TopmostFirst() const { return _sorted; }

 private:
  enum class Gesture { None, Ui, World, WorldTap };
  void Down(Vec2 p);
  void Move(Vec2 p);
  void Up(Vec2 p);
  bool OverPressed(Graphic* hit) const;

  void FollowInput();

  Scene& _scene;
  Subscription _hook;
  PointerInput* _input = nullptr;
  Subscription _inputSub;
  Subscription _keyboardSub;
  WorldInput _world;
  std::vector<Canvas*> _canvases;
  std::vector<Canvas*> _sorted;
  std::int64_t _layoutFrame = -1;
  Gesture _gesture = Gesture::None;
  PointerEventData _data;
  Ref<SceneObject> _pressed;
  Ref<SceneObject> _dragHandler;
  Ref<Object> _focused;
  bool _dragStarted = false;
  // The world object that took the gesture as a tap, and whether the pointer has stayed on it.
  Ref<SceneObject> _tapTarget;
  bool _tapArmed = false;
  bool TryWorldTap(Vec2 p);
  void TapMove(Vec2 p);
  void TapUp(Vec2 p);
};

}  // namespace cf
