#pragma once
// The cameras' answer to screens of other shapes than the design's: the orthographic and the
// perspective camera keep the designed width of the view on narrower screens.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Camera;

// Keeps the designed width of an orthographic camera's view on screens narrower than the design
// (the size grows); wider screens keep the designed height. Follows size changes every frame.
class OrthoCamExtendWidth : public Component {
 public:
  static void Describe(Fields<OrthoCamExtendWidth>& f);
  void Awake() override;
  void Update() override;
  // The size for a screen of `aspect` (width / height).
  float SizeFor(float aspect) const;

  Vec2 defaultResolution{1080.0f, 1920.0f};
  Ref<Camera> componentCamera;  // this object's camera when not set
  float initialSize = 0.0f;     // the camera's size at creation
  float targetAspect = 0.5625f;
};

// Keeps a perspective camera's horizontal field of view at `targetFov` on screens narrower than
// the design; wider screens keep the designed vertical field of view. Follows size changes every
// frame.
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
