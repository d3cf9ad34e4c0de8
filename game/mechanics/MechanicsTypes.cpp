// Every component of the level mechanics, under the names level data gives them.
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/mechanics/Bomb.h"
#include "game/mechanics/CollisionDetector.h"
#include "game/mechanics/Obstacle.h"
#include "game/mechanics/ObstacleCriticalCollider.h"

namespace cf {
void RegisterMechanicsTypes() {
  // Relays and contracts.
  RegisterComponent<CollisionDetector>("CollisionDetector");
  RegisterComponent<CollisionDetectorOnlyEnter>("CollisionDetectorOnlyEnter");
  // The obstacles of the lasso chunk.
  RegisterComponent<Obstacle>("Obstacle");
  RegisterComponent<ObstacleCriticalCollider>("ObstacleCriticalCollider");
  // Hazards.
  RegisterComponent<Bomb>("Bomb");
}
}  // namespace cf
