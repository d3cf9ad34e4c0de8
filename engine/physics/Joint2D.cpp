/*
 * Ties the joint components to Box2D joints. OnEnable registers a component with the physics
 * world, SyncJoint compares its fields and bodies with what was last built and, on a difference,
 * destroys the Box2D joint and has the subclass's Build make a new one, and OnDisable unregisters
 * it. Setters either mark the component dirty for the next SyncJoint or, for hinge limits and
 * motor, also change the live joint. Throughout, body B is the component's own body and body A the
 * connected one, or the world's ground body when none is set.
 */
#include "engine/physics/Joint2D.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cf {
namespace {

// The tolerance grows with the longer vector to absorb float rounding: 1e-5 up to length 1, 1e-3
// at length 100. NaN compares as not near.
bool Near(Vec2 a, Vec2 b) {
  const Vec2 d = glm::abs(a - b);
  const float tol = 1e-5f * std::max(1.0f, std::max(glm::length(a), glm::length(b)));
  return d.x <= tol && d.y <= tol;
}

WorldImpl* FindWorld(const Component& c) {
  Scene* s = c.GetScene();
  PhysicsWorld* w = s ? s->FindSystem<PhysicsWorld>() : nullptr;
  return w ? &w->Impl() : nullptr;
}

Vec2 ScaleOf(const Component& c) {
  const Vec3 s = c.GetTransform().LossyScale();
  return Vec2(s.x, s.y);
}

// A point given in an object's unscaled local units, in the world (x, y and the angle about z).
Vec2 LocalToWorld2D(const Component& c, Vec2 local) {
  // Scale applies before rotation: local (1, 0) at scale (2, 1) turned by 90 degrees lands at an
  // offset of (0, 2).
  const Transform& t = c.GetTransform();
  const Vec3 p = t.Position();
  return Vec2(p.x, p.y) + math::Rotate(local * ScaleOf(c), math::ZAngle(t.Rotation()));
}

}  // namespace

void JointAngleLimits2D::Describe(Fields<JointAngleLimits2D>& f) {
  f.Field("min", &JointAngleLimits2D::min).Field("max", &JointAngleLimits2D::max);
}

void JointMotor2D::Describe(Fields<JointMotor2D>& f) {
  f.Field("motorSpeed", &JointMotor2D::motorSpeed).Field("maxMotorTorque", &JointMotor2D::maxMotorTorque);
}

// ---- Joint2D ----

void Joint2D::Describe(Fields<Joint2D>& f) {
  f.Field("connectedBody", &Joint2D::connectedBody)
      .Field("enableCollision", &Joint2D::enableCollision)
      .Field("anchor", &Joint2D::anchor)
      .Field("connectedAnchor", &Joint2D::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &Joint2D::autoConfigureConnectedAnchor);
}

Joint2D::~Joint2D() = default;

void Joint2D::OnEnable() {
  GetScene()->System<PhysicsWorld>().Impl().AddJoint(*this);
}

void Joint2D::OnDisable() {
  if (WorldImpl* w = FindWorld(*this)) w->RemoveJoint(*this);
}

Body2D* Joint2D::AttachedBody() const {
  return GetComponent<Body2D>();
}

b2Body* Joint2D::GroundBody() const {
  WorldImpl* w = FindWorld(*this);
  return w ? w->ground : nullptr;
}

void Joint2D::SetConnectedBody(Body2D* body) {
  connectedBody = body;
  _dirty = true;
}

void Joint2D::SetEnableCollision(bool on) {
  enableCollision = on;
  _dirty = true;
}

bool Joint2D::CheckFinite(Vec2 v, const char* what) const {
  // A non-finite anchor would fail Near against itself, so SyncJoint would rebuild the joint on
  // each call. Rejecting it keeps the old value and leaves the joint clean.
  if (math::IsFinite(v)) return true;
  Log::Error(Type().name + " on \"" + GetObject()->Name() + "\": " + what +
             " got a non-finite value; ignored");
  return false;
}

void Joint2D::SetAnchor(Vec2 a) {
  if (!CheckFinite(a, "SetAnchor")) return;
  anchor = a;
  _dirty = true;
}

void Joint2D::SetConnectedAnchor(Vec2 a) {
  if (!CheckFinite(a, "SetConnectedAnchor")) return;
  connectedAnchor = a;
  _dirty = true;
}

