/*
 * Rescales an orthographic camera every frame from the size captured in Awake, not from its
 * current size, so the widening never compounds.
 */
#include "game/feedback/OrthoCamExtendWidth.h"

#include <algorithm>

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
  if (Camera* c = componentCamera.Get()) initialSize = c->orthographicSize;
  if (defaultResolution.x > 0.0f && defaultResolution.y > 0.0f) targetAspect = defaultResolution.x / defaultResolution.y;
}

float OrthoCamExtendWidth::SizeFor(float aspect) const {
  if (!(aspect > 0.0f)) return initialSize;
  // With the default 0.5625 target, an aspect of 0.45 gives a factor of 1.25, so size 5 becomes
  // 6.25. An aspect of 0.75 gives 0.75, which is raised to 1.
  return initialSize * std::max(1.0f, targetAspect / aspect);
}

void OrthoCamExtendWidth::Update() {
  if (Camera* c = componentCamera.Get()) c->orthographicSize = SizeFor(c->Aspect());
}

}  // namespace cf
