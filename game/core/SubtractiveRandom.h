#pragma once
// Knuth's subtractive generator in one exact seeded form, so that the choices that must repeat
// for a level (which configured level a looped index plays, where a chest key sits) are the same
// on every device and in every build. Seed it with the level index times 5.
#include <cstdint>

namespace cf {

class SubtractiveRandom {
 public:
  explicit SubtractiveRandom(std::int32_t seed);

  // Next raw value in [0, 2147483647).
  std::int32_t NextRaw();
  // Raw value scaled to [0, 1).
  double Sample();
  // An integer in [lo, hi): lo + truncate(Sample() * (hi - lo)).
  int Range(int lo, int hi);

 private:
  std::int32_t _table[56];
  int _inext = 0;
  int _inextp = 21;
};

}  // namespace cf
