#pragma once
// Counts the balls a run loses, for the run's JSON line: balls whose centre left the level's hull
// (the box around every solid collider of the level, grown by a margin, open at the top where balls
// come in) at any moment of the run,
// and balls whose centre ends the run inside a solid collider (a wall, a drawn line). A sound
// level loses none: the soak test plays every solution with several seeds and expects 0 and 0.
#include <cstdint>
#include <set>

#include "engine/math/Math.h"
#include "engine/scene/ObjectId.h"

namespace cf {
class Scene;
}

namespace cf::app {

class BallAudit {
 public:
  // A centre this far outside every level collider has left the level.
  static constexpr float kHullMargin = 2.0f;

  // After every frame: notes the balls outside the hull (measured once the level stands).
  void Sample();
  // At the end of the run: counts the balls whose centre is inside a wall.
  void Finish();

  int Outside() const { return static_cast<int>(_outside.size()); }
  int InWalls() const { return _inWalls; }

 private:
  bool MeasureHull(Scene& scene);

  const Scene* _hullScene = nullptr;
  bool _hasHull = false;
  Vec2 _lo{0.0f}, _hi{0.0f};
  std::set<ObjectId> _outside;
  int _inWalls = 0;
};

}  // namespace cf::app
