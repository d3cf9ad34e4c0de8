#pragma once
// Pins the player pulls out of the way before the balls fall.
//
// InteractPin: a tap on its button (`tapButton`, the pin's head) frees the pin once: `pinObject`
// slides `deltaShift` units along its right axis (to the left for Left) at 20 units per second.
// When the balls of its chunk start falling it locks (its button greys) and takes no more taps.
// Pin: a plain pin that a tap on its touch collider (while the player draws in its chunk)
// removes: it slides 30 units to its side in 0.3 s and is destroyed.
#include <cstdint>

#include "engine/events/Event.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldTap.h"
#include "game/mechanics/ChunkPhase.h"

namespace cf {

class Collider2D;
class DelayPhysicsActivatorCallbacks;
class Renderer;
class TapButton;
class TapObservableComponent;
template <class T>
class Fields;

class InteractPin : public Component {
 public:
  enum class Side { Right = 0, Left = 1 };
  static constexpr float SlideSpeed = 20.0f;  // units per second

  static void Describe(Fields<InteractPin>& f);

  float size = 1.0f;
  Ref<TapButton> tapButton;
  Ref<Renderer> buttonRenderer;
  Ref<SceneObject> pinObject;
  Side currentSide = Side::Right;
  float deltaShift = 20.0f;  // units the pin slides

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetFreePin();
  bool IsFree() const { return _free; }
  bool IsLocked() const { return _locked; }

 private:
  void Lock();
  void StopListening();

  Ref<TapObservableComponent> _tapObservableComponent;
  Ref<DelayPhysicsActivatorCallbacks> _phase;
  Subscription _clickSubscription, _activateSubscription;
  bool _free = false;
  bool _locked = false;
  Tween _slide;
};

class Pin : public Component, public IWorldTapHandler {
 public:
  enum class State { Disabled = 0, Removed = 1 };
  static constexpr float RemoveDistance = 30.0f;
  static constexpr float RemoveSeconds = 0.3f;

  static void Describe(Fields<Pin>& f);

  Ref<Renderer> renderer;
  MaterialPtr activeMaterial;  // shown while a tap removes it
  Ref<Collider2D> touchCollider;
  bool isMoveToRight = true;
  float moveToPosition = 0.0f;

  void Start() override;

  // Slides the pin away and destroys it; only once, from Disabled.
  void Remove();
  State GetState() const { return _state; }

  bool AcceptsTap() const override;
  void OnTapDown(const PointerEventData&) override { _isDown = true; }
  void OnTapExit(const PointerEventData&) override { _isDown = false; }
  void OnTap(const PointerEventData&) override;

 private:
  void CheckState();

  State _state = State::Disabled;
  SessionWatch _sessionData;
  bool _isDown = false;
};

template <>
struct EnumNames<InteractPin::Side> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
