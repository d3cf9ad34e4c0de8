#pragma once
// 2D joints between the Body2D on the joint's object and a connected body (or the world).
//
// Anchors are in the local space of their object, scaled by its transform's scale: a link scaled
// to length L with its anchor at x = -0.5 holds its end. The joint is built in the world before
// the next step once both bodies exist; it is rebuilt when an anchor, the connected body or the
// scale of either object changes, and removed while the component is disabled.
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"

class b2Joint;
class b2Body;

namespace cf {

class Body2D;

struct JointAngleLimits2D {
  float min = 0.0f;  // degrees, the body's angle relative to the connected body
  float max = 0.0f;
  static void Describe(Fields<JointAngleLimits2D>& f);
};

struct JointMotor2D {
  float motorSpeed = 0.0f;          // degrees per second
  float maxMotorTorque = 10000.0f;  // mass x units^2 per second^2
  static void Describe(Fields<JointMotor2D>& f);
};

class Joint2D : public Component {
 public:
  static void Describe(Fields<Joint2D>& f);
  ~Joint2D() override;

  // Null: the joint holds its body to the world.
  Body2D* ConnectedBody() const { return connectedBody.Get(); }
  void SetConnectedBody(Body2D* body);
  // Whether the two joined bodies still collide with each other.
  bool EnableCollision() const { return enableCollision; }
  void SetEnableCollision(bool on);
  // The Body2D on the joint's own object (a joint needs one).
  Body2D* AttachedBody() const;
  // True while the joint acts in the world.
  bool IsBuilt() const { return _joint != nullptr; }
  // Force and torque the joint applied over the last step of length dt.
  Vec2 ReactionForce(float dt) const;
  float ReactionTorque(float dt) const;

  Vec2 Anchor() const { return anchor; }
  void SetAnchor(Vec2 anchor);
  // With automatic configuration on, the connected anchor is computed whenever the joint is
  // built, so that it sits where the anchor is at that moment.
  Vec2 ConnectedAnchor() const { return connectedAnchor; }
  void SetConnectedAnchor(Vec2 anchor);
  bool AutoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // The anchor and the connected anchor in world space.
  Vec2 WorldAnchor() const;
  Vec2 WorldConnectedAnchor() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Builds the Box2D joint between a (the connected body or the ground) and b (its own body);
  // anchors in body space.
  virtual b2Joint* Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) = 0;
  // The built joint needs rebuilding for reasons of the derived type.
  virtual bool NeedsRebuild() const { return false; }
  void MarkDirty() { _dirty = true; }
  b2Joint* Built() const { return _joint; }
  b2Body* GroundBody() const;
  // False, with an error naming the setter `what`, for a value with a non-finite coordinate.
  bool CheckFinite(Vec2 v, const char* what) const;
  // Angle of the body relative to the connected body when they were first joined, radians.
  float ReferenceAngle() const { return _referenceAngle; }

  Ref<Body2D> connectedBody;
  bool enableCollision = false;
  Vec2 anchor{0.0f};
  Vec2 connectedAnchor{0.0f};
  bool autoConfigureConnectedAnchor = true;

 private:
  friend struct WorldImpl;
  b2Joint* _joint = nullptr;
  int _slot = -1;
  bool _dirty = true;
  bool _reportedNoBody = false;
  // What the built joint was made from.
  b2Body* _builtA = nullptr;
  b2Body* _builtB = nullptr;
  Vec2 _builtLocalA{0.0f}, _builtLocalB{0.0f};
  // Body angle difference when this pair of bodies was first joined (keeps limits steady when the
  // joint is rebuilt for a new scale).
  bool _hasReference = false;
  float _referenceAngle = 0.0f;
  ObjectId _referenceOther;
};

class HingeJoint2D final : public Joint2D {
 public:
  static void Describe(Fields<HingeJoint2D>& f);
  bool UseLimits() const { return useLimits; }
  void SetUseLimits(bool on);
  JointAngleLimits2D Limits() const { return limits; }
  void SetLimits(JointAngleLimits2D limits);
  bool UseMotor() const { return useMotor; }
  void SetUseMotor(bool on);
  JointMotor2D Motor() const { return motor; }
  void SetMotor(JointMotor2D motor);
  // The body's angle relative to the connected body since they were joined, degrees.
  float JointAngle() const;
  float JointSpeed() const;  // degrees per second

 protected:
  b2Joint* Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;

 private:
  bool useLimits = false;
  JointAngleLimits2D limits;
  bool useMotor = false;
  JointMotor2D motor;
};

class DistanceJoint2D final : public Joint2D {
 public:
  static void Describe(Fields<DistanceJoint2D>& f);
  float Distance() const { return distance; }
  void SetDistance(float distance);  // > 0; turns automatic distance off
  bool AutoConfigureDistance() const { return autoConfigureDistance; }
  void SetAutoConfigureDistance(bool on);
  // Only the maximum is kept: the bodies may come closer (a rope).
  bool MaxDistanceOnly() const { return maxDistanceOnly; }
  void SetMaxDistanceOnly(bool on);

 protected:
  b2Joint* Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;

 private:
  bool autoConfigureDistance = true;
  float distance = 1.0f;
  bool maxDistanceOnly = false;
};

// Holds two bodies together at the anchor, rigidly (frequency 0) or as a spring.
class FixedJoint2D final : public Joint2D {
 public:
  static void Describe(Fields<FixedJoint2D>& f);
  float Frequency() const { return frequency; }
  void SetFrequency(float hertz);  // 0: rigid
  float DampingRatio() const { return dampingRatio; }
  void SetDampingRatio(float ratio);

 protected:
  b2Joint* Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) override;

 private:
  float frequency = 0.0f;
  float dampingRatio = 0.0f;
};

}  // namespace cf
