#pragma once
// Routines wait for tweens:  co_await WaitFor(Tweens::Scale(t, 0.0f, 0.2f));
// The wait ends on the first frame check after the tween completed, was killed or lost its target.
#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"

namespace cf {

inline WaitUntil WaitFor(Tween tween) {
  return WaitUntil([tween] { return !tween.IsActive(); });
}

}  // namespace cf
