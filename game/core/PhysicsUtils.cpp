/*
 * Gives the shared query buffers their one definition, with empty entries at start.
 */
#include "game/core/PhysicsUtils.h"

namespace cf {

std::array<Collider2D*, PhysicsUtils::TmpCollidersSize> PhysicsUtils::TmpColliders{};
std::array<ContactPoint2D, PhysicsUtils::TmpContactPointsSize> PhysicsUtils::TmpContactPoints{};

}  // namespace cf
