#pragma once
// The one pointer (a finger or the mouse). Screen positions are in pixels with the origin at the
// bottom-left corner of the window and y pointing up.
#include <string>

#include "engine/math/Math.h"

namespace cf {

struct PointerEvent {
  enum class Kind { Down = 0, Drag = 1, Up = 2 };
  Kind kind = Kind::Down;
  Vec2 position{0.0f};  // screen pixels, bottom-left origin
};

// What the keyboard sends to a focused text field: typed text (UTF-8, already composed by the
// platform's input method) or one of the editing keys.
struct KeyboardEvent {
  enum class Kind { Text = 0, Backspace = 1, Enter = 2, Escape = 3 };
  Kind kind = Kind::Text;
  std::string text;  // Text only
};

}  // namespace cf