// Switching it off keeps the connected anchor computed last, so the joint holds the pose it had.
void Joint2D::SetAutoConfigureConnectedAnchor(bool on) {
  if (on && !autoConfigureConnectedAnchor) _dirty = true;
  autoConfigureConnectedAnchor = on;
}

Vec2 Joint2D::WorldAnchor() const {
  // The built joint answers from the simulated body's pose; before that, the transform has to
  // stand in.
  if (_joint) return FromB2(_joint->GetAnchorB());
  return LocalToWorld2D(*this, anchor);
}

Vec2 Joint2D::WorldConnectedAnchor() const {
  if (_joint) return FromB2(_joint->GetAnchorA());
  // SyncJoint will place the connected anchor on top of this object's own anchor, so the two are
  // reported as equal until then.
  if (autoConfigureConnectedAnchor) return WorldAnchor();
  if (const Body2D* cb = connectedBody.Get()) return LocalToWorld2D(*cb, connectedAnchor);
  // Without a connected body the anchor is already a world point.
  return connectedAnchor;
}

Vec2 Joint2D::ReactionForce(float dt) const {
  // Written as !(dt > 0) so that NaN is refused along with zero and negative steps. Box2D wants
  // the inverse step to turn its impulse into a force: 0.02 s gives 50.
  if (!_joint || !(dt > 0.0f)) return Vec2(0.0f);
  return FromB2(_joint->GetReactionForce(1.0f / dt));
}

float Joint2D::ReactionTorque(float dt) const {
  if (!_joint || !(dt > 0.0f)) return 0.0f;
  return _joint->GetReactionTorque(1.0f / dt);
}

// ---- world side ----

void WorldImpl::AddJoint(Joint2D& j) {
  // A slot of -1 means unregistered, which makes AddJoint and RemoveJoint harmless to repeat. The
  // slot index stays fixed while the joint is registered, whereas positions in _joints shift when
  // another is erased.
  if (j._slot >= 0) return;
  if (!_freeJointSlots.empty()) {
    j._slot = _freeJointSlots.back();
    _freeJointSlots.pop_back();
    _jointSlots[static_cast<std::size_t>(j._slot)] = &j;
  } else {
    j._slot = static_cast<int>(_jointSlots.size());
    _jointSlots.push_back(&j);
  }
  _joints.push_back(&j);
  j._dirty = true;
}

void WorldImpl::RemoveJoint(Joint2D& j) {
  if (j._slot < 0) return;
  if (j._joint) world.DestroyJoint(j._joint);
  j._joint = nullptr;
  _joints.erase(std::remove(_joints.begin(), _joints.end(), &j), _joints.end());
  _jointSlots[static_cast<std::size_t>(j._slot)] = nullptr;
  _freeJointSlots.push_back(j._slot);
  j._slot = -1;
  j._dirty = true;
}

