#pragma once
// Buttons that the balls press, and the bars they drop.
//
// PhysicButton: the first contact with a small ball (or an object carrying PressButtonTrigger)
// presses it for good: its face takes `usedMat`, its "ButtonObject" sinks, every listed
// PhysicButtonDownTrigger raises OnButtonDownEvent once, its sound plays, and it switches itself
// off. Two balls landing on it in the same step press it once.
// SingleDropBar: a bar held by a fixed joint; when the trigger on its object fires, the object
// carrying the joint is destroyed and the bar falls.
// PressButtonObsolete and DropBarObsolete are the retired pair kept for old level data.
#include "engine/events/Event.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

class AudioSource;
class Joint2D;
class Renderer;
struct Collision2D;
template <class T>
class Fields;

class PhysicButtonDownTrigger : public Component {
 public:
  Event<> OnButtonDownEvent;
  void OnButtonDown() { OnButtonDownEvent.Raise(); }
};

// Marks objects other than small balls that press buttons (a weight, a bomb).
class PressButtonTrigger : public Component {};
// Marks a bar that a button drops (level layout; no behaviour).
class DropBarWithButton : public Component {};

class PhysicButton : public Component {
 public:
  static constexpr const char* ButtonObjectName = "ButtonObject";
  static constexpr float PressedY = -1.0f;
  static constexpr float PressSeconds = 0.2f;
  static constexpr float Volume = 0.6f;

  static void Describe(Fields<PhysicButton>& f);

  std::vector<Ref<PhysicButtonDownTrigger>> physicButtonDownTriggers;
  Ref<Renderer> buttonRenderer;
  MaterialPtr usedMat;

  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  bool IsPressed() const { return _isContact; }

 private:
  Ref<SceneObject> _buttonTransform;
  bool _isContact = false;
  Ref<AudioSource> _audioSource;
};

class SingleDropBar : public Component {
 public:
  static void Describe(Fields<SingleDropBar>& f);

  Ref<Joint2D> joint;           // holds the bar; its object is destroyed to drop it
  float anchorPosition = 1.0f;  // layout aid of the template

  void Awake() override;
  void OnDestroy() override;

  bool IsDropped() const { return _dropped; }

 private:
  void Drop();

  Ref<PhysicButtonDownTrigger> _physicButtonDownTrigger;
  Subscription _subscription;
  bool _dropped = false;
};

class PressButtonObsolete : public Component {
 public:
  static void Describe(Fields<PressButtonObsolete>& f);

  Event<> OnButtonPressed;
  Ref<Renderer> buttonRenderer;
  MaterialPtr usedMat;

  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  bool IsPressed() const { return _pressed; }

 private:
  Ref<AudioSource> _audioSource;
  bool _pressed = false;
};

class DropBarObsolete : public Component {
 public:
  static void Describe(Fields<DropBarObsolete>& f);

  Ref<PressButtonObsolete> button;
  Ref<Joint2D> joint;

  void Start() override;
  void OnDestroy() override;

 private:
  Subscription _subscription;
};

}  // namespace cf
