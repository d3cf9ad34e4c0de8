#pragma once
// Places or removes the chest key of a level; comes with the chest room feature.
namespace cf {

class ChunkedLevel;

class ChestKeyLevelPostProcessor {
 public:
  static void Process(ChunkedLevel*, int /*levelIndex*/) {}
};

}  // namespace cf
