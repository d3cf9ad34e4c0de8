#pragma once
// One link of the lasso chain: a dynamic body with a collider on the layer "LassoElement", hung on
// the previous link (or the anchor pin) by its hinge. Its local scale x is its length.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Body2D;
class HingeJoint2D;

class LassoElement : public Component {
 public:
  static void Describe(Fields<LassoElement>& f);

  Ref<HingeJoint2D> joint;  // to the previous link; defaults to the first hinge on this object
  Ref<Body2D> body;         // defaults to the body on this object

  void Awake() override;

  HingeJoint2D* GetJoint() const { return joint.Get(); }
  Body2D* GetBody() const { return body.Get(); }
};

}  // namespace cf
