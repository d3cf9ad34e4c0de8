/*
 * Builds a 55-entry table from a seed and draws numbers by subtracting one entry from another.
 * NextRaw writes each result back into the table, so Sample and Range advance the same sequence,
 * and the order of calls decides what each one gets.
 */
#include "game/core/SubtractiveRandom.h"

namespace cf {
namespace {

constexpr std::int32_t kModulus = 2147483647;
constexpr std::int32_t kSeed = 161803398;

// 32-bit two's-complement arithmetic that wraps instead of overflowing, as the generator's
// published form assumes (its first table entry can be negative).
std::int32_t Sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

SubtractiveRandom::SubtractiveRandom(std::int32_t seed) {
  // INT32_MIN has no positive counterpart in 32 bits, so it takes the modulus instead. Seeds n and
  // -n give the same sequence.
  const std::int32_t sub = seed == INT32_MIN ? kModulus : (seed < 0 ? -seed : seed);
  std::int32_t mj = Sub(kSeed, sub);
  _table[0] = 0;
  _table[55] = mj;
  std::int32_t mk = 1;
  for (int k = 1; k < 55; ++k) {
    // 21 and 55 share no factor, so k from 1 to 54 fills each of the slots 1 to 54 once; slot 55
    // already holds the seed value.
    const int ii = (21 * k) % 55;
    _table[ii] = mk;
    mk = Sub(mj, mk);
    if (mk < 0) mk = Add(mk, kModulus);
    mj = _table[ii];
  }
  for (int pass = 0; pass < 4; ++pass)
    for (int k = 1; k < 56; ++k) {
      _table[k] = Sub(_table[k], _table[1 + (k + 30) % 55]);
      if (_table[k] < 0) _table[k] = Add(_table[k], kModulus);
    }
  _inext = 0;
  _inextp = 21;
}

std::int32_t SubtractiveRandom::NextRaw() {
  if (++_inext >= 56) _inext = 1;
  if (++_inextp >= 56) _inextp = 1;
  std::int32_t r = Sub(_table[_inext], _table[_inextp]);
  if (r == kModulus) --r;
  if (r < 0) r = Add(r, kModulus);
  _table[_inext] = r;
  return r;
}

double SubtractiveRandom::Sample() {
  return NextRaw() * (1.0 / kModulus);
}

int SubtractiveRandom::Range(int lo, int hi) {
  // Taken in 64 bits because hi - lo can exceed an int. Range(3, 8) with a sample of 0.5 gives 3 +
  // 2 = 5.
  const long long span = static_cast<long long>(hi) - lo;
  return static_cast<int>(lo + static_cast<long long>(Sample() * static_cast<double>(span)));
}

}  // namespace cf
