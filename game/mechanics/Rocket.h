#pragma once
// Rockets and the guns that fire them.
//
// A RocketGun, once its chunk is played (the lasso won or the chunk's lines being drawn), fires a
// rocket from its muzzle `spawn` along its up axis every `cooldown` × 2 seconds of game time
// (it waits `cooldown`, squashes for `cooldown`, fires), so it pauses with the game; while it is
// active a trajectory marker leaves the muzzle every `trajectoryInterval` seconds and shows the
// rockets' path up to the first solid thing. The chunk's win switches it off and hides the markers.
//
// A Rocket flies straight (a dynamic body without gravity, launched by an impulse of `speed`)
// and explodes at its first contact with anything solid but its own gun: every small ball within
// `explosionRange` that nothing solid shields pops. A rocket that meets nothing is removed after
// `maxLifetime` seconds.
#include "engine/events/Event.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "game/mechanics/ChunkPhase.h"
#include "game/mechanics/HazardUtils.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

template <class T>
class Fields;
class AudioSource;
class Body2D;
class Collider2D;

class Rocket : public Component, public BombTrigger {
 public:
  // The spin of the rocket's `body` about its own up axis.
  static constexpr float SpinDegreesPerSecond = 100.0f;
  static constexpr float BlastVolume = 0.5f;

  static void Describe(Fields<Rocket>& f);

  Ref<Body2D> rocketBody;               // defaults to the body on the rocket
  float speed = 10.0f;                  // the launch impulse along the rocket's up axis
  Ref<SceneObject> explosionParticles;  // child effect, inactive: scaled to the range, shown at the blast
  Ref<SceneObject> startParticles;      // child effect left behind at the launch
  Ref<SceneObject> body;                // the mesh that spins
  Ref<Collider2D> rocketCollider;       // defaults to the collider on the rocket
  float explosionRange = 3.0f;          // world units
  float maxLifetime = 8.0f;             // seconds of flight before a rocket that met nothing goes

  // Launches the rocket. `gun` (may be null) is the gun that fired it: the rocket never touches it.
  void Init(SceneObject* gun);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  // Once: the blast, the effect, and the rocket's removal.
  void Explode();
  bool HasExploded() const { return _isHavingCollision; }
  int LastBlastHits() const { return _lastBlastHits; }
  bool IsEndLevelCondition() const { return _isEndLevelCondition; }

 private:
  void Check();

  SessionWatch _sessionData;
  Ref<SceneObject> _gun;
  hazards::RayHits _rayHits{};
  int _lastBlastHits = 0;
  bool _isEndLevelCondition = false;
  bool _isHavingCollision = false;
};

class RocketGun : public Component, public BombTrigger {
 public:
  static constexpr float LaunchVolume = 0.5f;
  static constexpr float SquashShare = 0.8f;  // of `cooldown`, squashing; the rest springs back

  static void Describe(Fields<RocketGun>& f);

  // Raised when the gun stops for good: its trajectory markers go.
  Event<> OnHideTrajectory;

  TemplateRef rocketTemplate;
  TemplateRef trajectoryTemplate;
  Ref<SceneObject> spawn;            // the muzzle (defaults to the gun itself)
  float cooldown = 1.5f;             // seconds of game time
  Ref<SceneObject> meshHolder;       // squashes before each shot
  float trajectoryInterval = 0.35f;  // seconds between two markers
  float trajectoryLifetime = 4.0f;   // a marker that meets nothing goes after this many seconds
  bool isShooting = false;

  void Start() override;
  void OnDestroy() override;

  bool IsDeactivated() const { return _deactivated; }
  int RocketsFired() const { return _fired; }
  // Fires one rocket now (the shooting routine's shot; tests).
  Rocket* Fire();
  // Stops shooting for good and hides the markers.
  void Deactivate();

 private:
  void Check();
  Routine Shooting();
  Routine Aiming();
  void IgnoreGun(SceneObject& other) const;

  SessionWatch _sessionData;
  Ref<AudioSource> _audioSource;  // the shot (its clip)
  RoutineHandle _shootingCoroutine, _aimingCoroutine;
  int _fired = 0;
  bool _deactivated = false;
};

}  // namespace cf
