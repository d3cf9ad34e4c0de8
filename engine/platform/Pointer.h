#pragma once
// The one pointer (a finger or the mouse). Screen positions are in pixels with the origin at the
// bottom-left corner of the window and y pointing up.
#include "engine/math/Math.h"

namespace cf {

struct PointerEvent {
  enum class Kind { Down = 0, Drag = 1, Up = 2 };
  Kind kind = Kind::Down;
  Vec2 position{0.0f};  // screen pixels, bottom-left origin
};

}  // namespace cf