// Brings the Box2D joint into line with the component, rebuilding only when something it was built
// from has changed.
void WorldImpl::SyncJoint(Joint2D& j) {
  Body2D* own = j.GetComponent<Body2D>();
  if (!own && !j._reportedNoBody) {
    j._reportedNoBody = true;
    Log::Error(j.Type().name + " on \"" + j.GetObject()->Name() +
               "\" needs a Body2D on its object; it does nothing");
  }
  Body2D* cb = j.connectedBody.Get();
  b2Body* b = own && own->_rec ? own->_rec->body : nullptr;
  // A connected body that has no Box2D body yet gives null here, not ground, so the joint waits
  // instead of pinning the object to the world.
  b2Body* a = cb ? (cb->_rec ? cb->_rec->body : nullptr) : ground;
  // Box2D asserts that a joint's two bodies differ. Clearing _joint makes the next call with
  // usable bodies rebuild.
  if (!b || !a || a == b) {
    if (j._joint) world.DestroyJoint(j._joint);
    j._joint = nullptr;
    return;
  }
  const Vec2 localB = j.anchor * ScaleOf(*own);
  Vec2 localA(0.0f);
  // Comparing the scaled anchor also catches a changed object scale or a field written without its
  // setter.
  bool rebuild = !j._joint || j._dirty || a != j._builtA || b != j._builtB || !Near(localB, j._builtLocalB) ||
                 j.NeedsRebuild();
  // Only a hand-set connected anchor is compared. An automatic one is derived from the pose at
  // build time, so there is no outside value to check it against.
  if (!j.autoConfigureConnectedAnchor) {
    localA = cb ? j.connectedAnchor * ScaleOf(*cb) : j.connectedAnchor;
    rebuild = rebuild || !Near(localA, j._builtLocalA);
  }
  if (!rebuild) return;
  if (j._joint) world.DestroyJoint(j._joint);
  j._joint = nullptr;
  if (j.autoConfigureConnectedAnchor) {
    // Takes the point under this body's anchor now and expresses it in the other body's frame, so
    // the new joint starts with no positional error.
    const b2Vec2 worldAnchor = b->GetWorldPoint(ToB2(localB));
    localA = FromB2(a->GetLocalPoint(worldAnchor));
    if (cb) {
      const Vec2 s = ScaleOf(*cb);
      // The field is stored unscaled, so the scale is divided out: 3 at scale 2 is kept as 1.5,
      // and the manual path multiplies it back to 3. An axis with zero scale gets 0 instead of a
      // division by zero.
      j.connectedAnchor = Vec2(s.x != 0.0f ? localA.x / s.x : 0.0f, s.y != 0.0f ? localA.y / s.y : 0.0f);
    } else {
      j.connectedAnchor = FromB2(worldAnchor);
    }
  }
  const ObjectId other = cb ? cb->Id() : ObjectId{};
  // The rest angle is taken once per connected body and survives rebuilds. If a hinge has swung 30
  // degrees when a field change forces a rebuild, its angle still counts from the original pose
  // and its limits do not shift.
  if (!j._hasReference || j._referenceOther != other) {
    j._referenceAngle = b->GetAngle() - a->GetAngle();
    j._hasReference = true;
    j._referenceOther = other;
  }
  j._builtA = a;
  j._builtB = b;
  j._builtLocalA = localA;
  j._builtLocalB = localB;
  j._dirty = false;
  j._joint = j.Build(a, b, localA, localB);
  // Offset by one so that slot 0 differs from Box2D's default user data of 0.
  if (j._joint) j._joint->GetUserData().pointer = static_cast<std::uintptr_t>(j._slot) + 1;
}

// ---- hinge ----

void HingeJoint2D::Describe(Fields<HingeJoint2D>& f) {
  f.Inherit<Joint2D>()
      .Field("useLimits", &HingeJoint2D::useLimits)
      .Field("limits", &HingeJoint2D::limits)
      .Field("useMotor", &HingeJoint2D::useMotor)
      .Field("motor", &HingeJoint2D::motor);
}

b2Joint* HingeJoint2D::Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
  b2RevoluteJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.localAnchorA = ToB2(localA);
  d.localAnchorB = ToB2(localB);
  d.referenceAngle = ReferenceAngle();
  d.collideConnected = enableCollision;
  d.enableLimit = useLimits;
  // Limits may be given in either order: min 45 and max -45 become -45 to 45 degrees. Box2D
  // requires lower <= upper.
  d.lowerAngle = std::min(limits.min, limits.max) * kDeg2Rad;
  d.upperAngle = std::max(limits.min, limits.max) * kDeg2Rad;
  d.enableMotor = useMotor;
  d.motorSpeed = motor.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = std::max(0.0f, motor.maxMotorTorque);
  return b->GetWorld()->CreateJoint(&d);
}

void HingeJoint2D::SetUseLimits(bool on) {
  useLimits = on;
  // No rebuild is needed, as Box2D can switch this on a live joint. With none built, the stored
  // field is picked up by the next Build; the other hinge setters work the same way.
  if (auto* r = static_cast<b2RevoluteJoint*>(Built())) r->EnableLimit(on);
}

void HingeJoint2D::SetLimits(JointAngleLimits2D l) {
  if (!std::isfinite(l.min) || !std::isfinite(l.max)) return;
  limits = l;
  if (auto* r = static_cast<b2RevoluteJoint*>(Built()))
    r->SetLimits(std::min(l.min, l.max) * kDeg2Rad, std::max(l.min, l.max) * kDeg2Rad);
}

