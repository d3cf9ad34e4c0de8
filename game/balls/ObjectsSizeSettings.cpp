/*
 * Holds the built-in sizes and draws resting scales from the set Current points to, initially 0.78
 * to 1.3.
 */
#include "game/balls/ObjectsSizeSettings.h"

#include "engine/math/Random.h"

namespace cf {

const ObjectsSizeSettings ObjectsSizeSettings::Default{};
const ObjectsSizeSettings* ObjectsSizeSettings::Current = &ObjectsSizeSettings::Default;

float ObjectsSizeSettings::RandomRestingScale() {
  return Random::Range(Current->SmallBallMinScale, Current->SmallBallMaxScale);
}

}  // namespace cf
