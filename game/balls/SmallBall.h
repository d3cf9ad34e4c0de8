#pragma once
// A small ball: the balls the player guides to the cup. Its body, looks and states come with the
// balls feature; the level flow only needs to hold and count them.
#include "engine/scene/Component.h"

namespace cf {

class SmallBall : public Component {
 public:
  enum class BallState { Active = 0, Activating = 1, Inactive = 2 };
};

}  // namespace cf
