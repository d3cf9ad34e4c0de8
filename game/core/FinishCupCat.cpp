#include "game/core/FinishCupCat.h"

#include <algorithm>
#include <cmath>

#include "engine/templates/Fields.h"

namespace cf {

void FinishCupCat::Describe(Fields<FinishCupCat>& f) { f.Inherit<FinishCup>(); }

void FinishCupCat::LookOnBalls(Vec2 direction) {
  const bool squint = GetBlendShapeWeight(HappyIndex) > HappySquintThreshold;
  const float sideMax = squint ? SquintSideMax : 100.0f;
  const float verticalMax = squint ? SquintVerticalMax : 100.0f;
  const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  const Vec2 v = len > MinLookLength ? direction / len : Vec2(0.0f);
  if (v.x < 0.0f) {
    SetBlendShapeWeight(EyeToRightIndex, std::min(-v.x, 1.0f) * sideMax);
    SetBlendShapeWeight(EyeToLeftIndex, 0.0f);
  } else {
    SetBlendShapeWeight(EyeToLeftIndex, std::min(std::fabs(v.x), 1.0f) * sideMax);
    SetBlendShapeWeight(EyeToRightIndex, 0.0f);
  }
  SetBlendShapeWeight(EyeVerticalIndex, std::clamp((v.y + 1.0f) * 0.5f, 0.0f, 1.0f) * verticalMax);
}

}  // namespace cf
