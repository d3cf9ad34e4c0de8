#pragma once
// How the lasso tells the level flow what happened to it.
namespace cf {

class LassoPhaseListener {
 public:
  virtual ~LassoPhaseListener() = default;
  virtual void OnLassoSqueeze() = 0;
  virtual void OnLassoFail() = 0;
  virtual void OnLassoSuccess() = 0;
};

}  // namespace cf
