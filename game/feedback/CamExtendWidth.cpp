/*
 * Sets the camera's orthographic size or vertical field of view from the current screen aspect on
 * each update. Awake has to run first: it finds the camera and derives targetAspect from
 * defaultResolution, and the orthographic class also records the size that later updates scale
 * from.
 */
#include "game/feedback/CamExtendWidth.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"

namespace cf {

void OrthoCamExtendWidth::Describe(Fields<OrthoCamExtendWidth>& f) {
  f.Field("defaultResolution", &OrthoCamExtendWidth::defaultResolution)
      .Field("componentCamera", &OrthoCamExtendWidth::componentCamera);
}

void OrthoCamExtendWidth::Awake() {
  if (!componentCamera) componentCamera = GetComponent<Camera>();
  // Update overwrites orthographicSize, so it scales from this saved value; scaling the current
  // size would compound on each frame.
  if (Camera* c = componentCamera.Get()) initialSize = c->orthographicSize;
  if (defaultResolution.x > 0.0f && defaultResolution.y > 0.0f)
    targetAspect = defaultResolution.x / defaultResolution.y;
}

float OrthoCamExtendWidth::SizeFor(float aspect) const {
  if (!(aspect > 0.0f)) return initialSize;
  // With a target of 0.5625, an aspect of 0.45 gives a factor of 1.25, so size 10 becomes 12.5; at
  // 0.75 the factor stays 1.
  return initialSize * std::max(1.0f, targetAspect / aspect);
}

void OrthoCamExtendWidth::Update() {
  if (Camera* c = componentCamera.Get()) c->orthographicSize = SizeFor(c->Aspect());
}

void PerspectiveCamExtendWidth::Describe(Fields<PerspectiveCamExtendWidth>& f) {
  f.Field("defaultResolution", &PerspectiveCamExtendWidth::defaultResolution)
      .Field("componentCamera", &PerspectiveCamExtendWidth::componentCamera)
      .Field("targetFov", &PerspectiveCamExtendWidth::targetFov);
}

float PerspectiveCamExtendWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
  return 2.0f * std::atan(std::tan(hFovInDeg * 0.5f * kDeg2Rad) / aspectRatio) * kRad2Deg;
}

void PerspectiveCamExtendWidth::Awake() {
  if (!componentCamera) componentCamera = GetComponent<Camera>();
  if (defaultResolution.x > 0.0f && defaultResolution.y > 0.0f)
    targetAspect = defaultResolution.x / defaultResolution.y;
}

void PerspectiveCamExtendWidth::Update() {
  Camera* c = componentCamera.Get();
  if (!c) return;
  const float aspect = c->Aspect();
  if (!(aspect > 0.0f)) return;
  // The min stops the angle from shrinking on wider screens: 33 degrees at 0.5625 gives about 55.5
  // vertically, and so does any wider aspect.
  c->fieldOfView = CalcVerticalFov(targetFov, std::min(targetAspect, aspect));
}

}  // namespace cf
