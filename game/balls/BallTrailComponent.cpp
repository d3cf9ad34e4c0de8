#include "game/balls/BallTrailComponent.h"

#include <algorithm>

#include "engine/physics/Body2D.h"
#include "engine/render/Lines.h"

namespace cf {

void BallTrailComponent::Describe(Fields<BallTrailComponent>& f) {
  f.Field("trail", &BallTrailComponent::trail).Field("ballBody", &BallTrailComponent::ballBody);
}

void BallTrailComponent::Awake() {
  if (!trail) trail = GetComponentInChildren<TrailRenderer>(true);
  if (!ballBody) ballBody = GetComponentInParent<Body2D>();
  if (TrailRenderer* t = trail.Get()) {
    _defaultTime = t->time;
    _defaultTimeTaken = true;
    // A resting ball leaves no trail until it is fast enough.
    t->emitting = false;
  }
}

void BallTrailComponent::FixedUpdate() {
  if (_forcePaused) return;
  TrailRenderer* t = trail.Get();
  Body2D* body = ballBody.Get();
  if (!t || !body) return;
  const Vec2 v = body->Velocity();
  const float s2 = v.x * v.x + v.y * v.y;
  const bool emit = s2 >= MinVelocitySquared;
  t->emitting = emit;
  if (emit) t->time = (std::min(s2 / (2.0f * MinVelocitySquared), 1.0f) * 0.5f + 1.0f) * _defaultTime;
}

void BallTrailComponent::SetColor(const Color& c) {
  TrailRenderer* t = trail.Get();
  if (!t) return;
  t->startColor = c.WithAlpha(t->startColor.a);
  t->endColor = c.WithAlpha(0.0f);
  // The default length is the trail's own, taken once: a ball restyled while its trail is
  // stretched by speed must not make the stretched length its new default.
  if (!_defaultTimeTaken) {
    _defaultTime = t->time;
    _defaultTimeTaken = true;
  }
}

void BallTrailComponent::SetWidth(float w) {
  if (TrailRenderer* t = trail.Get()) t->widthMultiplier = 0.7f * w;
}

void BallTrailComponent::ForcePause() {
  if (TrailRenderer* t = trail.Get()) t->emitting = false;
  _forcePaused = true;
}

void BallTrailComponent::ResetForcePause() {
  _forcePaused = false;
}

}  // namespace cf
