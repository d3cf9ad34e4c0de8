#pragma once
// A circular saw. Its blade (the child "SawObject") spins from the start, `rotationSpeed` × 100
// degrees per second. While the balls of its chunk fall (ActivatePhysicsEvent until the chunk is
// won) it pops every small ball that touches it and cuts every drawn line that touches it, again
// each physics step while the line still touches: a line held at both ends splits into two
// hanging pieces, any other line loses the part beyond the cut. So a line drawn against a saw
// holds only until the balls come.
//
// Lines are found by asking the world each step for the colliders on the layer named "Border"
// around the blade (a saw and a line held still are both bodies that never move, which the
// physics never brings into contact).
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class BorderObject;
class CircleCollider2D;
class DelayPhysicsActivatorCallbacks;
class ParticleSystem;
class SoundsManager;

class Saw : public Component {
 public:
  static constexpr float SpeedMultiplier = 100.0f;
  static constexpr const char* BladeName = "SawObject";
  static constexpr const char* SparksName = "SawSparksParticles";
  // How far beyond the blade a line still counts as touching it (world units).
  static constexpr float TouchMargin = 0.05f;

  static void Describe(Fields<Saw>& f);

  float rotationSpeed = 3.0f;  // turns of 100 degrees per second; negative turns clockwise

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  bool IsPhysicsActivated() const { return _isPhysicsActivated; }
  // Lines cut since the start (each step of cutting counts once per line).
  int CutCount() const { return _cutCount; }
  // Cuts every line touching the blade now (run each physics step while activated).
  void CutTouchingBorders();

 private:
  void Cut(BorderObject& border, bool firstTouch);

  Ref<SceneObject> _sawObjectTransform;
  Ref<ParticleSystem> _particleSystem;
  Ref<CircleCollider2D> _sawCollider;
  Ref<SoundsManager> _soundsManager;
  Ref<DelayPhysicsActivatorCallbacks> _delayPhysicsActivator;
  Subscription _activateSubscription, _deactivateSubscription;
  std::vector<Ref<BorderObject>> _touching;  // lines touching the blade at the last step
  std::vector<Ref<BorderObject>> _touchingNow;
  int _borderLayer = -1;
  int _cutCount = 0;
  bool _isPhysicsActivated = false;
};

}  // namespace cf
