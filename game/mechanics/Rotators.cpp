#include "game/mechanics/Rotators.h"

#include <algorithm>

#include "engine/physics/Body2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"

namespace cf {

void Rotator::Describe(Fields<Rotator>& f) {
  f.Field("rotorBody", &Rotator::rotorBody)
      .Field("rotateSpeedLimit", &Rotator::rotateSpeedLimit)
      .Field("speedStep", &Rotator::speedStep);
}

void Rotator::Awake() {
  if (!rotorBody) rotorBody = GetComponent<Body2D>();
}

void Rotator::FixedUpdate() {
  Body2D* body = rotorBody.Get();
  if (!body) return;
  const float w = body->AngularVelocity();
  // Up to the limit and no further: the speed goes through degrees and radians each step, and a
  // rounding below the limit must not give it one more step past it.
  if (w < rotateSpeedLimit - 1e-3f) body->SetAngularVelocity(std::min(w + speedStep, rotateSpeedLimit));
}

void Rotator3D::Describe(Fields<Rotator3D>& f) {
  f.Field("Speed", &Rotator3D::Speed);
}

void Rotator3D::FixedUpdate() {
  Transform& t = GetTransform();
  t.SetLocalRotation(t.LocalRotation() * math::Euler(Speed * Time::FixedDeltaTime()));
}

void RotatorBalk::Describe(Fields<RotatorBalk>& f) {
  f.Field("longHolder", &RotatorBalk::longHolder)
      .Field("buttonRotator", &RotatorBalk::buttonRotator)
      .Field("anchorPosition", &RotatorBalk::anchorPosition);
}

void RotatorBalk::Awake() {
  SceneObject* holder = longHolder.Get();
  SceneObject* button = buttonRotator.Get();
  if (!holder || !button) return;
  holder->GetTransform().SetParent(button->GetTransform().Parent(), true);
}

}  // namespace cf
