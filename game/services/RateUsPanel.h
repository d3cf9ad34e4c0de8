#pragma once
// The panel that asks the player to rate the game; comes with the rate-us feature.
#include "engine/scene/Component.h"

namespace cf {

class RateUsPanel : public Component {
 public:
  void Show();
};

}  // namespace cf
