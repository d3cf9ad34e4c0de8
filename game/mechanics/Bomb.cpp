/*
 * Takes a bomb from first touch to blast: contact with an object that sets bombs off lights it,
 * the fuse runs, and Explode hits the surroundings and clears the bomb away. Two one-way flags
 * steer this: _blockActivation stops lighting, and _explosionTriggered lets a single explosion
 * through. Explode sets both, so a bomb that has gone off can no longer be lit. Animators,
 * particles, sound and ring are tested before use, so a bomb without them still works.
 */
#include "game/mechanics/Bomb.h"

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Tween.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {

namespace {
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;
// The camera's jolt at a blast.
constexpr float kCameraShakeStrength = 0.35f;
constexpr float kCameraShakeSeconds = 0.45f;
}  // namespace

void Bomb::Describe(Fields<Bomb>& f) {
  f.Field("animator", &Bomb::animator)
      .Field("explosionParticles", &Bomb::explosionParticles)
      .Field("explosionRange", &Bomb::explosionRange)
      .AtLeast(0.0f)
      .Field("bombBody", &Bomb::bombBody)
      .Field("wickParticleSystem", &Bomb::wickParticleSystem)
      .Field("faceAnimator", &Bomb::faceAnimator)
      .Field("look", &Bomb::look)
      .Field("rangeIndicator", &Bomb::rangeIndicator)
      .Field("audioSource", &Bomb::audioSource);
}

void Bomb::Awake() {
  if (!bombBody) bombBody = GetComponent<Body2D>();
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  // An enabled fuse would play its clip from the start and reach the explosion event with nothing
  // having touched the bomb.
  if (Animator* fuse = animator.Get()) fuse->SetEnabled(false);
  if (SceneObject* fx = explosionParticles.Get()) fx->SetActive(false);
  if (SceneObject* ring = rangeIndicator.Get()) {
    Transform& t = ring->GetTransform();
    // The ring has radius 1, so its local scale is the range itself: 6.6 by default. The z scale
    // stays as it was.
    t.SetLocalScale(Vec3(explosionRange, explosionRange, t.LocalScale().z));
  }
}

void Bomb::OnCollisionEnter2D(const Collision2D& collision) {
  if (_blockActivation) return;
  if (hazards::FindOnCollider<BombTrigger>(collision.collider)) Light();
}

void Bomb::Light() {
  if (_blockActivation) return;
  // Set before the effects start, so a second touch during the fuse cannot restart the shake or
  // the hiss.
  _blockActivation = true;
  _lit = true;
  if (Animator* fuse = animator.Get()) fuse->SetEnabled(true);
  if (Animator* face = faceAnimator.Get()) face->SetTrigger(ExplosionTrigger);
  if (ParticleSystem* wick = wickParticleSystem.Get()) wick->Play();
  if (AudioSource* source = audioSource.Get(); source && SoundsManager::IsSound()) {
    source->SetVolume(FuseVolume);
    source->Play();
  }
  Tweens::ShakePosition(GetTransform(), ShakeSeconds, Vec3(ShakeStrength), kShakeVibrato, kShakeRandomness,
                        true);
  // Without a fuse clip nothing would ever set the bomb off: it goes at the end of the shake.
  if (!animator) {
    // The delay is not tied to the bomb, so its callback goes through a Ref that gives null once
    // the bomb is gone. A bomb that exploded earlier but still awaits removal is turned away by
    // the flag in Explode.
    Ref<Bomb> self(this);
    Tweens::Delay(ShakeSeconds).OnComplete([self] {
      if (Bomb* b = self.Get()) b->Explosion();
    });
  }
}

void Bomb::Explode(bool dealDamage) {
  if (_explosionTriggered) return;
  // Set ahead of the blast, so a call that comes back here while the blast is being dealt returns
  // at once.
  _explosionTriggered = true;
  _blockActivation = true;
  if (!dealDamage) {
    // The effect and its sound still play here; the hits, the camera shake and the haptic are what
    // a harmless explosion leaves out.
    ShowExplosion(true);
    Destroy(GetObject());
    return;
  }
  const Vec3 p = GetTransform().Position();
  // Out of play first: the bomb's own collider must not stand in the blast's way, and what is left
  // of it must not roll on.
  RemoveFromPlay();
  _lastBlastHits = hazards::BombBlast(Vec2(p.x, p.y), explosionRange, _rayHits);
  ShowExplosion(true);
  hazards::ShakeCamera(kCameraShakeStrength, kCameraShakeSeconds);
  hazards::HapticMedium();
  Destroy(GetObject(), DestroyAfterBlastSeconds);
}

void Bomb::DestroyWithoutDamage() {
  _blockActivation = true;
  if (!_explosionTriggered) Explode(false);
}

void Bomb::ShowExplosion(bool withSound) {
  SceneObject* fx = explosionParticles.Get();
  if (!fx) return;
  // Detached in place, because a child effect would vanish with the bomb, which in the harmless
  // case is destroyed right after this call.
  fx->GetTransform().SetParent(nullptr, true);
  fx->SetActive(true);
  if (withSound)
    if (AudioSource* bang = fx->GetComponent<AudioSource>())
      hazards::PlayOnce(bang, bang->Clip(), BlastVolume);
  // An effect that does not say when it goes is cleared away with the bomb's remains.
  Destroy(fx, DestroyAfterBlastSeconds + 0.5f);
}

void Bomb::RemoveFromPlay() {
  // The fuse shake moves this same transform and may still be running if Explode was called before
  // the fuse ended.
  Tweens::Kill(GetTransform());
  if (Animator* fuse = animator.Get()) fuse->SetEnabled(false);
  if (ParticleSystem* wick = wickParticleSystem.Get()) wick->Stop();
  if (AudioSource* source = audioSource.Get()) source->Stop();
  if (SceneObject* seen = look.Get()) seen->SetActive(false);
  if (SceneObject* ring = rangeIndicator.Get()) ring->SetActive(false);
  std::vector<Collider2D*> colliders;
  GetObject()->GetComponentsInChildren<Collider2D>(colliders, true);
  for (Collider2D* c : colliders) c->SetEnabled(false);
  if (Body2D* body = bombBody.Get()) body->SetSimulated(false);
}

void BombInteractionComponent::OnBombExplosion(Vec2) {
  Destroy(GetObject());
}

}  // namespace cf
