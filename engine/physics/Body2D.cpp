/*
 * Fronts a Box2D body with a component whose fields hold the settings and whose methods pass
 * changes on. `_rec` links to the live body: while it is set, pose and velocity are read from
 * Box2D, and without it from the transform and the fields. OnEnable asks the scene's physics world
 * to create the body and OnDisable to destroy it. Setters check their numbers first and ignore bad
 * ones. Angles are degrees here and radians in Box2D.
 */
#include "engine/physics/Body2D.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/FieldChecks.h"

namespace cf {
namespace {

// Null when the component has no scene or the scene has no physics world; callers then skip the
// physics side.
WorldImpl* FindWorld(const Component& c) {
  Scene* s = c.GetScene();
  PhysicsWorld* w = s ? s->FindSystem<PhysicsWorld>() : nullptr;
  return w ? &w->Impl() : nullptr;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& EnumNames<BodyType2D>::List() {
  static const std::vector<std::pair<std::string, int>> names = {
      {"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}};
  return names;
}
const std::vector<std::pair<std::string, int>>& EnumNames<SleepMode2D>::List() {
  static const std::vector<std::pair<std::string, int>> names = {
      {"NeverSleep", 0}, {"StartAwake", 1}, {"StartAsleep", 2}};
  return names;
}

void Body2D::Describe(Fields<Body2D>& f) {
  f.Field("bodyType", &Body2D::bodyType)
      .Field("simulated", &Body2D::simulated)
      .Field("useAutoMass", &Body2D::useAutoMass)
      .Field("mass", &Body2D::mass)
      .Check<float>(AboveUpTo(0.0f, kMaxMass), AboveUpToText(0, kMaxMass))
      .Field("linearDamping", &Body2D::linearDamping)
      .Range(0.0f, kMaxDamping)
      .Field("angularDamping", &Body2D::angularDamping)
      .Range(0.0f, kMaxDamping)
      .Field("gravityScale", &Body2D::gravityScale)
      .Range(-kMaxGravityScale, kMaxGravityScale)
      .Field("freezeRotation", &Body2D::freezeRotation)
      .Field("sleepMode", &Body2D::sleepMode)
      .Field("velocity", &Body2D::velocity)
      .Check<Vec2>(EachWithin<Vec2>(kMaxSpeed), EachWithinText(kMaxSpeed))
      .Field("angularVelocity", &Body2D::angularVelocity)
      .Range(-kMaxAngularSpeed, kMaxAngularSpeed);
}

Body2D::~Body2D() = default;

// Accepts values up to and including `limit` in size. One flag serves all setters of this body, so
// a bad value passed every frame is logged once, though each such call is still refused.
bool Body2D::CheckFinite(float v, const char* what, float limit) const {
  const bool finite = std::isfinite(v);
  if (finite && std::fabs(v) <= limit) return true;
  if (!_reportedBadValue) {
    _reportedBadValue = true;
    Log::Error(std::string("Body2D on \"") + GetObject()->Name() + "\": " + what +
               (finite
                    ? " got " + std::to_string(v) + ", beyond the " + std::to_string(limit) + " it can take"
                    : std::string(" got a non-finite value")) +
               "; ignored");
  }
  return false;
}

bool Body2D::CheckFinite(Vec2 v, const char* what, float limit) const {
  return CheckFinite(v.x, what, limit) && CheckFinite(v.y, what, limit);
}

void Body2D::OnEnable() {
  // Data can hold values that Box2D would take without complaint and go wrong with.
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    Log::Error("Body2D on \"" + GetObject()->Name() + "\": mass must be more than 0; using 1");
    mass = 1.0f;
  }
  if (!(linearDamping >= 0.0f)) linearDamping = 0.0f;
  if (!(angularDamping >= 0.0f)) angularDamping = 0.0f;
  GetScene()->System<PhysicsWorld>().Impl().CreateBody(*this);
}

// With no world to be found there is nothing to destroy.
void Body2D::OnDisable() {
  if (WorldImpl* w = FindWorld(*this)) w->DestroyBody(*this);
}

// A cast from an arbitrary integer can produce a value outside the enum, so the range is tested
// before the field is touched.
void Body2D::SetBodyType(BodyType2D type) {
  if (static_cast<int>(type) < 0 || static_cast<int>(type) > 2)
    throw std::invalid_argument("Body2D: unknown body type");
  bodyType = type;
  if (WorldImpl* w = FindWorld(*this)) w->SetBodyType(*this, type);
}

void Body2D::SetSimulated(bool on) {
  simulated = on;
  if (WorldImpl* w = FindWorld(*this)) w->SetSimulated(*this, on);
}

// Box2D reports a mass of 0 for static and kinematic bodies, so the live value is used for dynamic
// ones only and the field otherwise.
float Body2D::Mass() const {
  if (_rec && _rec->body->GetType() == b2_dynamicBody) return _rec->body->GetMass();
  return mass;
}

// Choosing a mass also turns automatic mass off. A refused value leaves both settings as they
// were.
void Body2D::SetMass(float m) {
  if (!CheckFinite(m, "SetMass", kMaxMass)) return;
  if (!(m > 0.0f)) {
    Log::Error("Body2D on \"" + GetObject()->Name() + "\": SetMass needs a mass above 0; ignored");
    return;
  }
  mass = m;
  useAutoMass = false;
  if (WorldImpl* w = FindWorld(*this); w && _rec) w->ApplyMassData(*_rec);
}

void Body2D::SetUseAutoMass(bool on) {
  useAutoMass = on;
  if (WorldImpl* w = FindWorld(*this); w && _rec) w->ApplyMassData(*_rec);
}

// Box2D gives the inertia about the body's origin; the parallel axis theorem moves it to the
// centre of mass. With mass 2, a centre 3 away and a reported 20, the result is 20 - 2 * 9 = 2.
float Body2D::Inertia() const {
  if (!_rec) return 0.0f;
  const b2Body* b = _rec->body;
  const b2Vec2 c = b->GetLocalCenter();
  return b->GetInertia() - b->GetMass() * b2Dot(c, c);
}

Vec2 Body2D::WorldCenterOfMass() const {
  return _rec ? FromB2(_rec->body->GetWorldCenter()) : Position();
}

void Body2D::SetGravityScale(float scale) {
  if (!CheckFinite(scale, "SetGravityScale", kMaxGravityScale)) return;
  gravityScale = scale;
  if (_rec) {
    _rec->body->SetGravityScale(scale);
    // A sleeping body is not simulated and would hang in place under its new gravity.
    _rec->body->SetAwake(true);
  }
}

void Body2D::SetLinearDamping(float damping) {
  if (!CheckFinite(damping, "SetLinearDamping", kMaxDamping)) return;
  // Negative damping within the limit is raised to 0 rather than refused.
  linearDamping = std::max(0.0f, damping);
  if (_rec) _rec->body->SetLinearDamping(linearDamping);
}

void Body2D::SetAngularDamping(float damping) {
  if (!CheckFinite(damping, "SetAngularDamping", kMaxDamping)) return;
  angularDamping = std::max(0.0f, damping);
  if (_rec) _rec->body->SetAngularDamping(angularDamping);
}

void Body2D::SetFreezeRotation(bool on) {
  freezeRotation = on;
  if (!_rec) return;
  _rec->body->SetFixedRotation(on);  // resets Box2D's mass data
  // Applies the mass settings again after that reset, so a mass chosen by hand is not lost.
  if (WorldImpl* w = FindWorld(*this)) w->ApplyMassData(*_rec);
}

void Body2D::SetSleepMode(SleepMode2D mode) {
  sleepMode = mode;
  // Only NeverSleep matters to a live body; the other two modes both allow sleeping.
  if (_rec) _rec->body->SetSleepingAllowed(mode != SleepMode2D::NeverSleep);
}

Vec2 Body2D::Velocity() const {
  return _rec ? FromB2(_rec->body->GetLinearVelocity()) : velocity;
}

// Goes to the body when there is one and leaves the field alone; without a body the field keeps
// the value.
void Body2D::SetVelocity(Vec2 v) {
  if (!CheckFinite(v, "SetVelocity", kMaxSpeed)) return;
  if (_rec)
    _rec->body->SetLinearVelocity(ToB2(v));
  else
    velocity = v;
}

float Body2D::AngularVelocity() const {
  // Box2D works in radians per second, so pi there reads as 180 here.
  return _rec ? _rec->body->GetAngularVelocity() * kRad2Deg : angularVelocity;
}

void Body2D::SetAngularVelocity(float degreesPerSecond) {
  if (!CheckFinite(degreesPerSecond, "SetAngularVelocity", kMaxAngularSpeed)) return;
  if (_rec)
    _rec->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
  else
    angularVelocity = degreesPerSecond;
}

Vec2 Body2D::GetPointVelocity(Vec2 worldPoint) const {
  // Without a body the spin is left out and the plain velocity field is returned.
  if (!_rec) return velocity;
  return FromB2(_rec->body->GetLinearVelocityFromWorldPoint(ToB2(worldPoint)));
}

Vec2 Body2D::Position() const {
  if (_rec) return FromB2(_rec->body->GetPosition());
  const Vec3 p = GetTransform().Position();
  return Vec2(p.x, p.y);
}

float Body2D::Rotation() const {
  if (_rec) return _rec->body->GetAngle() * kRad2Deg;
  return math::ZAngle(GetTransform().Rotation());
}

// Teleports at once and keeps the transform's z, which the 2D body does not have. Body, transform
// and the last pose in `_rec` are set together so that they agree.
void Body2D::SetPosition(Vec2 position) {
  if (!CheckFinite(position, "SetPosition", kMaxCoordinate)) return;
  Transform& t = GetTransform();
  const float z = t.Position().z;
  if (!_rec) {
    t.SetPosition(Vec3(position, z));
    return;
  }
  b2Body* b = _rec->body;
  b->SetTransform(ToB2(position), b->GetAngle());
  _rec->lastPos = position;
  _rec->lastZ = z;
  t.SetPoseFromSystem(Vec3(position, z), t.Rotation());
  // Box2D's SetTransform does not wake a body, so one that was asleep would stay hanging at its
  // new place.
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  if (WorldImpl* w = FindWorld(*this)) w->WakeContacts(b);
}

void Body2D::SetRotation(float degrees) {
  if (!CheckFinite(degrees, "SetRotation", 1.0e9f)) return;
  Transform& t = GetTransform();
  if (!_rec) {
    const Quat q = t.Rotation();
    // Turns by the difference about z instead of building a new rotation, so any tilt about the
    // other axes is kept.
    t.SetRotation(glm::angleAxis((degrees - math::ZAngle(q)) * kDeg2Rad, Vec3(0, 0, 1)) * q);
    return;
  }
  b2Body* b = _rec->body;
  const float current = b->GetAngle();
  // Box2D angles are not wrapped to one turn, so this picks the equivalent angle nearest to the
  // current one. From 350 degrees, a request for 10 gives 370, a turn of 20 rather than -340.
  const float target = current + std::remainder(degrees * kDeg2Rad - current, 2.0f * kPi);
  b->SetTransform(b->GetPosition(), target);
  _rec->lastAngle = target;
  _rec->lastRot.Set(target);
  t.SetPoseFromSystem(t.Position(), glm::angleAxis(target - current, Vec3(0, 0, 1)) * t.Rotation());
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  if (WorldImpl* w = FindWorld(*this)) w->WakeContacts(b);
}

// Only records a target and asks the world to carry out the move; the pose does not change during
// this call. Another call before then replaces the target. Without a body the request is dropped.
void Body2D::MovePosition(Vec2 position) {
  if (!CheckFinite(position, "MovePosition", kMaxCoordinate) || !_rec) return;
  _rec->moveTarget = position;
  _rec->hasMoveTarget = true;
  if (WorldImpl* w = FindWorld(*this)) w->RequestMove(*_rec);
}

void Body2D::MoveRotation(float degrees) {
  if (!CheckFinite(degrees, "MoveRotation", 1.0e9f) || !_rec) return;
  // Stored in radians without wrapping to the nearest turn, unlike SetRotation.
  _rec->rotationTarget = degrees * kDeg2Rad;
  _rec->hasRotationTarget = true;
  if (WorldImpl* w = FindWorld(*this)) w->RequestMove(*_rec);
}

// An impulse changes the velocity at once, while a force is gathered and acts over the next step.
// Both wake the body, and Box2D ignores both unless the body is dynamic.
void Body2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (!CheckFinite(force, "AddForce", kMaxForce) || !_rec) return;
  if (mode == ForceMode2D::Impulse)
    _rec->body->ApplyLinearImpulseToCenter(ToB2(force), true);
  else
    _rec->body->ApplyForceToCenter(ToB2(force), true);
}

// A push away from the centre of mass also turns the body.
void Body2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
  if (!CheckFinite(force, "AddForceAtPosition", kMaxForce) ||
      !CheckFinite(worldPoint, "AddForceAtPosition", kMaxCoordinate) || !_rec)
    return;
  if (mode == ForceMode2D::Impulse)
    _rec->body->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
  else
    _rec->body->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Body2D::AddRelativeForce(Vec2 localForce, ForceMode2D mode) {
  if (!CheckFinite(localForce, "AddRelativeForce", kMaxForce) || !_rec) return;
  // Turns the vector by the body's angle: at 90 degrees, local (1, 0) becomes world (0, 1).
  AddForce(FromB2(_rec->body->GetWorldVector(ToB2(localForce))), mode);
}

void Body2D::AddTorque(float torque, ForceMode2D mode) {
  if (!CheckFinite(torque, "AddTorque", kMaxForce) || !_rec) return;
  if (mode == ForceMode2D::Impulse)
    _rec->body->ApplyAngularImpulse(torque, true);
  else
    _rec->body->ApplyTorque(torque, true);
}

bool Body2D::IsAwake() const {
  return _rec && _rec->body->IsEnabled() && _rec->body->IsAwake();
}

void Body2D::WakeUp() {
  if (_rec) _rec->body->SetAwake(true);
}

void Body2D::Sleep() {
  // Box2D also clears the velocities and pending forces when it puts a body to sleep, so waking it
  // does not resume the motion.
  if (_rec) _rec->body->SetAwake(false);
}

int Body2D::GetContacts(std::span<ContactPoint2D> results) const {
  WorldImpl* w = FindWorld(*this);
  if (!_rec || !w) return 0;
  int n = 0;
  w->ContactsOf(_rec->body, nullptr, results, n);
  return n;
}

int Body2D::GetContacts(std::span<Collider2D*> results) const {
  WorldImpl* w = FindWorld(*this);
  if (!_rec || !w) return 0;
  return w->TouchingOf(_rec->body, nullptr, results);
}

bool Body2D::IsTouching(const Collider2D& other) const {
  WorldImpl* w = FindWorld(*this);
  if (!_rec || !w) return false;
  for (b2ContactEdge* e = _rec->body->GetContactList(); e; e = e->next) {
    // Box2D keeps a contact as soon as the bounding boxes overlap, so being in the list does not
    // mean that the shapes touch.
    if (!e->contact->IsTouching()) continue;
    // This body's fixture can be on either side of a contact, so the other side has to be worked
    // out each time.
    const bool ownIsA = e->contact->GetFixtureA()->GetBody() == _rec->body;
    if (w->ColliderOf(ownIsA ? e->contact->GetFixtureB() : e->contact->GetFixtureA()) == &other) return true;
  }
  return false;
}

int Body2D::AttachedColliderCount() const {
  return _rec ? static_cast<int>(_rec->colliders.size()) : 0;
}

}  // namespace cf
