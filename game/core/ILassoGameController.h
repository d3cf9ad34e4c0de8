#pragma once
// The lasso game controller as the level flow and the obstacles see it. Requests that arrive
// once the lasso phase has left Squeeze are ignored, so only the first outcome of a lasso reaches
// the level flow.
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class LassoLogic;

class ILassoGameController {
 public:
  virtual ~ILassoGameController() = default;
  // Builds the chain along a closed, evenly spaced path and starts the squeeze.
  virtual void CreateLasso(const std::vector<Vec2>& path) = 0;
  // The chain is down to its shortest length.
  virtual void OnLassoReachedMinSegments() = 0;
  // A critical spike cuts the chain at the link nearest to `criticalPoint` (world): a failure.
  virtual void BreakLasso(Vec2 criticalPoint) = 0;
  // A critical obstacle stops the lasso without cutting it: a failure.
  virtual void FailLassoWithoutBreak() = 0;
  // The burst is over: the chain is cut at its middle and the level flow hears the outcome.
  virtual void BreakLasso(bool success) = 0;
  virtual LassoLogic* GetLassoLogic() = 0;
  // Stops the squeeze for good; with `didLassoFail` the chain flashes and the face turns sad.
  virtual void StopSqueezeLasso(bool didLassoFail) = 0;
};

}  // namespace cf
