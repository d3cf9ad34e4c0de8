/*
 * Samples keyframed float curves: the constructor sorts the keys by time, which the binary search
 * in Evaluate depends on, and Slope supplies the tangents for the smooth mode.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

namespace cf {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Interpolation interpolation)
    : _keys(std::move(keys)), _interpolation(interpolation) {
  // Stable, so keys sharing a time keep their given order and form a step.
  std::stable_sort(_keys.begin(), _keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Slope(std::size_t i) const {
  if (i == 0 || i + 1 >= _keys.size()) return 0.0f;
  const float dt = _keys[i + 1].time - _keys[i - 1].time;
  return dt > 0.0f ? (_keys[i + 1].value - _keys[i - 1].value) / dt : 0.0f;
}

float AnimationCurve::Evaluate(float time) const {
  if (_keys.empty()) return 0.0f;
  if (time <= _keys.front().time) return _keys.front().value;
  if (time >= _keys.back().time) return _keys.back().value;
  auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  // The last key at or before time; the checks above leave a later key, so i + 1 is valid. With
  // keys at 0, 1, 2 and time 1.5, i is 1.
  const std::size_t i = static_cast<std::size_t>(it - _keys.begin()) - 1;
  const Keyframe& a = _keys[i];
  const Keyframe& b = _keys[i + 1];
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  const float u = (time - a.time) / span;
  switch (_interpolation) {
    case Interpolation::Constant:
      return a.value;
    case Interpolation::Linear:
      return a.value + (b.value - a.value) * u;
    case Interpolation::Smooth: {
      // Slopes are per second; times span they are per unit of u.
      const float m0 = Slope(i) * span, m1 = Slope(i + 1) * span;
      const float u2 = u * u, u3 = u2 * u;
      return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
             (u3 - u2) * m1;
    }
  }
  return a.value;
}

}  // namespace cf
