#pragma once
// Chooses the cup template of the player's selected cup; comes with the cups feature.
#include "engine/scene/Component.h"

namespace cf {

class FinishCupsManager : public Component {};

}  // namespace cf
