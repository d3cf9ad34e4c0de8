#pragma once
// Marks a collider on the layer "ObstacleCriticalCollider" as part of an obstacle: a lasso drawn
// around it makes the obstacle critical.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Obstacle;

class ObstacleCriticalCollider : public Component {
 public:
  static void Describe(Fields<ObstacleCriticalCollider>& f);

  Ref<Obstacle> obstacle;  // defaults to the nearest Obstacle on this object or above it

  void Awake() override;
  Obstacle* GetObstacle() const { return obstacle.Get(); }
};

}  // namespace cf
