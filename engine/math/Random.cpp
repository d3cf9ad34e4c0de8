/*
 * Produces repeatable random numbers from two 64-bit words of state that Seed fills. After
 * seeding, the state advances only in NextU32, which the number draws and the circle and sphere
 * points all go through. The same seed and the same calls therefore give the same sequence.
 */
#include "engine/math/Random.h"

namespace cf {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

void Rng::Seed(std::uint64_t seed) {
  _s[0] = SplitMix(seed);
  _s[1] = SplitMix(seed);
  // From an all-zero state the generator would return 0 forever.
  if (_s[0] == 0 && _s[1] == 0) _s[1] = 1;
}

// xoroshiro128+ (upper bits are the strong ones).
std::uint32_t Rng::NextU32() {
  const std::uint64_t s0 = _s[0];
  std::uint64_t s1 = _s[1];
  const std::uint64_t result = s0 + s1;
  s1 ^= s0;
  _s[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
  _s[1] = Rotl(s1, 37);
  return static_cast<std::uint32_t>(result >> 32);
}

int Rng::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // hi is excluded: lo 0, hi 10 and a draw of 0x80000000 give 5. 64 bits hold even the full int
  // span.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  // Multiply-shift maps 32 random bits onto the span without a modulo bias worth speaking of.
  const std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(r));
}

float Rng::Value() {
  // 24 bits, divided by 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Rng::Range(float lo, float hi) {
  return lo + (hi - lo) * Value();
}

Vec2 Rng::InsideUnitCircle() {
  // Redrawing points that fall in the square's corners keeps the density even, so the number of
  // draws varies.
  for (;;) {
    Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Rng::OnUnitCircle() {
  float a = Range(0.0f, 2.0f * kPi);
  return {std::cos(a), std::sin(a)};
}

Vec3 Rng::OnUnitSphere() {
  for (;;) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    float l2 = glm::dot(p, p);
    // The lower bound avoids dividing by a length near zero.
    if (l2 > 1e-6f && l2 <= 1.0f) return p / std::sqrt(l2);
  }
}

Vec3 Rng::InsideUnitSphere() {
  for (;;) {
    Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

// Created on the first call, with the same fixed seed in every run.
Rng& Random::Global() {
  static Rng rng(12345);
  return rng;
}

}  // namespace cf
