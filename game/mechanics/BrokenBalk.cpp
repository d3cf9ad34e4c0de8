/*
 * Wears a balk down by points: a collision with an object that carries BrokenBalkTrigger goes to
 * Hit, which takes the points off and then either shakes the balk through Affected or ends it
 * through Break. A bomb's blast goes straight to Break, whatever is left. maxCollisionCount is
 * both the starting strength and the running remainder. _isDestroyed is never cleared and turns
 * away later hits and blasts, as the balk's own object outlives the break.
 */
#include "game/mechanics/BrokenBalk.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {
namespace {
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;
constexpr float kPieceImpulse = 1.5f;
}  // namespace

void BrokenBalk::Describe(Fields<BrokenBalk>& f) {
  f.Field("maxCollisionCount", &BrokenBalk::maxCollisionCount)
      .AtLeast(1)
      .Field("brokenBalkParts", &BrokenBalk::brokenBalkParts)
      .Field("balkCollider", &BrokenBalk::balkCollider)
      .Field("particleSystem", &BrokenBalk::particleSystem)
      .Field("brokenAudioClip", &BrokenBalk::brokenAudioClip)
      .Field("label", &BrokenBalk::label);
}

void BrokenBalk::Awake() {
  if (!balkCollider) balkCollider = GetComponent<Collider2D>();
  _audioSource = GetComponentInChildren<AudioSource>(true);
  if (AudioSource* s = _audioSource.Get()) s->SetVolume(HitVolume);
  ShowPoints();
}

// A hit can take more than is left: 10 points on a balk with 3 give -7, which is shown as 0.
void BrokenBalk::ShowPoints() {
  if (TextMesh* text = label.Get())
    text->SetText(std::to_string(maxCollisionCount > 0 ? maxCollisionCount : 0));
}

void BrokenBalk::OnCollisionEnter2D(const Collision2D& collision) {
  if (_isDestroyed || !collision.collider) return;
  if (collision.GetObject() && collision.GetObject()->IsDestroying()) return;
  if (BrokenBalkTrigger* t = hazards::FindOnCollider<BrokenBalkTrigger>(collision.collider))
    Hit(t->GetPointsOnBalkHit());
}

void BrokenBalk::Hit(int points) {
  if (_isDestroyed) return;
  // Taken off before the choice below, so points count even when Affected ignores the hit because
  // a shake is still running.
  maxCollisionCount -= points;
  ShowPoints();
  if (maxCollisionCount <= 0)
    Break();
  else
    Affected(points);
}

void BrokenBalk::Affected(int points) {
  if (_affectSequence.IsActive()) return;
  if (ParticleSystem* ps = particleSystem.Get()) ps->Play();
  // Measured against what is left after the hit: 1 point with 9 left gives about 0.22, with 1 left
  // it gives 2. Hit calls this with at least 1 point left; a direct caller must do the same, as
  // the remainder is the divisor.
  const float strength = static_cast<float>(points) / static_cast<float>(maxCollisionCount) * 2.0f;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::ShakePosition(GetTransform(), ShakeSeconds, Vec3(strength, strength, 0.0f), kShakeVibrato,
                                 kShakeRandomness, true));
  // The pieces are joined to the balk's own shake, so everything moves together for the same 0.3
  // s.
  for (const Ref<Body2D>& part : brokenBalkParts)
    if (Body2D* b = part.Get())
      s.Join(Tweens::ShakePosition(b->GetTransform(), ShakeSeconds, Vec3(strength, strength, 0.0f),
                                   kShakeVibrato, kShakeRandomness, true));
  s.SetLink(this);
  _affectSequence = s;
  // A sound still playing is left to finish, so quick hits do not cut it off and restart it.
  if (AudioSource* src = _audioSource.Get(); src && SoundsManager::IsSound() && !src->IsPlaying())
    src->Play();
}

void BrokenBalk::Break() {
  if (_isDestroyed) return;
  _isDestroyed = true;
  // A blast can break a balk with points left: 7 becomes 0, while an overshoot such as -7 stays.
  maxCollisionCount = std::min(maxCollisionCount, 0);
  if (ParticleSystem* ps = particleSystem.Get()) {
    if (!ps->bursts.empty()) ps->bursts.front().count = BreakBurstCount;
    ps->Play();
  }
  // Completed rather than killed, so the shake runs to its end state before physics takes over the
  // pieces.
  if (_affectSequence.IsActive()) _affectSequence.Complete();
  if (Collider2D* c = balkCollider.Get()) c->SetEnabled(false);
  if (TextMesh* text = label.Get()) text->GetObject()->SetActive(false);
  for (const Ref<Body2D>& part : brokenBalkParts) {
    Body2D* b = part.Get();
    if (!b) continue;
    // Has to come before the impulses, since a body that is not dynamic does not respond to them.
    b->SetBodyType(BodyType2D::Dynamic);
    const int a = Random::Range(-3, 3);  // -3 .. 2
    const int up = Random::Range(1, 3);  // 1 .. 2
    // With the factor 1.5 the sideways impulse lies between -4.5 and 3 and the upward one between
    // 1.5 and 3, so every piece starts upwards.
    b->AddForce(Vec2(static_cast<float>(a), static_cast<float>(up)) * kPieceImpulse, ForceMode2D::Impulse);
    b->AddTorque(static_cast<float>(Random::Range(-2, 2)), ForceMode2D::Impulse);  // -2 .. 1
    Ref<SceneObject> piece(b->GetObject());
    Tweens::Scale(b->GetTransform(), 0.0f, PieceShrinkSeconds).SetEase(Ease::InSine).OnComplete([piece] {
      if (SceneObject* o = piece.Get()) Destroy(o);
    });
  }
  if (AudioSource* src = _audioSource.Get(); src && SoundsManager::IsSound()) {
    src->Stop();
    if (brokenAudioClip) src->PlayOneShot(brokenAudioClip);
  }
  hazards::HapticMedium();
  // Switches off this component alone; the object stays active, so the effect and the break clip
  // can play out.
  SetEnabled(false);
}

void BrokenBalk::OnBombExplosion(Vec2) {
  Break();
}

void BrokenBalkTriggerComponent::Describe(Fields<BrokenBalkTriggerComponent>& f) {
  // Hit subtracts these points, so a negative value would make the balk stronger; hence the floor
  // of 0.
  f.Field("pointsOnHit", &BrokenBalkTriggerComponent::pointsOnHit).AtLeast(0);
}

}  // namespace cf
