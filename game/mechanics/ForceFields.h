#pragma once
// Force fields: mechanics that push, pull or carry small balls without destroying them.
//
// Fan: blows the bodies in its air column along its up axis. The column is reshaped every physics
//   step by six rays, so each ray's part of the column ends at the first solid thing (a wall, a
//   drawn border); balls never block it.
// Magnet: pulls the balls inside its circle towards its centre, or pushes them out; a tap on its
//   button flips it.
// MagnetBalk: a beam that stops each ball entering it and drives it along itself at a steady
//   drift; its button flips the way until the balls of its chunk start falling.
// Accelerator: a surface that drives the balls touching it along itself.
// Bumper: a surface that kicks every ball hitting it away and squashes; hits during a squash make
//   the next one deeper.
// SuctionZone: pulls the balls inside it towards its centre.
// BubbleZone and BubbleBall: a ball entering the zone gets a bubble and floats up at 30 % of
//   gravity, passing through other balls, until it touches an object tagged "BubbleZone".
// BlackHole: swallows balls, bombs and weights that enter it (BlackHoleTrigger).
//
// The fields that act every step keep the bodies inside them in a list (filled by trigger enter
// and exit), so a ball that falls asleep inside a field is still pushed (a force wakes it).
#include <array>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"
#include "game/feedback/SoundDelayWait.h"
#include "game/mechanics/ChunkPhase.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

class AudioSource;
class Body2D;
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class PolygonCollider2D;
class Renderer;
class TapButton;
class DelayPhysicsActivatorCallbacks;
class TapObservableComponent;
template <class T>
class Fields;

namespace mechanics {

// A mechanic's one-shot sound behind a play gate: when sound is on and the source is silent or the
// gate open, the clip plays once at a pitch drawn from `pitch` (min, max) and `volume`, and the
// gate closes for a time drawn from `rearmSeconds`. True when it played.
bool PlayGated(PlayGate& gate, AudioSource* source, Vec2 pitch, float volume, Vec2 rearmSeconds);

// The bodies inside a field: each once, destroyed ones dropped.
class BodyList {
 public:
  bool Add(Body2D* body);
  void Remove(const Body2D* body);
  bool Contains(const Body2D* body) const;
  // Drops the bodies destroyed since; the rest, in entry order.
  const std::vector<Ref<Body2D>>& Live();
  int Count() const { return static_cast<int>(_bodies.size()); }
  void Clear() { _bodies.clear(); }

 private:
  std::vector<Ref<Body2D>> _bodies;
};

}  // namespace mechanics

class Fan : public Component {
 public:
  static constexpr float ForceKf = 6.0f;
  static constexpr int ChekRayCount = 6;
  static constexpr float HalfWidth = 4.3f;  // local half width of the column
  static constexpr float BaseY = -0.6f;     // local y of the column's foot
  static constexpr float RayStartY = -0.5f;
  static constexpr const char* ParticlesName = "FanParticles";

  static void Describe(Fields<Fan>& f);

  float force = 10.0f;
  Ref<PolygonCollider2D> columnArea;
  Ref<BoxCollider2D> designBox;
  Ref<Collider2D> bodyCollider;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;

  // Shapes the column from the six rays now.
  void ShapeColumn();
  // The column's outline in local space: the foot's two corners, then the six ray tops.
  const std::vector<Vec2>& ColumnPoints() const { return _points; }
  int BodiesInColumn() const { return _triggerList.Count(); }
  float MaxHeight() const { return _maxHeight; }

 private:
  mechanics::BodyList _triggerList;
  std::vector<Vec2> _points;
  std::vector<Vec2> _shaped;
  std::array<RaycastHit2D, 15> _rayHits{};
  std::uint32_t _mask = 0;
  float _maxHeight = 0.0f;
  bool _solidInside = false;
  Ref<AudioSource> _audioSource;
  PlayGate _sound;
};

class Magnet : public Component {
 public:
  static constexpr float RadiusMultiplier = 2.25f;

  static void Describe(Fields<Magnet>& f);

  float force = 60.0f;
  bool isMagnetic = true;  // true pulls, false pushes
  Ref<CircleCollider2D> circleCollider;
  Ref<TapButton> tapButton;
  Ref<ParticleSystem> magnetParticles;
  Color plusColor = Color::White();
  Color minusColor = Color::White();
  LifetimeCurve plusCurve;
  LifetimeCurve minusCurve;
  // The sign on the magnet: the plus shows while it pushes, the minus while it pulls.
  Ref<SceneObject> plusSign;
  Ref<SceneObject> minusSign;
  // Its face: red while it pulls, blue while it pushes.
  Ref<Renderer> faceRenderer;
  MaterialPtr pullMaterial;
  MaterialPtr pushMaterial;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

  void Toggle();
  int BodiesInside() const { return _bodies.Count(); }

 private:
  void SetParticles();

  mechanics::BodyList _bodies;
  Subscription _tap;
  float _radius = 1.0f;
};

class MagnetBalk : public Component {
 public:
  static constexpr float TurnSeconds = 0.4f;

  static void Describe(Fields<MagnetBalk>& f);

