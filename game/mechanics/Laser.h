#pragma once
// A laser: a housing that shoots a beam along its right axis. The beam stops at the first solid
// thing in its way (a wall, a drawn line; balls and trigger areas let it through) and burns every
// small ball that crosses it while the balls of its chunk fall.
//
// The beam is shown (`lineRenderer`, and `glowRenderer` pulsing around it) and measured each
// physics step from the moment its chunk is played in the border phase; it burns from the moment
// the balls fall (ActivatePhysicsEvent) until the chunk is won, when the laser goes off for good.
// The beam's trigger line `beamLine` runs from its point 0 to point 1 = (beam length, 0) in the
// laser's space; the line renderers sit at the muzzle (3.7 along the right axis) and get a point
// every 2 units.
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/feedback/SoundDelayWait.h"
#include "game/mechanics/ChunkPhase.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {

template <class T>
class Fields;
class AudioClip;
class AudioSource;
class Collider2D;
class DelayPhysicsActivatorCallbacks;
class EdgeCollider2D;
class LineRenderer;
class ParticleSystem;

class Laser : public Component {
 public:
  // Where the beam leaves the housing, along the right axis from the laser's position.
  static constexpr float BeamStart = 3.7f;
  // How far the beam reaches with nothing in its way.
  static constexpr float BeamLength = 100.0f;
  // The line renderers get a point every this many units.
  static constexpr float LineStep = 2.0f;
  // Physics steps of the beam's pulse one way (and as many back).
  static constexpr int PulseSteps = 25;
  static constexpr hazards::SoundLimit BurnSound{0.8f, 1.3f, 0.1f, 0.05f, 0.1f};

  static void Describe(Fields<Laser>& f);

  // Designer fields.
  Ref<EdgeCollider2D> beamLine;           // defaults to the edge collider on the laser
  Ref<Collider2D> housingCollider;        // never ends the beam
  Ref<LineRenderer> lineRenderer;         // the beam's core
  Ref<LineRenderer> glowRenderer;         // optional: the glow around it, pulsing
  Ref<ParticleSystem> endPointParticles;  // sparks where the beam ends

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  // The beam's length from the laser's position (BeamLength when nothing stops it).
  float BeamLengthNow() const { return _beamLength; }
  bool IsOn() const { return _isCanCheck; }
  bool IsBurning() const { return _isCanDestroyBall; }
  bool IsDeactivated() const { return _deactivated; }
  // Measures the beam now and lays out its looks (run each physics step while on).
  void UpdateBeam();
  // Off for good (the chunk was won).
  void DeactivateLaser();

 private:
  void SwitchOn();
  void ShowBeam(bool shown);
  void LayOutLine(float lineLength);
  void OnBallDestroy(SmallBall& ball);

  SessionWatch _sessionData;
  Ref<DelayPhysicsActivatorCallbacks> _delayPhysicsActivator;
  Subscription _activateSubscription, _deactivateSubscription;
  Ref<AudioSource> _audioSource;
  const AudioClip* _audioClip = nullptr;
  PlayGate _canPlay;
  hazards::RayHits _rayHits{};
  std::uint32_t _mask = 0;  // the ball layers
  std::vector<Vec3> _linePoints;
  float _beamLength = BeamLength;
  float _glowWidth = 1.0f;
  int _pulseStep = 0;
  bool _isCanDestroyBall = false;
  bool _isCanCheck = false;
  bool _deactivated = false;
};

}  // namespace cf
