#pragma once
// Moves a transform along a path over a duration (a tutorial hand tracing a stroke): the world
// position follows the path at constant speed (with the default linear ease) from its start to
// its end. The path is copied into the tween; the tween dies with the transform's object.
#include "engine/paths/CurvePath.h"
#include "engine/tween/Tween.h"

namespace cf {

class Transform;

Tween MoveAlongPath(Transform& t, const Path& path, float duration);

}  // namespace cf
