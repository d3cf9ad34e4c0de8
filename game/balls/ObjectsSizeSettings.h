#pragma once
// The sizes of small balls shared by every release: the scale at which a ball bursts out of a big
// ball, and the range of its resting scale.

namespace cf {

struct ObjectsSizeSettings {
  float SmallBallSpawnScale = 0.4f;  // uniform scale right after a big ball bursts
  float SmallBallMinScale = 0.78f;   // resting scale, lower bound
  float SmallBallMaxScale = 1.3f;    // resting scale, upper bound

  // The built-in values, and the set every reader uses (refers to Default).
  static const ObjectsSizeSettings Default;
  static const ObjectsSizeSettings* Current;

  // A resting scale drawn uniformly in [SmallBallMinScale, SmallBallMaxScale] of Current.
  static float RandomRestingScale();
};

}  // namespace cf
