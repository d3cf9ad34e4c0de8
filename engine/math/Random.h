#pragma once
// Random numbers. Integer ranges include the lower and exclude the upper bound; float ranges
// include both bounds. `Random` is the one seedable source of the whole game, so that a headless
// run with the same seed repeats; `Rng` is an independent generator for code that needs its own.
// The mapping from bits to ranges is our own (not the standard library's distributions, whose
// results differ between library vendors), so a seed gives the same numbers on every platform.
#include <cstdint>

#include "engine/math/Math.h"

namespace cf {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
  void Seed(std::uint64_t seed);

  std::uint32_t NextU32();
  // [lo, hi) for lo < hi; lo when hi <= lo.
  int Range(int lo, int hi);
  // [lo, hi], both included.
  float Range(float lo, float hi);
  // [0, 1], both included.
  float Value();
  Vec2 InsideUnitCircle();
  Vec2 OnUnitCircle();
  Vec3 OnUnitSphere();
  Vec3 InsideUnitSphere();

 private:
  std::uint64_t _s[2];
};

class Random {
 public:
  static void InitState(std::uint64_t seed) { Global().Seed(seed); }
  static int Range(int lo, int hi) { return Global().Range(lo, hi); }
  static float Range(float lo, float hi) { return Global().Range(lo, hi); }
  static float Value() { return Global().Value(); }
  static Vec2 InsideUnitCircle() { return Global().InsideUnitCircle(); }
  static Vec2 OnUnitCircle() { return Global().OnUnitCircle(); }
  static Vec3 OnUnitSphere() { return Global().OnUnitSphere(); }
  static Vec3 InsideUnitSphere() { return Global().InsideUnitSphere(); }
  static Rng& Global();
};

}  // namespace cf
