#pragma once
// The lasso game controller as the level flow sees it; built by the lasso feature.
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class ILassoGameController {
 public:
  virtual ~ILassoGameController() = default;
  virtual void CreateLasso(const std::vector<Vec2>& path) = 0;
  virtual void OnLassoReachedMinSegments() = 0;
  virtual void BreakLasso(Vec2 criticalPoint) = 0;
  virtual void FailLassoWithoutBreak() = 0;
  virtual void BreakLasso(bool success) = 0;
  virtual void StopSqueezeLasso(bool didLassoFail) = 0;
};

}  // namespace cf
