// Stepping: pushing moved transforms to their bodies, the Box2D step with its guarded continuous
// collision, writing poses back, and the trigger stays collected after the step.

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace cf {

namespace {

using StepClock = std::chrono::steady_clock;

constexpr float kTwoPi = 2.0f * kPi;
// The most of a MovePosition / MoveRotation made with velocity in one step: Box2D's own limits
// (b2_maxTranslation, b2_maxRotation) with room to spare.
constexpr float kMaxMoveInStep = 0.75f * b2_maxTranslation;
constexpr float kMaxTurnInStep = 0.75f * b2_maxRotation;

double SecondsBetween(StepClock::time_point a, StepClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The angle equal to `angle` modulo a full turn that is nearest to `reference`, so that a body's
// angle never jumps by a turn (hinge limits measure the difference of two body angles).
float Unwrap(float angle, float reference) {
  float d = std::remainder(angle - reference, kTwoPi);
  return reference + d;
}

}  // namespace

bool WorldImpl::Simulate(float dt) {
  if (!(dt > 0.0f) || !(dt <= 1.0f)) {
    Log::Error("Physics2D.Simulate: the step must be more than 0 and at most 1 second, got " +
               std::to_string(dt));
    return false;
  }
  if (_callbackDepth > 0 || _inStep) {
    Log::Error("Physics2D.Simulate: called from inside a contact callback; ignored");
    return false;
  }
  const StepClock::time_point started = StepClock::now();
  ApplySettings();
  RefreshListenMasks();
  const std::size_t mark = _immediate.size();
  FlushDirtyShapes();
  float maxTravel = 0.0f;
  PushTransforms(dt, maxTravel);
  for (std::size_t i = 0; i < _joints.size(); ++i) SyncJoint(*_joints[i]);
  DeliverImmediate(mark, _cancelled.size());
  ApplyMoves(dt);
  for (BodyRec* r : _moving) maxTravel = std::max(maxTravel, glm::length(r->moveVelocity) * dt);

  const PhysicsSettings& s = PhysicsSettings::Current();
  const bool continuous = s.continuous == ContinuousMode::Always ||
                          (s.continuous == ContinuousMode::Adaptive && maxTravel > s.continuousThreshold);
  if (s.continuous == ContinuousMode::Guarded && maxTravel > s.continuousThreshold)
    Guard(dt, s.continuousThreshold);
  world.SetContinuousPhysics(continuous);
  stats.continuous = continuous;
  _stays.clear();
  _inStep = true;
  // Stays are looked for on every touching contact, so only while some component could hear one.
  _collectStays = Component::LiveWithCallback(kCallbackCollisionStay) > 0;
  _sparingSweeps = continuous && s.continuous == ContinuousMode::Adaptive;
  _sweepThreshold = s.continuousThreshold;
  _stepDt = dt;
  const StepClock::time_point box2dStarted = StepClock::now();
  world.Step(dt, s.velocityIterations, s.positionIterations);
  stats.box2dSeconds += SecondsBetween(box2dStarted, StepClock::now());
  _collectStays = false;
  _inStep = false;
  // Box2D enables every contact again when it next updates it; contacts of bodies that fell
  // asleep in this step would wait for that, so they are enabled here.
  for (b2Contact* c : _unswept) c->SetEnabled(true);
  _unswept.clear();
  // One walk over every body after the step: the awake ones that move are collected, and those
  // whose centre went into a wall are put back on its near side (Guarded mode).
  CollectAwake(s.continuous == ContinuousMode::Guarded, s.continuousThreshold);
  for (const Held& h : _held) {
    // As after MovePosition: the body keeps its own velocity and what the step added to it.
    const b2Vec2 v = h.body->GetLinearVelocity();
    SetVelocityAfterStep(h.body, ToB2(h.saved + (FromB2(v) - h.used)));
  }
  _held.clear();
  RestoreMoves();
  ++stats.steps;

  WriteBack();
  CollectTriggerStays();
  stats.events = 0;
  for (const PendingEvent& e : _queue) stats.events += e.cancelled ? 0 : 1;
  stats.stays = static_cast<int>(_stays.size());
  stats.bodies = static_cast<int>(_bodies.size());
  stats.contacts = world.GetContactCount();
  DeliverQueue();
  DeliverStays();
  AddSimulateTime(SecondsBetween(started, StepClock::now()));
  return true;
}

void WorldImpl::AddSimulateTime(double seconds) {
  stats.simulateSeconds += seconds;
  const Clock* clock = Time::Current();
  const std::int64_t fixedStep = clock && clock->InFixedStep() ? clock->fixedStepCount : -1;
  if (fixedStep < 0 || fixedStep != _timedFixedStep) _fixedStepSeconds = 0.0;
  _timedFixedStep = fixedStep;
  _fixedStepSeconds += seconds;
  stats.worstFixedStepSeconds = std::max(stats.worstFixedStepSeconds, _fixedStepSeconds);
}

void WorldImpl::SyncTransforms() {
  if (_inStep) return;
  const std::size_t mark = _immediate.size();
  FlushDirtyShapes();
  float unused = 0.0f;
  PushTransforms(0.0f, unused);
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::PrepareForQuery() {
  if (_dirty.empty() || _inStep) return;
  const std::size_t mark = _immediate.size();
  FlushDirtyShapes();
  DeliverImmediate(mark, _cancelled.size());
}

void WorldImpl::PushTransforms(float dt, float& maxTravel) {
  const float g = glm::length(_gravity);
  stats.pushed = 0;
  stats.caught = 0;
  for (std::size_t bi = 0; bi < _bodies.size(); ++bi) {
    BodyRec* rec = _bodies[bi];
    b2Body* b = rec->body;
    Transform& t = *rec->transform;
    const bool changed = t.HasChanged();
    bool poseChanged = false, shapeChanged = false, shrank = false;
    if (changed) {
      t.ClearChanged();
      const Vec3 p = t.Position();
      float angle = math::ZAngle(t.Rotation()) * kDeg2Rad;
      if (math::IsFinite(p) && math::IsFinite(angle)) {
        rec->lastZ = p.z;
        angle = Unwrap(angle, rec->lastAngle);
        const b2Vec2 cur = b->GetPosition();
        if (cur.x != p.x || cur.y != p.y || b->GetAngle() != angle) {
          rec->lastPos = Vec2(p.x, p.y);
          rec->lastAngle = angle;
          rec->lastRot.Set(angle);
          poseChanged = true;
        }
      } else if (!rec->reportedBadPose) {
        rec->reportedBadPose = true;
        Log::Error("Physics: \"" + rec->object->Name() +
                   "\" was moved to a non-finite pose; its body stays where it was");
      }
    }
    for (std::size_t ci = 0; (changed || rec->childColliders > 0) && ci < rec->colliders.size(); ++ci) {
      Collider2D* c = rec->colliders[ci];
      bool moved = changed;
      if (c->GetObject() != rec->object) {
        Transform& ct = c->GetTransform();
        moved = ct.HasChanged();
        ct.ClearChanged();
      }
      if (!moved) continue;
      const ColliderPlacement pl = PlacementOf(*c, *rec);
      if (pl == c->_built) continue;
      shrank = BuildFixtures(*c) || shrank;
      shapeChanged = true;
    }
    if (shapeChanged) ApplyMassData(*rec);
    if (poseChanged || shapeChanged) {
      ++stats.pushed;
      if (shrank)
        Refit(b, ToB2(rec->lastPos), rec->lastAngle);
      else
        b->SetTransform(ToB2(rec->lastPos), rec->lastAngle);
      if (b->GetType() != b2_staticBody) b->SetAwake(true);
      WakeContacts(b);
    }
    if (b->GetType() != b2_staticBody && b->IsAwake() && b->IsEnabled()) {
      float speed = b->GetLinearVelocity().Length();
      if (b->GetType() == b2_dynamicBody) speed += g * std::fabs(b->GetGravityScale()) * dt;
      maxTravel = std::max(maxTravel, speed * dt);
    }
  }
}

void WorldImpl::ApplyMoves(float dt) {
  for (BodyRec* r : _moving) {
    b2Body* b = r->body;
    r->moved = false;
    if (!r->hasMoveTarget && !r->hasRotationTarget) continue;
    if (b->GetType() == b2_staticBody || !b->IsEnabled()) {
      r->hasMoveTarget = r->hasRotationTarget = false;
      continue;
    }
    r->savedVelocity = FromB2(b->GetLinearVelocity());
    r->savedAngular = b->GetAngularVelocity();
    r->moveVelocity = r->savedVelocity;
    r->moveAngular = r->savedAngular;
    // Box2D slows a body that would go further in one step than it allows (2 units, a quarter
    // turn), so such a move would end short and the cut would look like a push from the step.
    // The part of a move beyond what one step may carry is made at once; the rest, with a margin
    // for what gravity and contacts add, is made with the velocity, pushing what is in the way.
    Vec2 delta(0.0f);
    float turn = 0.0f;
    if (r->hasMoveTarget) delta = r->moveTarget - FromB2(b->GetPosition());
    if (r->hasRotationTarget) turn = Unwrap(r->rotationTarget, b->GetAngle()) - b->GetAngle();
    const float length = glm::length(delta);
    if (length > kMaxMoveInStep || std::fabs(turn) > kMaxTurnInStep) {
      const Vec2 stepped = length > kMaxMoveInStep ? delta * (kMaxMoveInStep / length) : delta;
      const float turned = std::clamp(turn, -kMaxTurnInStep, kMaxTurnInStep);
      b->SetTransform(b->GetPosition() + ToB2(delta - stepped), b->GetAngle() + (turn - turned));
      delta = stepped;
      turn = turned;
    }
    if (r->hasMoveTarget) r->moveVelocity = delta / dt;
    if (r->hasRotationTarget) r->moveAngular = turn / dt;
    b->SetLinearVelocity(ToB2(r->moveVelocity));
    b->SetAngularVelocity(r->moveAngular);
    b->SetAwake(true);
    r->moved = true;
    r->hasMoveTarget = r->hasRotationTarget = false;
  }
}

namespace {

// The nearest wall along a ray that a body's shapes collide with: static or kinematic, solid,
// and on a layer the body's layer collides with.
struct WallRay final : b2RayCastCallback {
  const std::uint32_t* matrix = nullptr;
  int layer = 0;
  float fraction = 2.0f;
  b2Vec2 normal{0.0f, 0.0f};
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& n, float t) override {
    if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody) return -1.0f;
    if (!((matrix[static_cast<std::size_t>(layer)] >> f->GetFilterData().categoryBits) & 1u)) return -1.0f;
    if (t < fraction) {
      fraction = t;
      normal = n;
    }
    return t;
  }
};

}  // namespace

void WorldImpl::Guard(float dt, float threshold) {
  const b2Vec2 g = world.GetGravity();
  for (BodyRec* rec : _bodies) {
    b2Body* b = rec->body;
    if (b->GetType() != b2_dynamicBody || !b->IsAwake() || !b->IsEnabled() || b->IsBullet()) continue;
    if (rec->inMoveList || rec->extent <= 0.0f || rec->extent > 1.0f || !b->GetFixtureList()) continue;
    // Where the step will carry the centre: Box2D adds gravity to the velocity before moving.
    const b2Vec2 v0 = b->GetLinearVelocity();
    const b2Vec2 v = v0 + dt * b->GetGravityScale() * g;
    const float travel = v.Length() * dt;
    if (travel <= threshold) continue;
    const float radius = rec->extent;
    const b2Vec2 dir = (1.0f / v.Length()) * v;
    const b2Vec2 from = b->GetWorldCenter();
    WallRay ray;
    ray.matrix = _matrix;
    ray.layer = b->GetFixtureList()->GetFilterData().categoryBits;
    b2RayCastInput in;
    in.p1 = from;
    in.p2 = from + (travel + radius) * dir;
    in.maxFraction = 1.0f;
    if (travel <= 1.5f * rec->lastTravel + threshold) {
      // Box2D grows a moving body's broad-phase box ahead of it by several steps of its motion,
      // so every wall it can reach in this step already has a contact with it.
      for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
        b2Fixture* f =
            e->contact->GetFixtureA()->GetBody() == b ? e->contact->GetFixtureB() : e->contact->GetFixtureA();
        b2RayCastOutput out;
        if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody || !f->RayCast(&out, in, 0)) continue;
        if (out.fraction < ray.fraction) {
          ray.fraction = out.fraction;
          ray.normal = out.normal;
        }
      }
    } else {
      // Much faster than in the last step (an impulse, a teleport): look through the world.
      world.RayCast(&ray, in.p1, in.p2);
    }
    if (ray.fraction > 1.0f) continue;
    const float cosn = -b2Dot(dir, ray.normal);
    if (cosn <= 0.0f) continue;
    const float d = ray.fraction * (travel + radius);
    const float gap = d * cosn - radius;   // between the body's surface and the wall, across it
    if (gap < b2_polygonRadius) continue;  // already touching: the solver holds it this step
    const float depth = travel * cosn - gap;
    if (depth <= 0.5f * radius) continue;  // a shallow dip the solver pushes back out of
    // Stop the centre where the surface just meets the wall; the impact is solved next step, at
    // the full speed the body keeps.
    const float allowed = std::max(0.0f, (gap - 0.5f * b2_polygonRadius) / cosn);
    const b2Vec2 used = (allowed / dt) * dir - dt * b->GetGravityScale() * g;
    _held.push_back({b, FromB2(v0), FromB2(used)});
    b->SetLinearVelocity(used);
  }
}