void HingeJoint2D::SetUseMotor(bool on) {
  useMotor = on;
  if (auto* r = static_cast<b2RevoluteJoint*>(Built())) r->EnableMotor(on);
}

void HingeJoint2D::SetMotor(JointMotor2D m) {
  if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque)) return;
  motor = m;
  if (auto* r = static_cast<b2RevoluteJoint*>(Built())) {
    r->SetMotorSpeed(m.motorSpeed * kDeg2Rad);
    r->SetMaxMotorTorque(std::max(0.0f, m.maxMotorTorque));
  }
}

// Degrees relative to the reference angle, or 0 while no joint is built.
float HingeJoint2D::JointAngle() const {
  const auto* r = static_cast<const b2RevoluteJoint*>(Built());
  return r ? r->GetJointAngle() * kRad2Deg : 0.0f;
}

float HingeJoint2D::JointSpeed() const {
  const auto* r = static_cast<const b2RevoluteJoint*>(Built());
  return r ? r->GetJointSpeed() * kRad2Deg : 0.0f;
}

// ---- distance ----

void DistanceJoint2D::Describe(Fields<DistanceJoint2D>& f) {
  f.Inherit<Joint2D>()
      .Field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance)
      .Field("distance", &DistanceJoint2D::distance)
      .Field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

b2Joint* DistanceJoint2D::Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
  // Measured at each build and written back to the field, so switching the option off later keeps
  // the last length.
  if (autoConfigureDistance)
    distance = b2Distance(a->GetWorldPoint(ToB2(localA)), b->GetWorldPoint(ToB2(localB)));
  // Coincident anchors measure 0; the joint then gets b2_linearSlop while the field keeps 0.
  const float len = std::max(distance, b2_linearSlop);
  b2DistanceJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.localAnchorA = ToB2(localA);
  d.localAnchorB = ToB2(localB);
  d.collideConnected = enableCollision;
  d.length = len;
  // Equal minimum and maximum make a rigid rod. With maxDistanceOnly it acts as a rope: at
  // distance 3 the anchors move freely until they are 3 apart.
  d.minLength = maxDistanceOnly ? b2_linearSlop : len;
  d.maxLength = len;
  return b->GetWorld()->CreateJoint(&d);
}

void DistanceJoint2D::SetDistance(float d) {
  if (!std::isfinite(d) || !(d > 0.0f)) return;
  distance = d;
  // Otherwise Build would measure again and overwrite the distance just set.
  autoConfigureDistance = false;
  MarkDirty();
}

void DistanceJoint2D::SetAutoConfigureDistance(bool on) {
  if (on && !autoConfigureDistance) MarkDirty();
  autoConfigureDistance = on;
}

void DistanceJoint2D::SetMaxDistanceOnly(bool on) {
  maxDistanceOnly = on;
  MarkDirty();
}

// ---- fixed ----

void FixedJoint2D::Describe(Fields<FixedJoint2D>& f) {
  f.Inherit<Joint2D>()
      .Field("frequency", &FixedJoint2D::frequency)
      .Field("dampingRatio", &FixedJoint2D::dampingRatio);
}

b2Joint* FixedJoint2D::Build(b2Body* a, b2Body* b, Vec2 localA, Vec2 localB) {
  b2WeldJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.localAnchorA = ToB2(localA);
  d.localAnchorB = ToB2(localB);
  d.referenceAngle = ReferenceAngle();
  d.collideConnected = enableCollision;
  // Zero frequency leaves stiffness at 0, which Box2D treats as a rigid weld. Above zero only the
  // rotation turns springy; the anchors stay locked together.
  if (frequency > 0.0f)
    b2AngularStiffness(d.stiffness, d.damping, frequency, std::max(0.0f, dampingRatio), a, b);
  return b->GetWorld()->CreateJoint(&d);
}

void FixedJoint2D::SetFrequency(float hertz) {
  if (!std::isfinite(hertz)) return;
  // Negative values become 0, meaning rigid. The change needs a rebuild because Build derives the
  // stiffness from the frequency and both bodies' inertia.
  frequency = std::max(0.0f, hertz);
  MarkDirty();
}

void FixedJoint2D::SetDampingRatio(float ratio) {
  if (!std::isfinite(ratio)) return;
  dampingRatio = std::max(0.0f, ratio);
  MarkDirty();
}

}  // namespace cf
