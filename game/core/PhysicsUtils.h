#pragma once
// Shared, preallocated buffers for the overlap and contact queries of the game, so that per-step
// queries allocate nothing. A query fills at most the buffer's size; further hits are not seen.
// Main thread only; a buffer is valid until the next query that uses it.
#include <array>

#include "engine/physics/Physics2D.h"

namespace cf {

class Collider2D;

class PhysicsUtils {
 public:
  static constexpr int TmpCollidersSize = 500;
  static constexpr int TmpContactPointsSize = 50;
  static std::array<Collider2D*, TmpCollidersSize> TmpColliders;
  static std::array<ContactPoint2D, TmpContactPointsSize> TmpContactPoints;
};

}  // namespace cf
