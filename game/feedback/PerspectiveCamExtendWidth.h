#pragma once
// Keeps a perspective camera's horizontal field of view at `targetFov` on screens narrower than
// the design; wider screens keep the designed vertical field of view. Follows size changes every
// frame.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Camera;

class PerspectiveCamExtendWidth : public Component {
 public:
  static void Describe(Fields<PerspectiveCamExtendWidth>& f);
  // The vertical field of view (degrees) that shows `hFovInDeg` across a screen of `aspectRatio`.
  static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

  void Awake() override;
  void Update() override;

  Vec2 defaultResolution{1080.0f, 1920.0f};
  Ref<Camera> componentCamera;  // this object's camera when not set
  float targetAspect = 0.5625f;
  float targetFov = 33.0f;  // horizontal, degrees
};

}  // namespace cf
