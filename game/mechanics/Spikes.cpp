/*
 * Filters contacts by ball layer, by component and then by side before popping a ball; a bomb's
 * blast skips those tests and swaps the object for its effect.
 */
#include "game/mechanics/Spikes.h"

#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {

void Spikes::Describe(Fields<Spikes>& f) {
  f.Field("spikeParticles", &Spikes::spikeParticles);
}

bool Spikes::IsOnSpikesSide(Vec2 ballPosition) const {
  const Vec3 p = GetTransform().Position();
  const Vec3 up = GetTransform().Up();
  const Vec2 d = ballPosition - Vec2(p.x, p.y);
  // A zero offset gives a dot product of 0, which the strict test below would refuse.
  if (d.x == 0.0f && d.y == 0.0f) return true;
  // Below 90 degrees from the up axis.
  return d.x * up.x + d.y * up.y > 0.0f;
}

void Spikes::OnCollisionEnter2D(const Collision2D& collision) {
  SceneObject* other = collision.GetObject();
  if (!other || other->IsDestroying() || !BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* ball = hazards::FindOnCollider<SmallBall>(collision.collider);
  if (!ball) return;
  const Vec3 b = ball->GetTransform().Position();
  if (!IsOnSpikesSide(Vec2(b.x, b.y))) return;
  const Vec3 p = GetTransform().Position();
  ball->Pop(Vec2(b.x - p.x, b.y - p.y));
}

void Spikes::OnBombExplosion(Vec2) {
  if (GetObject()->IsDestroying()) return;
  hazards::SpawnEffect(*GetScene(), spikeParticles, GetTransform().Position());
  Destroy(GetObject());
}

}  // namespace cf
