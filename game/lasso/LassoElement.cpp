/*
 * Fills in a chain link's hinge and body from its own object on waking, leaving alone those that
 * are already set.
 */
#include "game/lasso/LassoElement.h"

#include "engine/physics/Body2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"

namespace cf {

void LassoElement::Describe(Fields<LassoElement>& f) {
  f.Field("joint", &LassoElement::joint).Field("body", &LassoElement::body);
}

void LassoElement::Awake() {
  if (!joint) joint = GetComponent<HingeJoint2D>();
  if (!body) body = GetComponent<Body2D>();
}

}  // namespace cf
