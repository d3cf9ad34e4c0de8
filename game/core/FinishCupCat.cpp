/*
 * Caps how far the cat cup's eyes turn: at a happy weight of 60 the side shapes stop at 20, at
 * exactly 50 they still reach 100.
 */
#include "game/core/FinishCupCat.h"

#include "engine/templates/Fields.h"

namespace cf {

void FinishCupCat::Describe(Fields<FinishCupCat>& f) {
  f.Inherit<FinishCup>();
}

void FinishCupCat::LookOnBalls(Vec2 direction) {
  const bool squint = GetBlendShapeWeight(HappyIndex) > HappySquintThreshold;
  const float sideMax = squint ? SquintSideMax : 100.0f;
  const float verticalMax = squint ? SquintVerticalMax : 100.0f;
  ShowGaze(direction, sideMax, verticalMax);
}

}  // namespace cf
