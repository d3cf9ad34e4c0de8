#pragma once
// The cat cup: a cup whose eyes narrow to a content squint once it is more than half happy, so
// they follow the balls only a little while it smiles.
#include "game/core/FinishCup.h"

namespace cf {

class FinishCupCat : public FinishCup {
 public:
  static constexpr float HappySquintThreshold = 50.0f;
  static constexpr float SquintSideMax = 20.0f;
  static constexpr float SquintVerticalMax = 50.0f;

  static void Describe(Fields<FinishCupCat>& f);
  void LookOnBalls(Vec2 direction) override;
};

}  // namespace cf
