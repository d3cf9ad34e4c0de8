#pragma once
// A pin in a level that the ends of drawn lines snap to. A line finished between two anchors is a
// fixed wall; a line with one anchored end hangs from it on the anchor's hinge.
//
// The anchor's collider sits on the "Anchor" layer, which drawn borders do not collide with; it is
// large while the anchor is free (easy to reach) and shrinks once a line is attached to it.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Body2D;
class HingeJoint2D;
class CircleCollider2D;
class MeshRenderer;

class Anchor : public Component {
 public:
  enum class State {
    Free = 0,        // nothing attached
    UsedInDraw = 1,  // the line being drawn ends on it
    Used = 2,        // a finished border is attached
  };

  static constexpr float kFreeColliderRadius = 0.5f;
  static constexpr float kUsedColliderRadius = 0.2f;
  // Behind the drawn lines (their tubes stand around z 0.95).
  static constexpr float kLocalZ = 1.8f;

  static void Describe(Fields<Anchor>& f);

  // Designer fields; each defaults to the component of that type on the same object.
  Ref<Body2D> rb;
  Ref<HingeJoint2D> joint;  // disabled until a border hangs on it
  Ref<CircleCollider2D> circleCollider;
  Ref<MeshRenderer> meshRenderer;  // two material slots: ring and centre
  MaterialPtr freeMaterial;
  MaterialPtr usedMaterial;

  void Awake() override;

  State GetState() const { return _state; }
  State CurrentState() const { return _state; }

  void SetUsedInDraw();
  void SetFree();
  // A fixed wall rests on it: no joint.
  void SetUsedWithoutJoint();
  // A border hangs from it: the hinge joins `body` and is switched on.
  void SetupJoint(Body2D* body);
  void ReduceCollider();
  void ChangeMaterials(const MaterialPtr& first, const MaterialPtr& second);

  Vec2 Position2D() const;

 private:
  void ResolveComponents();
  void SetColliderRadius(float r);

  State _state = State::Free;
};

}  // namespace cf
