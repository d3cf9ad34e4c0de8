#pragma once
// A component's hold on the whole gestures (down, every drag, up) that reach the world input
// surface: taken when the component is enabled, let go when it is disabled (or destroyed).
#include "engine/events/Event.h"

namespace cf {

class Component;
struct PointerEventData;

class WorldGestures {
 public:
  using Handler = Event<const PointerEventData&>::Callback;

  // On the world input of `owner`'s scene; a second call replaces the handlers.
  void Subscribe(Component& owner, Handler down, Handler drag, Handler up);
  // Safe when the scene or its event system has already gone.
  void Unsubscribe();

 private:
  Subscription _down, _drag, _up;
};

}  // namespace cf
