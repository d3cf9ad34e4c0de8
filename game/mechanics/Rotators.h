#pragma once
// Free-running turning pieces.
//
// Rotator: a rotor body (a paddle wheel on a hinge) that speeds itself up by `speedStep` degrees
// per second every physics step until it turns at `rotateSpeedLimit` (never past it); balls hitting it slow
// it down and it picks up again. Fans push it. Rotator3D: an object that turns steadily about its own axes (a
// decoration, a spinning prop). RotatorBalk: a balk turned by a rotator's button; its long holder stays where
// it is (it is moved out from under the turned piece when the balk is created).
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

class Body2D;
class Transform;
template <class T>
class Fields;

class Rotator : public Component, public FanTrigger {
 public:
  static void Describe(Fields<Rotator>& f);

  Ref<Body2D> rotorBody;           // defaults to the body on this object
  float rotateSpeedLimit = 30.0f;  // degrees per second
  float speedStep = 5.0f;          // degrees per second, added each physics step

  void Awake() override;
  void FixedUpdate() override;
};

class Rotator3D : public Component {
 public:
  static void Describe(Fields<Rotator3D>& f);

  Vec3 Speed{0.0f};  // degrees per second about the object's own x, y and z

  void FixedUpdate() override;
};

class RotatorBalk : public Component {
 public:
  static void Describe(Fields<RotatorBalk>& f);

  Ref<SceneObject> longHolder;
  Ref<SceneObject> buttonRotator;
  float anchorPosition = 1.0f;  // layout aid of the template

  void Awake() override;
  // Kept for level data that calls it; a balk has no joint to let go of.
  void DisableJoint() {}
};

}  // namespace cf
