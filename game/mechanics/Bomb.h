#pragma once
// A bomb placed in a level. It lies where it is put (or rolls, with a dynamic body) until an
// object that sets bombs off touches it (a ball, a weight, a rocket, a rocket gun: BombTrigger);
// then its fuse burns (the `animator`, whose clip calls Explosion() at its end) while the bomb
// shakes, and it explodes: everything within `explosionRange` that a blast can hit
// (BombInteractable: balls, spikes, breakable balks, BombInteractionComponent) and that nothing
// solid shields is hit once. Another bomb's blast does not light it; lines, walls and other bombs
// touching it do nothing.
//
// A bomb that reaches the cup or a connector while the balls fall fails the chunk (they call
// Explode); a connector's dead zone explodes it harmlessly (no damage: only the bomb goes). Once
// its chunk is over nothing lights it any more (Deactivate, through a PostChunkDeactivator).
// At the blast the bomb's look, colliders and body go at once, so what is left of it can neither
// roll into the cup nor be hit; the object itself is removed 2 s later.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/MechanicContracts.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class AudioSource;
class Body2D;
class ParticleSystem;

class Bomb : public Component, public FanTrigger, public Explosive, public Deactivatable {
 public:
  // The animator trigger of the face at lighting, and the fuse clip's event at its end.
  static constexpr const char* ExplosionTrigger = "Explosion";
  static constexpr float DestroyAfterBlastSeconds = 2.0f;
  // The shake while the fuse burns.
  static constexpr float ShakeSeconds = 0.8f;
  static constexpr float ShakeStrength = 0.3f;
  static constexpr float FuseVolume = 0.5f;
  static constexpr float BlastVolume = 0.8f;

  static void Describe(Fields<Bomb>& f);

  // Designer fields.
  Ref<Animator> animator;                  // the fuse; disabled until lit
  Ref<SceneObject> explosionParticles;     // child effect, inactive: detached and shown at the blast
  float explosionRange = 6.6f;             // world units from the bomb's centre
  Ref<Body2D> bombBody;                    // defaults to the body on the bomb
  Ref<ParticleSystem> wickParticleSystem;  // sparks of the burning fuse
  Ref<Animator> faceAnimator;              // optional
  Ref<SceneObject> look;                   // what is seen of the bomb; hidden at the blast
  Ref<SceneObject> rangeIndicator;  // optional ring of radius 1: scaled to the reach, hidden at the blast
  Ref<AudioSource> audioSource;     // the fuse's hiss (its clip)

  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  Body2D* BombBody() const { return bombBody.Get(); }

  // Lights the fuse unless lighting is blocked; blocks it from then on.
  void Light();
  bool IsLit() const { return _lit; }
  // From now on nothing lights the fuse.
  void BlockActivation() override { _blockActivation = true; }
  bool IsActivationBlocked() const { return _blockActivation; }
  // True once Explode ran.
  bool IsExplosionTriggered() const override { return _explosionTriggered; }
  // The end of the fuse (the fuse clip's event): explodes with damage.
  void Explosion() { Explode(true); }
  // Once only. Without damage the bomb is removed at once; with damage it hits what is in range
  // and goes 2 s later.
  void Explode(bool dealDamage) override;
  // Blocks lighting and explodes without damage, unless it already exploded.
  void DestroyWithoutDamage();
  // Its chunk is over: nothing lights it any more.
  void Deactivate() override { BlockActivation(); }
  // Objects the blast hit (for tests and the debug view).
  int LastBlastHits() const { return _lastBlastHits; }

 private:
  void ShowExplosion(bool withSound);
  void RemoveFromPlay();

  bool _blockActivation = false;
  bool _explosionTriggered = false;
  bool _lit = false;
  int _lastBlastHits = 0;
  hazards::RayHits _rayHits{};
};

// Anything a bomb's blast removes: a crate, a plank, a lid. It destroys its own object.
class BombInteractionComponent : public Component, public BombInteractable {
 public:
  void OnBombExplosion(Vec2 bombPosition) override;
};

}  // namespace cf
