/*
 * Exposes the group's ball list as a template field and fills it from the group's children when
 * loading leaves it empty.
 */
#include "game/balls/BallsGroup.h"

#include "game/balls/SmallBall.h"

namespace cf {

void BallsGroup::Describe(Fields<BallsGroup>& f) {
  f.Field("balls", &BallsGroup::balls);
}

void BallsGroup::OnLoaded() {
  if (!balls.empty()) return;
  std::vector<SmallBall*> found;
  GetObject()->GetComponentsInChildren<SmallBall>(found, true);
  balls.reserve(found.size());
  for (SmallBall* b : found) balls.emplace_back(b);
}

}  // namespace cf
