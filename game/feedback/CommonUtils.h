#pragma once
// Random picks from collections that must not be empty.
#include <cstddef>
#include <stdexcept>

#include "engine/math/Random.h"

namespace cf {

class CommonUtils {
 public:
  // A uniform index (the game's random source). An empty or missing collection is a caller's
  // mistake: it throws std::logic_error("Data is empty").
  template <class C>
  static int GetRandomIndex(const C& data) {
    if (data.size() == 0) throw std::logic_error("Data is empty");
    return Random::Range(0, static_cast<int>(data.size()));
  }
  template <class C>
  static int GetRandomIndex(const C* data) {
    if (!data) throw std::logic_error("Data is empty");
    return GetRandomIndex(*data);
  }

  template <class C>
  static const auto& GetRandom(const C& data) {
    return data[static_cast<std::size_t>(GetRandomIndex(data))];
  }
  template <class C>
  static const auto& GetRandom(const C* data) {
    if (!data) throw std::logic_error("Data is empty");
    return GetRandom(*data);
  }
};

}  // namespace cf
