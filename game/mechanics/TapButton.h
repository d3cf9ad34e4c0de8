#pragma once
// A button in the level that the player taps (a pin's head, a mover's button): a press on its
// collider arms it, the finger leaving the collider disarms it, a release while armed is the
// click. The tap never reaches drawing: it starts no line. While not `interactable` it lets taps
// through to what lies behind it.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/WorldTap.h"

namespace cf {

class AudioSource;
template <class T>
class Fields;

class TapButton : public Component, public IWorldTapHandler {
 public:
  static void Describe(Fields<TapButton>& f);

  Event<> OnButtonClickEvent;
  bool interactable = true;

  void Awake() override;
  // Plays the button's sound when sound is on.
  void PlaySound();
  bool IsDown() const { return _isDown; }

  bool AcceptsTap() const override { return interactable; }
  void OnTapDown(const PointerEventData&) override { _isDown = true; }
  void OnTapExit(const PointerEventData&) override { _isDown = false; }
  void OnTap(const PointerEventData&) override;

 private:
  Ref<AudioSource> _audioSource;
  bool _isDown = false;
};

}  // namespace cf
