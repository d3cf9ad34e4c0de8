#pragma once
// A breakable balk: a plank that holds until it has taken `maxCollisionCount` points of hits.
// Everything that counts on it carries BrokenBalkTrigger: a small ball is worth 1 point, a
// BrokenBalkTriggerComponent (a heavy ball, a weight) its `pointsOnHit`. Each hit that leaves it
// standing shakes it, harder the fewer points it has left; the hit that takes the last point (or a
// bomb's blast) breaks it: its collider goes, and its pieces (`brokenBalkParts`, bodies held still
// until then) fly apart, shrink away and are removed. `label` (optional) shows the points left.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

template <class T>
class Fields;
class AudioClip;
class AudioSource;
class Body2D;
class Collider2D;
class ParticleSystem;
class TextMesh;

class BrokenBalk : public Component, public BombInteractable {
 public:
  static constexpr float HitVolume = 0.3f;
  static constexpr float ShakeSeconds = 0.3f;
  static constexpr float PieceShrinkSeconds = 1.0f;
  static constexpr int BreakBurstCount = 5;

  static void Describe(Fields<BrokenBalk>& f);

  int maxCollisionCount = 10;  // points of hits left
  std::vector<Ref<Body2D>> brokenBalkParts;
  Ref<Collider2D> balkCollider;        // defaults to the collider on the balk
  Ref<ParticleSystem> particleSystem;  // the hit and break effect
  const AudioClip* brokenAudioClip = nullptr;
  Ref<TextMesh> label;

  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnBombExplosion(Vec2 bombPosition) override;

  // A hit worth `points`: the balk breaks when none are left, else it shakes.
  void Hit(int points);
  // A hit that leaves it standing (ignored while a shake runs).
  void Affected(int points);
  void Break();
  bool IsDestroyed() const { return _isDestroyed; }
  int PointsLeft() const { return maxCollisionCount; }

 private:
  void ShowPoints();

  Ref<AudioSource> _audioSource;
  Sequence _affectSequence;
  bool _isDestroyed = false;
};

// Counts `pointsOnHit` on a breakable balk it hits.
class BrokenBalkTriggerComponent : public Component, public BrokenBalkTrigger {
 public:
  static void Describe(Fields<BrokenBalkTriggerComponent>& f);
  int GetPointsOnBalkHit() override { return pointsOnHit; }

  int pointsOnHit = 10;
};

}  // namespace cf
