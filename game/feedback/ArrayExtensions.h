#pragma once
// Small generic operations on arrays (any std::vector or std::array).
#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/math/Random.h"

namespace cf {

class ArrayExtensions {
 public:
  // A uniformly drawn element (the game's random source), or the default value for an empty array.
  template <class A>
  static auto Random(const A& array) -> std::remove_cvref_t<decltype(array[0])> {
    if (array.size() == 0) return {};
    return array[static_cast<std::size_t>(cf::Random::Range(0, static_cast<int>(array.size())))];
  }

  // Fisher-Yates, from the last position down to the second. The draws come from a generator of
  // its own, seeded from the game's random source, so a seeded run shuffles the same way again.
  template <class A>
  static void Shuffle(A& array) {
    const std::size_t n = array.size();
    if (n < 2) return;
    Rng rng(cf::Random::Global().NextU32());
    for (std::size_t i = n - 1; i >= 1; --i) {
      const std::size_t j = static_cast<std::size_t>(rng.Range(0, static_cast<int>(i + 1)));
      using std::swap;
      swap(array[i], array[j]);
    }
  }

  // Calls `action(element)` or `action(element, index)` on every element in order; a missing
  // action (an empty std::function, a null function pointer) does nothing.
  template <class A, class F>
  static void For(A& array, const F& action) {
    if constexpr (std::is_constructible_v<bool, const F&>)
      if (!static_cast<bool>(action)) return;
    int i = 0;
    for (auto& e : array) {
      if constexpr (std::is_invocable_v<const F&, decltype(e), int>)
        action(e, i);
      else
        action(e);
      ++i;
    }
  }
};

}  // namespace cf
