#pragma once
// A level obstacle of the lasso chunk; its contracts come with the mechanics feature.
#include "engine/scene/Component.h"

namespace cf {

class Obstacle : public Component {};

}  // namespace cf
