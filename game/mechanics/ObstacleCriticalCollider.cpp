/*
 * Resolves which obstacle a marked collider belongs to; a reference set in data wins, and the
 * search upwards happens only without one.
 */
#include "game/mechanics/ObstacleCriticalCollider.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/mechanics/Obstacle.h"

namespace cf {

void ObstacleCriticalCollider::Describe(Fields<ObstacleCriticalCollider>& f) {
  f.Field("obstacle", &ObstacleCriticalCollider::obstacle);
}

void ObstacleCriticalCollider::Awake() {
  if (!obstacle) obstacle = GetComponentInParent<Obstacle>();
}

}  // namespace cf
