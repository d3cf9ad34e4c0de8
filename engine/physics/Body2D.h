#pragma once
// A 2D rigid body. Colliders on its object and on children without a body of their own are its
// shapes. The body exists in the world while the component is enabled and its object active.
//
// The body follows its transform: a transform moved, rotated or scaled by game code is pushed to
// the body before the next step, and the simulated pose is written back after it (x, y and the
// angle about z; the transform keeps its z and its tilt about x and y).
//
// Values entering here are checked: a NaN or infinite value is refused with a logged error, since
// Box2D would spread it to every touching body within two steps without complaint, and so is a
// value past the limits below, which Box2D's float arithmetic cannot take (a gravity scale of 1e30
// overflowed a ray cast into an assertion within one step). The body keeps the value it had.
#include <cstdint>
#include <span>

#include "engine/math/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Component.h"
#include "engine/templates/Fields.h"

namespace cf {

struct BodyRec;

enum class BodyType2D {
  Dynamic = 0,    // moved by forces, gravity and contacts
  Kinematic = 1,  // moved only by its velocity (or MovePosition); pushes dynamic bodies
  Static = 2,     // does not move
};

enum class SleepMode2D {
  NeverSleep = 0,
  StartAwake = 1,
  StartAsleep = 2,
};

class Body2D final : public Component {
 public:
  // The largest values a body takes, from data or from code.
  static constexpr float kMaxGravityScale = 1000.0f;
  static constexpr float kMaxSpeed = 1.0e4f;         // units per second
  static constexpr float kMaxAngularSpeed = 1.0e6f;  // degrees per second
  static constexpr float kMaxMass = 1.0e6f;
  static constexpr float kMaxDamping = 1.0e4f;     // per second
  static constexpr float kMaxCoordinate = 1.0e6f;  // units from the origin
  static constexpr float kMaxForce = 1.0e12f;      // mass x units per second^2 (or per second, an impulse)

  static void Describe(Fields<Body2D>& f);
  ~Body2D() override;

  BodyType2D BodyType() const { return bodyType; }
  void SetBodyType(BodyType2D type);
  bool IsDynamic() const { return bodyType == BodyType2D::Dynamic; }
  bool IsKinematic() const { return bodyType == BodyType2D::Kinematic; }
  bool IsStatic() const { return bodyType == BodyType2D::Static; }

  // A body that is not simulated keeps its colliders but takes part in no contact or query.
  bool Simulated() const { return simulated; }
  void SetSimulated(bool on);

  // Mass. With UseAutoMass the mass is the sum of density x area of the solid colliders;
  // otherwise it is `mass`, spread like the colliders' areas. Setting it turns UseAutoMass off.
  float Mass() const;
  void SetMass(float mass);  // > 0
  bool UseAutoMass() const { return useAutoMass; }
  void SetUseAutoMass(bool on);
  // Rotational inertia about the centre of mass (mass x units^2).
  float Inertia() const;
  Vec2 WorldCenterOfMass() const;

  float GravityScale() const { return gravityScale; }
  void SetGravityScale(float scale);
  float LinearDamping() const { return linearDamping; }
  void SetLinearDamping(float damping);  // >= 0, per second
  float AngularDamping() const { return angularDamping; }
  void SetAngularDamping(float damping);  // >= 0, per second
  bool FreezeRotation() const { return freezeRotation; }
  void SetFreezeRotation(bool on);
  SleepMode2D SleepMode() const { return sleepMode; }
  void SetSleepMode(SleepMode2D mode);

  // Velocity in units per second; angular velocity in degrees per second, counter-clockwise.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // Velocity of a world point fixed to the body.
  Vec2 GetPointVelocity(Vec2 worldPoint) const;

  // Pose of the body (the transform's x, y and angle about z).
  Vec2 Position() const;
  float Rotation() const;  // degrees
  // Teleports the body and its transform now.
  void SetPosition(Vec2 position);
  void SetRotation(float degrees);
  // Moves the body to `position` / `degrees` over the next step, with the velocity that gets it
  // there, so that it pushes what is in the way; the body's own velocity is kept afterwards.
  void MovePosition(Vec2 position);
  void MoveRotation(float degrees);

  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddRelativeForce(Vec2 localForce, ForceMode2D mode = ForceMode2D::Force);
  // Torque in mass x units^2 per second^2; with Impulse, an angular impulse.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  bool IsAwake() const;
  bool IsSleeping() const { return !IsAwake(); }
  void WakeUp();
  void Sleep();

  // Solid contacts of all its colliders, one entry per contact point, into `results`; returns how
  // many were written.
  int GetContacts(std::span<ContactPoint2D> results) const;
  // The distinct colliders touching it (solid contacts and trigger overlaps).
  int GetContacts(std::span<Collider2D*> results) const;
  bool IsTouching(const Collider2D& other) const;
  int AttachedColliderCount() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct WorldImpl;
  // False (logged once per body) for a non-finite value or one beyond +-limit.
  bool CheckFinite(Vec2 v, const char* what, float limit) const;
  bool CheckFinite(float v, const char* what, float limit) const;

  // Designer fields.
  BodyType2D bodyType = BodyType2D::Dynamic;
  bool simulated = true;
  bool useAutoMass = false;
  float mass = 1.0f;             // used when useAutoMass is off
  float linearDamping = 0.0f;    // per second
  float angularDamping = 0.05f;  // per second
  float gravityScale = 1.0f;
  bool freezeRotation = false;
  SleepMode2D sleepMode = SleepMode2D::StartAwake;
  Vec2 velocity{0.0f};           // initial velocity
  float angularVelocity = 0.0f;  // initial, degrees per second

  BodyRec* _rec = nullptr;
  mutable bool _reportedBadValue = false;
};

template <>
struct EnumNames<BodyType2D> {
  static const std::vector<std::pair<std::string, int>>& List();
};
template <>
struct EnumNames<SleepMode2D> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
