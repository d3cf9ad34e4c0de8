/*
 * Computes easing curves and translates between curve names and enum values. EaseValue clamps the
 * time fraction, then evaluates one closed formula per curve, with the bounce and elastic shapes
 * in helpers that the in, out and in-out variants share. Nothing is stored between calls, so a
 * result depends on the arguments alone. The name lookups both scan a single table.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace cf {
namespace {

constexpr float kPiF = 3.14159265358979323846f;

// Four parabolas with the same steepness n, each shifted to its own centre and raised so that
// neighbours meet at 1. The first ends at t = 1/d with n/d² = 1; the second is half a unit of 1/d
// wide on each side, so it starts at 0.25 + 0.75 = 1.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Elastic curves after the usual formulation: an exponentially decaying sine, amplitude a >= 1
// and period p as fractions of the whole duration.
float InElastic(float t, float a, float p) {
  // The ends are returned exactly because the decaying sine does not reach them: with a = 1 and p
  // = 0.3 the formula gives about -0.0005 at t = 0.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // s is the phase shift that makes the curve land on 1 at t = 1, since a * sin(asin(1/a)) = 1.
  // For a < 1 asin has no result, so a quarter period is used and a is then raised to 1; the test
  // must therefore come before a is changed.
  float s = a < 1.0f ? p / 4.0f : p / (2.0f * kPiF) * std::asin(1.0f / a);
  if (a < 1.0f) a = 1.0f;
  t -= 1.0f;
  return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPiF) / p));
}
float OutElastic(float t, float a, float p) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Same shift as in InElastic, but here it makes the sine term -1 at t = 0, so that the added 1
  // starts the curve at 0.
  float s = a < 1.0f ? p / 4.0f : p / (2.0f * kPiF) * std::asin(1.0f / a);
  if (a < 1.0f) a = 1.0f;
  return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPiF) / p) + 1.0f;
}

struct Named {
  const char* name;
  Ease ease;
};
// Serves both lookup directions. An Ease value without an entry could not be found by name, and
// EaseName would report it as "Linear".
constexpr Named kNames[] = {
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};

}  // namespace

float EaseValue(Ease ease, float t, float param, float period) {
  // Clamping also keeps the square roots of the circular curves from getting negative arguments.
  if (t <= 0.0f) t = 0.0f;
  if (t >= 1.0f) t = 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPiF * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPiF * 0.5f);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPiF * t) - 1.0f);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5: 2 * 0.25 on the left, -1 + 3 * 0.5 on the right.
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      // u runs from -1 to 0 over the second half, so the result goes from 0.5 to 1.
      float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      float u = t - 1.0f;
      // Here u runs from -0.5 to 0, and 8 * 0.5^4 = 0.5 joins the two halves.
      return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      float u = t - 1.0f;
      return 1.0f + u * u * u * u * u;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16.0f * t * t * t * t * t;
      float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u * u * u + 1.0f;
    }
    case Ease::InExpo:
      // Without the special case the curve would start at 2^-10, about 0.001, instead of 0.
      return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
      return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      if (t == 0.0f || t == 1.0f) return t;
      if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
      return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: {
      float u = t - 1.0f;
      return std::sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc:
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
      return 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
    case Ease::InBack: {
      // Only a negative param picks the default. Zero is a real setting: it removes the overshoot
      // and leaves t cubed.
      float s = param < 0.0f ? kDefaultBackOvershoot : param;
      return t * t * ((s + 1.0f) * t - s);
    }
    case Ease::OutBack: {
      float s = param < 0.0f ? kDefaultBackOvershoot : param;
      float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      // The factor applies to a caller's overshoot as well as the default, which becomes about
      // 2.595.
      float s = (param < 0.0f ? kDefaultBackOvershoot : param) * 1.525f;
      float u = 2.0f * t;
      if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
      u -= 2.0f;
      return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::InElastic:
      return InElastic(t, param < 0.0f ? kDefaultElasticAmplitude : param, period > 0.0f ? period : 0.3f);
    case Ease::OutElastic:
      return OutElastic(t, param < 0.0f ? kDefaultElasticAmplitude : param, period > 0.0f ? period : 0.3f);
    case Ease::InOutElastic: {
      float a = param < 0.0f ? kDefaultElasticAmplitude : param;
      float p = period > 0.0f ? period : 0.45f;
      // Each half plays a whole elastic curve in half the time and at half the height, meeting at
      // 0.5.
      if (t < 0.5f) return 0.5f * InElastic(2.0f * t, a, p);
      return 0.5f * OutElastic(2.0f * t - 1.0f, a, p) + 0.5f;
    }
    case Ease::InBounce:
      // The in variant is the out curve reversed in both time and value.
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
      return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
  }
  // Reached only by a value outside the enumerators, which then acts as linear.
  return t;
}

// The match is exact and case-sensitive; `out` is left untouched on failure.
bool EaseFromName(const std::string& name, Ease& out) {
  for (const Named& n : kNames)
    if (name == n.name) {
      out = n.ease;
      return true;
    }
  return false;
}

const char* EaseName(Ease ease) {
  for (const Named& n : kNames)
    if (n.ease == ease) return n.name;
  return "Linear";
}

}  // namespace cf
