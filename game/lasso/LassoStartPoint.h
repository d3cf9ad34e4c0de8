#pragma once
// The face a lasso starts from when the start point is switched on. Its looks and reactions come
// with the lasso drawing feature.
#include "engine/scene/Component.h"

namespace cf {

class LassoStartPoint : public Component {};

}  // namespace cf