void WorldImpl::CollectAwake(bool catchPassedWalls, float threshold) {
  _awake.clear();
  for (BodyRec* rec : _bodies) {
    b2Body* b = rec->body;
    if (b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
    if (catchPassedWalls) CatchPassedWall(*rec, threshold);
    _awake.push_back(rec);
  }
}

void WorldImpl::SetVelocityAfterStep(b2Body* b, const b2Vec2& v) {
  // Box2D wakes a body that is given a velocity; one that slept already must still be written back.
  const bool wasAwake = b->IsAwake();
  b->SetLinearVelocity(v);
  if (!wasAwake && b->IsAwake())
    if (BodyRec* rec = RecOf(b)) _awake.push_back(rec);
}

void WorldImpl::CatchPassedWall(BodyRec& rec, float threshold) {
  // A body can still be sent fast at a wall inside the step (a ball knocked by another). If its
  // centre went into a wall on the way, it is put back on the near side, its motion into the wall
  // taken out: the sweep Box2D would have made, done only for the few that need it.
  b2Body* b = rec.body;
  if (b->GetType() != b2_dynamicBody || b->IsBullet()) return;
  if (rec.extent <= 0.0f || rec.extent > 1.0f || !b->GetFixtureList()) return;
  const b2Vec2 from = ToB2(rec.lastPos), to = b->GetPosition();
  if (b2DistanceSquared(from, to) <= threshold * threshold) return;
  // Box2D has just grown the body's broad-phase box over the whole way it went, so every wall
  // on that way has a contact with it.
  b2RayCastInput in;
  in.p1 = from;
  in.p2 = to;
  in.maxFraction = 1.0f;
  WallRay ray;
  for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
    b2Fixture* f =
        e->contact->GetFixtureA()->GetBody() == b ? e->contact->GetFixtureB() : e->contact->GetFixtureA();
    b2RayCastOutput out;
    if (f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody || !f->RayCast(&out, in, 0)) continue;
    if (out.fraction < ray.fraction) {
      ray.fraction = out.fraction;
      ray.normal = out.normal;
    }
  }
  if (ray.fraction > 1.0f) return;
  const b2Vec2 hit = from + ray.fraction * (to - from);
  b->SetTransform(hit + (rec.extent + 0.5f * b2_polygonRadius) * ray.normal, b->GetAngle());
  const b2Vec2 v = b->GetLinearVelocity();
  const float into = b2Dot(v, ray.normal);
  if (into < 0.0f) b->SetLinearVelocity(v - into * ray.normal);
  ++stats.caught;
}

