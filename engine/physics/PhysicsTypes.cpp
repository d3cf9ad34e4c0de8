/*
 * Registers the 2D body, the four collider shapes and the three joints as components, each under a
 * string that matches its class name. Nothing is registered until RegisterPhysicsTypes is called.
 */
#include "engine/EngineTypes.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterPhysicsTypes() {
  RegisterComponent<Body2D>("Body2D");
  RegisterComponent<CircleCollider2D>("CircleCollider2D");
  RegisterComponent<BoxCollider2D>("BoxCollider2D");
  RegisterComponent<PolygonCollider2D>("PolygonCollider2D");
  RegisterComponent<EdgeCollider2D>("EdgeCollider2D");
  RegisterComponent<HingeJoint2D>("HingeJoint2D");
  RegisterComponent<DistanceJoint2D>("DistanceJoint2D");
  RegisterComponent<FixedJoint2D>("FixedJoint2D");
}
}  // namespace cf
