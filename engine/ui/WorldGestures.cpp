#include "engine/ui/WorldGestures.h"

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace cf {

void WorldGestures::Subscribe(Component& owner, Handler down, Handler drag, Handler up) {
  WorldInput& world = EventSystem::Of(*owner.GetScene()).World();
  _down = world.PointerDown.Subscribe(owner.Id(), std::move(down));
  _drag = world.Drag.Subscribe(owner.Id(), std::move(drag));
  _up = world.PointerUp.Subscribe(owner.Id(), std::move(up));
}

void WorldGestures::Unsubscribe(Component& owner) {
  if (Scene* scene = owner.GetScene())
    if (EventSystem* events = scene->FindSystem<EventSystem>()) {
      events->World().PointerDown.Unsubscribe(_down);
      events->World().Drag.Unsubscribe(_drag);
      events->World().PointerUp.Unsubscribe(_up);
    }
  _down = _drag = _up = 0;
}

}  // namespace cf
