#pragma once
// Keeps the designed width of an orthographic camera's view on screens narrower than the design
// (the size grows); wider screens keep the designed height. Follows size changes every frame.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Camera;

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

}  // namespace cf
