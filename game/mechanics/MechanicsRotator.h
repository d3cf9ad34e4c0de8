#pragma once
// A rotator: a round button on a piece of the level (its parent) that turns the piece a quarter
// turn (rotationAngle) per tap while the player draws. An arrow on the button shows which way the
// next turn goes. An Infinity rotator always turns the same way; a Reverse one alternates, so its
// arrow flips after every tap and shows the way back. A tap during a turn is swallowed and does
// nothing. When the balls of its chunk start falling it locks: the arrow pops away and the button
// greys to disActiveColor. A piece with a turning operation of its own (a tube) is asked to turn
// itself instead.
//
// MechanicsRotatorWithButton: the same with a push button that dips at every tap.
#include <functional>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Tween.h"
#include "engine/ui/WorldTap.h"
#include "game/core/TapObservable.h"
#include "game/mechanics/ChunkPhase.h"

namespace cf {

class AudioSource;
class MechanicsRotatorInteraction;
class Renderer;
template <class T>
class Fields;

class MechanicsRotator : public Component, public TapObservable, public IWorldTapHandler {
 public:
  enum class Side { Right = 0, Left = 1 };        // Right: the next turn is clockwise
  enum class Type { Infinity = 0, Reverse = 1 };  // Reverse: the turns alternate

  static constexpr float TurnSeconds = 0.25f;
  static constexpr float DisableStepSeconds = 0.2f;
  static constexpr float ArrowPopScale = 1.2f;

  static void Describe(Fields<MechanicsRotator>& f);

  // Designer fields.
  Ref<Renderer> buttonRenderer;
  Ref<SceneObject> arrowSprite;
  Color disActiveColor{0.5660378f, 0.5660378f, 0.5660378f, 1.0f};
  Side currentSide = Side::Right;
  Type currentType = Type::Infinity;
  float rotationAngle = 90.0f;  // degrees a turn

  void Start() override;
  void OnDestroy() override;

  void SetOnTapListener(std::function<void()> listener) override { _onTouchListener = std::move(listener); }
  // Locks the rotator and plays its lock look.
  virtual void ChangeState();

  bool AcceptsTap() const override { return _canRotate; }
  void OnTapDown(const PointerEventData&) override { _isDown = true; }
  void OnTapExit(const PointerEventData&) override { _isDown = false; }
  void OnTap(const PointerEventData&) override;

  // State, for tests and the debug overlay.
  bool CanRotate() const { return _canRotate; }
  bool IsTurning() const { return _seq.IsActive(); }
  Side CurrentSide() const { return currentSide; }

 protected:
  // A tap that is taken: turns (or asks the piece to turn), then the sound and the listener.
  virtual void Tapped();
  void Turn();
  void CheckState();
  void DrawArrow();
  void PlaySound();

  std::function<void()> _onTouchListener;
  // The parent's own turning operation, if it has one (held as its component, checked at use).
  Ref<Component> _mechanicsRotatorInteraction;
  SessionWatch _sessionData;
  Ref<SceneObject> _transformParent;
  Tween _seq;
  Ref<AudioSource> _audioSource;
  bool _canRotate = false;
  bool _isDown = false;
  float _arrowScaleX = 1.0f;
};

class MechanicsRotatorWithButton : public MechanicsRotator {
 public:
  static constexpr float PressedZ = 1.6f;
  static constexpr float RestZ = -1.0f;
  static constexpr float PressSeconds = 0.1f;
  static constexpr float DisableSeconds = 0.25f;

  static void Describe(Fields<MechanicsRotatorWithButton>& f);

  Ref<Renderer> button;  // moves in when pressed

  void ChangeState() override;

 protected:
  void Tapped() override;

 private:
  Tween _press;
};

template <>
struct EnumNames<MechanicsRotator::Side> {
  static const std::vector<std::pair<std::string, int>>& List();
};
template <>
struct EnumNames<MechanicsRotator::Type> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
