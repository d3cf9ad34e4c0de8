#include "game/core/MechanicContracts.h"

#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"

namespace cf {

Explosive* FindExplosive(const SceneObject* object) {
  // Looked up on each call: this runs on a trigger enter, not per step, and a cached layer would
  // go stale when the physics layers are loaded again.
  const int layer = Layers::NameToLayer("Bomb");
  if (!object || layer < 0 || object->Layer() != layer) return nullptr;
  return object->GetComponent<Explosive>();
}

}  // namespace cf
