/*
 * Drives a gun and the rockets it launches. Session changes reach RocketGun::Check, which starts
 * two endless routines: Shooting, which ends each round in Fire, and Aiming, which sends out
 * trajectory markers. Fire creates the rocket, turns off its contacts with the gun and then calls
 * Init, which launches it. From there the rocket looks after itself until a contact leads to
 * Explode or its lifetime runs out. Deactivate stops both routines and tells the markers to hide.
 */
#include "game/mechanics/Rocket.h"

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenWait.h"
#include "game/core/SessionData.h"
#include "game/drawing/TrajectoryObject.h"

namespace cf {
namespace {

constexpr float kEffectLifetime = 2.0f;
constexpr float kCameraShakeStrength = 0.15f;
constexpr float kCameraShakeSeconds = 0.25f;

// Frees an effect from its parent, keeping its place in the world, so that it outlives the rocket,
// then shows it and removes it after kEffectLifetime seconds. Null is ignored.
void Detach(SceneObject* fx) {
  if (!fx) return;
  fx->GetTransform().SetParent(nullptr, true);
  fx->SetActive(true);
  Destroy(fx, kEffectLifetime);
}

}  // namespace

// ---- rocket ----

void Rocket::Describe(Fields<Rocket>& f) {
  f.Field("rocketBody", &Rocket::rocketBody)
      .Field("speed", &Rocket::speed)
      .Field("explosionParticles", &Rocket::explosionParticles)
      .Field("startParticles", &Rocket::startParticles)
      .Field("body", &Rocket::body)
      .Field("rocketCollider", &Rocket::rocketCollider)
      .Field("explosionRange", &Rocket::explosionRange)
      .AtLeast(0.0f)
      .Field("maxLifetime", &Rocket::maxLifetime)
      .AtLeast(0.0f);
}

void Rocket::Awake() {
  if (!rocketBody) rocketBody = GetComponent<Body2D>();
  if (!rocketCollider) rocketCollider = GetComponent<Collider2D>();
  if (SceneObject* fx = explosionParticles.Get()) fx->SetActive(false);
}

void Rocket::Init(SceneObject* gun) {
  _gun = gun;
  if (_sessionData.Start([this] { Check(); })) Check();
  if (Body2D* b = rocketBody.Get()) {
    const Vec3 up = GetTransform().Up();
    // An impulse changes velocity by its size divided by the mass: with speed 10, a body of mass 2
    // leaves at 5 units per second.
    b->AddForce(Vec2(up.x, up.y) * speed, ForceMode2D::Impulse);
  }
  if (SceneObject* fx = explosionParticles.Get()) fx->GetTransform().SetLocalScale(Vec3(explosionRange));
  Detach(startParticles.Get());
  startParticles.Reset();
  // A lifetime of 0 sets no limit, and the rocket then flies until it hits something.
  if (maxLifetime > 0.0f) Destroy(GetObject(), maxLifetime);
}

void Rocket::OnDestroy() {
  _sessionData.Stop();
}

// Latches: once a win or a fail has been seen the flag stays set, and Explode then leaves out the
// haptic tick.
void Rocket::Check() {
  const SessionData* s = _sessionData.Session();
  if (s &&
      (s->IsBorderPhaseState(BorderPhaseState::Success) || s->IsBorderPhaseState(BorderPhaseState::Fail)))
    _isEndLevelCondition = true;
}

void Rocket::Update() {
  // Multiplying on the right turns the mesh about its own y axis, whatever way it already faces. A
  // frame of 0.02 seconds adds 2 degrees.
  if (SceneObject* spinning = body.Get())
    spinning->GetTransform().SetLocalRotation(
        spinning->GetTransform().LocalRotation() *
        math::AngleAxis(SpinDegreesPerSecond * Time::DeltaTime(), Vec3(0, 1, 0)));
}

void Rocket::OnCollisionEnter2D(const Collision2D& collision) {
  if (_isHavingCollision || !collision.collider) return;
  // Its own gun never sets it off (it leaves from inside the gun's muzzle).
  if (SceneObject* gun = _gun.Get()) {
    const Transform& other = collision.collider->GetTransform();
    // IgnoreGun has already switched off contacts with the colliders the gun had at launch; this
    // test also covers the ones it gains later.
    if (other.GetObject() == gun || other.IsChildOf(&gun->GetTransform())) return;
  }
  Explode();
}

void Rocket::Explode() {
  if (_isHavingCollision) return;
  // Set before anything else happens, so a further contact or call during the blast returns at
  // once.
  _isHavingCollision = true;
  if (Collider2D* c = rocketCollider.Get()) c->SetEnabled(false);
  const Vec3 p = GetTransform().Position();
  _lastBlastHits = hazards::RocketBlast(Vec2(p.x, p.y), explosionRange, _rayHits);
  if (_lastBlastHits > 0 && !_isEndLevelCondition) hazards::HapticLight();
  if (SceneObject* fx = explosionParticles.Get()) {
    // This has to come before the rocket is destroyed, or the effect and the sound source on it
    // would go too.
    Detach(fx);
    if (AudioSource* bang = fx->GetComponent<AudioSource>())
      hazards::PlayOnce(bang, bang->Clip(), BlastVolume);
  }
  hazards::ShakeCamera(kCameraShakeStrength, kCameraShakeSeconds);
  Destroy(GetObject());
}

// ---- gun ----

void RocketGun::Describe(Fields<RocketGun>& f) {
  f.Field("rocketTemplate", &RocketGun::rocketTemplate)
      .Field("trajectoryTemplate", &RocketGun::trajectoryTemplate)
      .Field("spawn", &RocketGun::spawn)
      .Field("cooldown", &RocketGun::cooldown)
      .AtLeast(0.05f)
      .Field("meshHolder", &RocketGun::meshHolder)
      .Field("trajectoryInterval", &RocketGun::trajectoryInterval)
      .AtLeast(0.05f)
      .Field("trajectoryLifetime", &RocketGun::trajectoryLifetime)
      .AtLeast(0.0f);
}

void RocketGun::Start() {
  _audioSource = GetComponent<AudioSource>();
  if (_sessionData.Start([this] { Check(); })) Check();
}

void RocketGun::OnDestroy() {
  _sessionData.Stop();
}

// Runs on each session change. Once shooting, the gun ignores everything but the win in its own
// chunk; a fail does not stop it.
void RocketGun::Check() {
  const SessionData* s = _sessionData.Session();
  if (_deactivated || !s) return;
  const bool inChunk = InCurrentChunk(*s, *GetObject());
  if (inChunk && s->IsBorderPhaseState(BorderPhaseState::Success)) {
    Deactivate();
    return;
  }
  const bool playing =
      s->IsLassoPhaseState(LassoPhaseState::Success) || s->IsBorderPhaseState(BorderPhaseState::Draw);
  if (playing && !isShooting && inChunk) {
    // Later session changes find this set and do not start a second pair of routines.
    isShooting = true;
    _shootingCoroutine = StartRoutine(Shooting());
    if (trajectoryTemplate.IsSet()) _aimingCoroutine = StartRoutine(Aiming());
  }
}

void RocketGun::Deactivate() {
  if (_deactivated) return;
  _deactivated = true;
  _sessionData.Stop();
  StopRoutine(_shootingCoroutine);
  StopRoutine(_aimingCoroutine);
  isShooting = false;
  if (SceneObject* mesh = meshHolder.Get()) {
    // Stopping the routine does not undo a squash in progress, so the tween is killed and the mesh
    // put back to full size.
    Tweens::Kill(mesh->GetTransform());
    mesh->GetTransform().SetLocalScale(Vec3(1.0f));
  }
  OnHideTrajectory.Raise();
}

Routine RocketGun::Shooting() {
  while (true) {
    // Game time: a paused game holds the gun too.
    co_await WaitSeconds(cooldown);
    if (SceneObject* mesh = meshHolder.Get()) {
      // With a cooldown of 1.5 the squash takes 0.8 × 1.5 = 1.2 seconds and the spring back 0.3,
      // so together with the wait above a shot leaves every 3 seconds.
      Sequence squash = Tweens::NewSequence();
      squash.Append(Tweens::Scale(mesh->GetTransform(), Vec3(1.2f, 0.75f, 1.0f), SquashShare * cooldown))
          .Append(Tweens::Scale(mesh->GetTransform(), Vec3(1.0f), (1.0f - SquashShare) * cooldown));
      co_await WaitFor(squash);
    } else {
      // Without a mesh the gun waits just as long, which keeps its rate of fire the same.
      co_await WaitSeconds(cooldown);
    }
    Fire();
  }
}

Routine RocketGun::Aiming() {
  while (true) {
    const Template* t = trajectoryTemplate.Get();
    // The muzzle is looked up anew for each marker, so a moving gun is followed. It gives only the
    // position; the direction is the gun's own rotation, as in Fire.
    const Transform& muzzle = spawn ? spawn->GetTransform() : GetTransform();
    if (SceneObject* marker =
            t ? Instantiate(*GetScene(), *t, muzzle.Position(), GetTransform().Rotation()) : nullptr) {
      IgnoreGun(*marker);
      if (auto* m = marker->GetComponent<TrajectoryObject>()) m->SetHideListener(this, OnHideTrajectory);
      // With a marker every 0.35 seconds living for 4, about 11 or 12 exist at once. A lifetime of
      // 0 sets no timed removal.
      if (trajectoryLifetime > 0.0f) Destroy(marker, trajectoryLifetime);
    }
    co_await WaitSeconds(trajectoryInterval);
  }
}

// Returns null when there is no template or its object has no Rocket; such an object is destroyed
// again and not counted as a shot.
Rocket* RocketGun::Fire() {
  const Template* t = rocketTemplate.Get();
  if (!t) return nullptr;
  const Transform& muzzle = spawn ? spawn->GetTransform() : GetTransform();
  SceneObject* obj = Instantiate(*GetScene(), *t, muzzle.Position(), GetTransform().Rotation());
  Rocket* rocket = obj ? obj->GetComponent<Rocket>() : nullptr;
  if (!rocket) {
    if (obj) Destroy(obj);
    return nullptr;
  }
  // Must precede Init, since the rocket starts inside the gun and would otherwise touch it as it
  // is launched.
  IgnoreGun(*obj);
  rocket->Init(GetObject());
  ++_fired;
  if (AudioSource* shot = _audioSource.Get()) hazards::PlayOnce(shot, shot->Clip(), LaunchVolume);
  return rocket;
}

// Contacts are ignored pair by pair, so every collider of the gun is matched with every one of the
// other object: 3 and 2 make 6 pairs.
void RocketGun::IgnoreGun(SceneObject& other) const {
  std::vector<Collider2D*> mine, theirs;
  GetObject()->GetComponentsInChildren<Collider2D>(mine, true);
  other.GetComponentsInChildren<Collider2D>(theirs, true);
  for (Collider2D* a : mine)
    for (Collider2D* b : theirs) Physics2D::IgnoreCollision(*a, *b, true);
}

}  // namespace cf
