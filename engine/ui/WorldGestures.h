#pragma once
// A component's hold on the whole gestures (down, every drag, up) that reach the world input
// surface: taken when the component is enabled, let go when it is disabled.
#include "engine/events/Event.h"

namespace cf {

class Component;
struct PointerEventData;

class WorldGestures {
 public:
  using Handler = Event<const PointerEventData&>::Callback;

  // Handlers die with `owner` even if Unsubscribe is never reached.
  void Subscribe(Component& owner, Handler down, Handler drag, Handler up);
  // Safe when the scene or its event system has already gone.
  void Unsubscribe(Component& owner);

 private:
  SubscriptionId _down = 0, _drag = 0, _up = 0;
};

}  // namespace cf
