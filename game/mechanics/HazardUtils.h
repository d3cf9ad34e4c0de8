#pragma once
// What the hazards share: the rate-limited one-shot of a hazard's own audio source, burning a ball,
// the blast of bombs and rockets with its shielding ray test, and the shake of the level camera.
#include <array>
#include <cstdint>
#include <span>

#include "engine/math/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneObject.h"
#include "game/feedback/SoundDelayWait.h"

namespace cf {

class AudioClip;
class AudioSource;
class Scene;
class SmallBall;
class TemplateRef;

namespace hazards {

// How a busy hazard thins out its sound: a one-shot starts only while sound is on and the source
// is idle or the gate has reopened; then the gate closes for a random time in [rearmMin, rearmMax]
// seconds. Pitch and volume are drawn or set per shot. Draws come from the sounds' own generator,
// so switching sound off never changes how a level plays.
struct SoundLimit {
  float pitchMin = 1.0f, pitchMax = 1.0f;
  float volume = 1.0f;
  float rearmMin = 0.05f, rearmMax = 0.1f;
};
// True when the shot played.
bool PlayLimited(AudioSource* source, const AudioClip* clip, PlayGate& gate, const SoundLimit& limit);
// A one-shot at `volume` when sound is on (no gate: for sounds that come once, a blast or a break).
void PlayOnce(AudioSource* source, const AudioClip* clip, float volume, float pitch = 1.0f);

// Burns `ball` (lasers, flamethrowers): a charred copy shrinks away where the ball was and the ball
// itself is removed through its own operation, so it counts once, as a destroyed ball. The copy is
// a look only: no collider, no body, no SmallBall, not on a ball layer and not registered, so no
// cup, connector, bomb or count ever takes it for a ball.
// Returns the copy (null when the ball had nothing to draw).
SceneObject* BurnBall(SmallBall& ball);

// The component T of the thing collider `c` belongs to: on the collider's own object or on one of
// its parents (a gun's barrel, a balk's piece, a ball's collider on a child). Null when none
// carries one (or `c` is null).
template <class T>
T* FindOnCollider(const Collider2D* c) {
  return c ? c->GetObject()->GetComponentInParent<T>() : nullptr;
}

// The buffer of the shielding rays (10 hits, as many as a blast looks at along one ray).
using RayHits = std::array<RaycastHit2D, 10>;

// Whether something solid lies between `from` and `target` (its collider `targetCollider`): a
// ray from `from` to the target as long as their distance in the plane, on every layer outside
// `ignoreMask`. Trigger areas never shield (a gate or a fan column is air), nor does anything
// that a blast hits itself (it carries BombInteractable: a ball, a balk, spikes), nor the target.
bool IsShielded(Vec2 from, Vec2 target, const Collider2D* targetCollider, std::uint32_t ignoreMask,
                RayHits& hits);

// The blasts. Each hits every object within `range` of `center` that carries the blast's contract
// and is not shielded, once, however many colliders it has in range; objects already on their way
// out (popped by an earlier blast of the same step) are left alone. Returns how many were hit.
int BombBlast(Vec2 center, float range, RayHits& hits);
int RocketBlast(Vec2 center, float range, RayHits& hits);

// Shakes the level camera sideways by up to `strength` units for `duration` seconds, fading out.
// A shake while one runs is dropped. The camera only ever moves along x by it, so the stage glides
// and drifts (along y) are untouched, and it ends exactly where it began.
void ShakeCamera(float strength, float duration);

// A copy of the effect template at `position` (world), turned by `rotation`, left to clear itself
// away: by its own AutoDestroyIn, or once its longest particle system has played out. Null when
// the template is unset or does not load.
SceneObject* SpawnEffect(Scene& scene, const TemplateRef& effect, Vec3 position,
                         const Quat& rotation = Quat(1, 0, 0, 0));

// The haptic pulses of the hazards, through the game's throttled service (nothing without one).
void HapticLight();
void HapticMedium();

}  // namespace hazards

}  // namespace cf
