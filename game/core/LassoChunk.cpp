/*
 * Exposes the chunk's height to templates and keeps the big balls that register, ignoring null
 * references.
 */
#include "game/core/LassoChunk.h"

#include <utility>

#include "engine/templates/Fields.h"

namespace cf {

void LassoChunk::Describe(Fields<LassoChunk>& f) {
  f.Field("height", &LassoChunk::height);
}

void LassoChunk::RegisterBigBall(Ref<BigBall> ball) {
  if (ball) _bigBalls.push_back(std::move(ball));
}

}  // namespace cf
