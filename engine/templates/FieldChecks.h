#pragma once
// Checks for Fields::Check beyond Range and AtLeast, in the same words:
//   f.Field("radius", &CircleCollider2D::radius).Check<float>(AboveUpTo(0.0f, 1e4f), AboveUpToText(0, 1e4));
//   f.Field("velocity", &Body2D::velocity).Check<Vec2>(EachWithin(1e4f), EachWithinText(1e4));
#include <functional>
#include <string>

#include "engine/math/Math.h"
#include "engine/templates/Fields.h"

namespace cf {

// Numbers above `lo` (not `lo` itself) up to `hi`.
inline std::string AboveUpToText(double lo, double hi) {
  return "above " + codec::Shortest(lo) + ", at most " + codec::Shortest(hi);
}
inline std::function<std::string(const float&)> AboveUpTo(float lo, float hi) {
  return [lo, hi](const float& v) {
    return v > lo && v <= hi ? std::string()
                             : "expected a value " + AboveUpToText(lo, hi) + ", got " + codec::Shortest(v);
  };
}

// Vectors whose every component lies from -limit to limit (above 0 as well, with `positive`).
inline std::string EachWithinText(double limit, bool positive = false) {
  return positive ? "each above 0, at most " + codec::Shortest(limit)
                  : "each from " + codec::Shortest(-limit) + " to " + codec::Shortest(limit);
}
template <class V>
std::function<std::string(const V&)> EachWithin(float limit, bool positive = false) {
  return [limit, positive](const V& v) {
    for (int i = 0; i < V::length(); ++i) {
      const float c = v[i];
      if (!(positive ? c > 0.0f : c >= -limit) || !(c <= limit))
        return "expected " + EachWithinText(limit, positive) + ", got " + codec::Shortest(c);
    }
    return std::string();
  };
}

}  // namespace cf
