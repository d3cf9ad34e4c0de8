/*
 * Holds one subscription each for down, drag and up on the world input of the owner's scene.
 * Unsubscribe touches only those subscriptions, so it needs no owner.
 */
#include "engine/ui/WorldGestures.h"

#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"

namespace cf {

void WorldGestures::Subscribe(Component& owner, Handler down, Handler drag, Handler up) {
  WorldInput& world = EventSystem::Of(*owner.GetScene()).World();
  _down = world.PointerDown.Subscribe(std::move(down));
  _drag = world.Drag.Subscribe(std::move(drag));
  _up = world.PointerUp.Subscribe(std::move(up));
}

void WorldGestures::Unsubscribe() {
  _down.Reset();
  _drag.Reset();
  _up.Reset();
}

}  // namespace cf