  float force = 60.0f;
  bool isMagnetic = true;  // true drives the balls to the beam's left, false to its right
  Ref<TapButton> tapButton;
  Ref<Renderer> magnetBalkRenderer;
  MaterialPtr plusMaterial;
  MaterialPtr minusMaterial;
  Ref<ParticleSystem> particleSystem;
  Ref<BoxCollider2D> beamArea;
  Ref<SceneObject> magnetTransformObject;
  Ref<Renderer> buttonRenderer;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

  void Toggle();
  bool Locked() const { return _locked; }
  // The unit drive direction in world space.
  Vec2 Direction() const;

 private:
  void SetMaterial();
  void SetParticles();
  void Lock();

  mechanics::BodyList _bodies;
  Subscription _tap;
  Subscription _activate;
  Ref<TapObservableComponent> _tapObservableComponent;
  Ref<DelayPhysicsActivatorCallbacks> _delayPhysicsActivatorCallbacks;
  Tween _turn;
  bool _locked = false;
};

class Accelerator : public Component {
 public:
  static void Describe(Fields<Accelerator>& f);

  float force = 20.0f;
  bool isClockwise = false;

  void Start() override;
  void OnCollisionStay2D(const Collision2D& collision) override;
  Vec2 LocalDirection() const { return _direction; }

 private:
  Vec2 _direction{1.0f, 0.0f};
};

class Bumper : public Component {
 public:
  static constexpr float MINUnScale = 0.85f;
  static constexpr float MAXUnScale = 0.75f;
  static constexpr float MAXScale = 1.1f;
  static constexpr float MINScale = 1.05f;
  static constexpr int MaxSkippedCount = 15;
  static constexpr float DownSeconds = 0.075f;
  static constexpr float UpSeconds = 0.05f;
  static constexpr float BackSeconds = 0.025f;

  static void Describe(Fields<Bumper>& f);

  float force = 15.0f;
  Ref<SceneObject> meshObject;

  void OnDestroy() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  // The squash (or, during one, a count for the next).
  void Pump();
  bool Squashing() const { return _pumpTween.IsActive(); }
  int SkipCount() const { return _skipCount; }

 private:
  Sequence _pumpTween;
  int _skipCount = 0;
};

class SuctionZone : public Component {
 public:
  static void Describe(Fields<SuctionZone>& f);

  float suctionForce = 4.0f;

  void FixedUpdate() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  int BodiesInside() const { return _bodies.Count(); }

 private:
  mechanics::BodyList _bodies;
};

class BubbleBall : public Component {
 public:
  static constexpr float GravityFactor = -0.3f;
  static constexpr const char* PopTag = "BubbleZone";

  void Awake() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  // Gives the ball its bubble and moves both to the bubble layer that matches the ball's layer.
  void SetSphere(SceneObject* sphere);
  // Back to the ball's gravity and layer; the bubble pops and this component goes.
  void Pop();
  int StartLayer() const { return _startLayer; }

 private:
  Ref<Body2D> _body;
  float _startGravity = 1.0f;
  int _startLayer = 0;
  Ref<SceneObject> _sphere;
  bool _popped = false;
};

class BubbleZone : public Component {
 public:
  static void Describe(Fields<BubbleZone>& f);

  TemplateRef sphere;

  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  Ref<AudioSource> _audioSource;
};

class BlackHole : public Component {
 public:
  static void Describe(Fields<BlackHole>& f);

  float suctionSpeed = 1.0f;

  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  Vec3 HolePosition() const { return _position; }

 private:
  Vec3 _position{0.0f};
  Ref<AudioSource> _audioSource;
  PlayGate _sound;
};

// What a bomb or a weight does in a black hole: its body stops, turns kinematic and glides into
// the hole's centre (in distance / (1.5 x its speed) seconds, at most MaxTravelSeconds), and from
// 0.1 s on it shrinks to nothing in a second. It stays in the scene, invisible.
class BlackHoleSwallow : public Component, public BlackHoleTrigger {
 public:
  static constexpr float SpeedFactor = 1.5f;
  static constexpr float MaxTravelSeconds = 2.0f;
  static constexpr float ShrinkDelay = 0.1f;
  static constexpr float ShrinkSeconds = 1.0f;

  void SetBlackHoleTrigger(Vec3 holePosition, float suctionSpeed) override;
  void OnDestroy() override;
  bool Swallowed() const { return _swallowed; }
  // The travel time for a body at `distance` moving at `speed`.
  static float TravelSeconds(float distance, float speed);

 protected:
  virtual Body2D* SwallowedBody() = 0;

 private:
  Tween _move;
  Tween _shrink;
  bool _swallowed = false;
};

// On a bomb: the bomb's body is swallowed.
class BlackHoleTriggerBomb final : public BlackHoleSwallow {
 protected:
  Body2D* SwallowedBody() override;
};

// On a weight: its own body is swallowed.
class BlackHoleTriggerWeight final : public BlackHoleSwallow {
 protected:
  Body2D* SwallowedBody() override;
};

// A heavy block: sets off the bombs it touches and presses floor buttons.
class Weight final : public Component, public BombTrigger {};

}  // namespace cf
