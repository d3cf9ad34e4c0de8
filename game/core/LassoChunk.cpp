#include "game/core/LassoChunk.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BigBall.h"
#include "game/lasso/LassoStartPoint.h"

namespace cf {

void LassoChunk::Describe(Fields<LassoChunk>& f) {
  f.Field("height", &LassoChunk::height);
}

void LassoChunk::Awake() {
  _startPoint = GetObject()->GetComponentInChildren<LassoStartPoint>(true);
}

void LassoChunk::RegisterBigBall(BigBall* ball) {
  if (ball) _bigBalls.emplace_back(ball);
}

}  // namespace cf
