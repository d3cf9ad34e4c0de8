/*
 * Moves a marker along its own up axis at a speed scaled by frame time, and destroys its object on
 * a solid hit or when the subscribed hide event is raised.
 */
#include "game/drawing/TrajectoryObject.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"

namespace cf {

void TrajectoryObject::Describe(Fields<TrajectoryObject>& f) {
  f.Field("speed", &TrajectoryObject::speed);
}

void TrajectoryObject::SetHideListener(Component* rocketGun, Event<>& onHideTrajectory) {
  _rocketGun = rocketGun;
  _hide = onHideTrajectory.Subscribe([this] { DestroyObject(); });
}

void TrajectoryObject::DestroyObject() {
  Destroy(GetObject());
}

void TrajectoryObject::Update() {
  Transform& t = GetTransform();
  t.SetPosition(t.Position() + t.Up() * (speed * Time::DeltaTime()));
}

// Ends the link to the hide event; enabling the object again does not restore it without another
// SetHideListener call.
void TrajectoryObject::OnDisable() {
  _hide.Reset();
}

void TrajectoryObject::OnTriggerEnter2D(Collider2D* other) {
  if (other && !other->IsTrigger()) DestroyObject();
}

void TrajectoryObject::OnCollisionEnter2D(const Collision2D&) {
  DestroyObject();
}

}  // namespace cf