void WorldImpl::RestoreMoves() {
  for (BodyRec* r : _moving) {
    r->inMoveList = false;
    if (!r->moved) continue;
    r->moved = false;
    // The body's own velocity carries on, with whatever the step added to it (gravity, contacts).
    b2Body* b = r->body;
    Vec2 v = r->savedVelocity + (FromB2(b->GetLinearVelocity()) - r->moveVelocity);
    float w = r->savedAngular + (b->GetAngularVelocity() - r->moveAngular);
    if (b->GetType() == b2_kinematicBody) {
      // Nothing in a step changes a kinematic body's velocity: it keeps exactly its own.
      v = r->savedVelocity;
      w = r->savedAngular;
    }
    SetVelocityAfterStep(b, ToB2(v));
    const bool wasAwake = b->IsAwake();
    b->SetAngularVelocity(w);
    if (!wasAwake && b->IsAwake()) _awake.push_back(r);
  }
  _moving.clear();
}

void WorldImpl::WriteBack() {
  // Balls share a parent: its inverse pose is taken once per pass, not once per ball.
  Transform::ParentInverse parentInverse;
  for (BodyRec* rec : _awake) {
    b2Body* b = rec->body;
    const b2Vec2 p = b->GetPosition();
    const float a = b->GetAngle();
    if (p.x != rec->lastPos.x || p.y != rec->lastPos.y || a != rec->lastAngle) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(a)) {
        // Something Box2D was given went bad; put the body back before it spreads.
        b->SetTransform(ToB2(rec->lastPos), rec->lastAngle);
        b->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        b->SetAngularVelocity(0.0f);
        if (!rec->reportedBadPose) {
          rec->reportedBadPose = true;
          Log::Error("Physics: the body of \"" + rec->object->Name() + "\" reached a non-finite pose; reset");
        }
      } else {
        Transform& t = *rec->transform;
        // The world rotation without the world matrix, which nothing here needs: the position
        // comes from Box2D and z stays where the game put it.
        Quat q = t.RotationOnly();
        const b2Rot& r = b->GetTransform().q;
        if (a != rec->lastAngle) {
          // The turn since the last write-back, about z, from the two rotations Box2D already
          // holds: cos and sin of the turn, then its half-angle quaternion.
          const b2Rot& r0 = rec->lastRot;
          const float cd = r.c * r0.c + r.s * r0.s;
          const float sd = r.s * r0.c - r.c * r0.s;
          const float w = std::sqrt(std::max(0.0f, 0.5f * (1.0f + cd)));
          const Quat turn = w > 1e-3f ? Quat(w, 0.0f, 0.0f, 0.5f * sd / w)
                                      : glm::angleAxis(a - rec->lastAngle, Vec3(0.0f, 0.0f, 1.0f));
          q = turn * q;
        }
        t.SetPoseFromSystem(Vec3(p.x, p.y, rec->lastZ), q, parentInverse);
        if (t.ChildCount() > 0) parentInverse.Reset();  // it may be the parent of the next
        rec->lastTravel = glm::length(Vec2(p.x, p.y) - rec->lastPos);
        rec->lastPos = Vec2(p.x, p.y);
        rec->lastAngle = a;
        rec->lastRot = r;
      }
    }
  }
  stats.awakeBodies = static_cast<int>(_awake.size());
}

void WorldImpl::CollectTriggerStays() {
  if (Component::LiveWithCallback(kCallbackTriggerStay) == 0) return;
  for (const TriggerPair& p : _pairs) {
    Collider2D* T = ResolveAs<Collider2D>(p.trigger);
    Collider2D* O = ResolveAs<Collider2D>(p.representative);
    if (!T || !O || !T->_rec || !O->_rec) continue;
    const b2Body* bt = T->_rec->body;
    const b2Body* bo = O->_rec->body;
    const bool activeT = bt->GetType() != b2_staticBody && bt->IsAwake();
    const bool activeO = bo->GetType() != b2_staticBody && bo->IsAwake();
    if (!activeT && !activeO) continue;
    if (!((ListenMask(*T) | ListenMask(*O)) & 8u)) continue;
    PendingEvent& e = _stays.emplace_back();
    e = PendingEvent();
    e.kind = PendingEvent::TriggerStay;
    SideOf(*T, e.a);
    SideOf(*O, e.b);
    e.otherBodyKey = p.otherBody;
    e.relativeVelocity = FromB2(bo->GetLinearVelocity() - bt->GetLinearVelocity());
  }
}

}  // namespace cf
