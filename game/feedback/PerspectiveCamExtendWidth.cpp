/*
 * Derives the vertical field of view each frame from targetFov and the screen's aspect, capped at
 * the design aspect that Awake computes.
 */
#include "game/feedback/PerspectiveCamExtendWidth.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"

namespace cf {

void PerspectiveCamExtendWidth::Describe(Fields<PerspectiveCamExtendWidth>& f) {
  f.Field("defaultResolution", &PerspectiveCamExtendWidth::defaultResolution)
      .Field("componentCamera", &PerspectiveCamExtendWidth::componentCamera)
      .Field("targetFov", &PerspectiveCamExtendWidth::targetFov);
}

float PerspectiveCamExtendWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
  // Half extents are proportional to the tangents of the half angles, so the division happens on
  // the tangent, not on the angle. 33 degrees at 0.5625 gives about 55.5 degrees vertically.
  return 2.0f * std::atan(std::tan(hFovInDeg * 0.5f * kDeg2Rad) / aspectRatio) * kRad2Deg;
}

void PerspectiveCamExtendWidth::Awake() {
  if (!componentCamera) componentCamera = GetComponent<Camera>();
  if (defaultResolution.x > 0.0f && defaultResolution.y > 0.0f) targetAspect = defaultResolution.x / defaultResolution.y;
}

void PerspectiveCamExtendWidth::Update() {
  Camera* c = componentCamera.Get();
  if (!c) return;
  const float aspect = c->Aspect();
  if (!(aspect > 0.0f)) return;
  // At the default settings, an aspect of 0.45 widens the vertical angle to about 66.7 degrees.
  c->fieldOfView = CalcVerticalFov(targetFov, std::min(targetAspect, aspect));
}

}  // namespace cf
