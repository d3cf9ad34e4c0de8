#pragma once
// Tubes and teleports: they carry small balls from one place to another without physics.
//
// Tube: an opening at each end (a trigger, TubeOpening). A ball falling into an opening leaves the
//   simulation (its body turns static), follows the tube's waypoints (each jittered sideways once
//   per trip), is handed on to a tube joined at the far end, or shot out of the far end. Joints are
//   found by ray from each end's TubeConnector. Without a partner an end's waypoint lies 1.5 units
//   outside the tube, so balls leave clear of it; a tube whose ends differ in height by 0.5 or more
//   takes balls only at its upper end. Each frame an opening is cut short at the first wall or
//   border across it. The openings take balls only once the balls of the tube's chunk fall. A
//   rotating mechanic on the tube turns it a quarter turn (clockwise) and its joints are found
//   again.
// TubeSplitter: a tube that sends each ball on along one of its branches, chosen at random.
// Teleport: a ball entering it vanishes (a ghost of it shrinks into the entrance) and grows back
//   at the other end over 0.5 s, shot out along the other end's down axis.
#include <array>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Tween.h"
#include "game/feedback/SoundDelayWait.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

class AudioSource;
class Body2D;
class Collider2D;
class PolygonCollider2D;
class SmallBall;
class Tube;
class DelayPhysicsActivatorCallbacks;

enum class TypeTubeCollider { Top = 0, Bottom = 1 };

template <>
struct EnumNames<TypeTubeCollider> {
  static const std::vector<std::pair<std::string, int>>& List();
};

// Marks an end of a tube for joints: another tube's connector in front of it (within 4 units along
// its up axis) is the partner. Carries a small trigger so that rays find it.
class TubeConnector : public Component {
 public:
  static constexpr float RayLength = 4.0f;

  static void Describe(Fields<TubeConnector>& f);

  TypeTubeCollider type = TypeTubeCollider::Top;
  Ref<Tube> tube;

  Tube* GetTube() const { return tube.Get(); }
  TypeTubeCollider ConnectorType() const { return type; }
  // The partner in front of this connector, or null.
  TubeConnector* CheckRay();

 private:
  std::array<RaycastHit2D, 10> _hits{};
};

// An opening of a tube: the trigger on its own object that hands entering balls to the tube.
class TubeOpening : public Component {
 public:
  static void Describe(Fields<TubeOpening>& f);

  TypeTubeCollider type = TypeTubeCollider::Top;
  Ref<Tube> tube;

  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
};

class Tube : public Component, public MechanicsRotatorInteraction {
 public:
  static constexpr float JointEndShift = 1.5f;
  static constexpr float GravityHeight = 0.5f;
  static constexpr float Jitter = 1.6f;
  static constexpr float ReachDistance = 0.1f;
  static constexpr float StepDistance = 0.5f;  // per physics step
  static constexpr float ExitImpulse = 5.0f;
  static constexpr float TurnSeconds = 0.25f;

  struct TubeConnectedInfo {
    Ref<Tube> tube;
    TypeTubeCollider typeTubeCollider = TypeTubeCollider::Top;
  };

  static void Describe(Fields<Tube>& f);

  Ref<PolygonCollider2D> topCollider;
  Ref<PolygonCollider2D> bottomCollider;
  Ref<TubeConnector> topConnector;
  Ref<TubeConnector> bottomConnector;
  std::vector<Ref<SceneObject>> startPath;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  PolygonCollider2D* TopCollider() const { return topCollider.Get(); }
  PolygonCollider2D* BottomCollider() const { return bottomCollider.Get(); }

  void Rotate90R() override;
  bool IsTurning() const { return _turning; }
  // A joined tube hands a ball over at `end` of this tube.
  void MoveNext(SmallBall& ball, TypeTubeCollider end);
  // Starts a ball's trip along `path` (waypoints, world), then on to `nextTube` or out.
  virtual void MoveBall(SmallBall& ball, const std::vector<Vec2>& path, Tube* nextTube,
                        TypeTubeCollider nextEnd);
  void CheckConnection();
  void UpdateCheck();
  void GravityCheck();
  // Shapes an opening from its remembered points: each far point is pulled in to the first wall
  // between it and its near point.
  void CreateEdgeCollider(PolygonCollider2D& edgeCollider, const std::vector<Vec2>& startPositions);

  // A ball touched an opening.
  void OnOpeningEntered(TypeTubeCollider end, Collider2D* other);

  bool AcceptsBalls() const { return _canCreateCollider; }
  const TubeConnectedInfo* TopTube() const { return _topTube.tube ? &_topTube : nullptr; }
  const TubeConnectedInfo* BottomTube() const { return _bottomTube.tube ? &_bottomTube : nullptr; }
  // The waypoints' world positions now (top to bottom).
  std::vector<Vec2> PathPositions() const;
  int BallsInside() const;

 protected:
  // The waypoints of `path` jittered for one trip.
  static std::vector<Vec2> Jittered(const std::vector<Ref<SceneObject>>& path, bool reversed);
  // The far end of the chain from `end` of this tube.
  TubeConnectedInfo& NextFrom(TypeTubeCollider end) {
    return end == TypeTubeCollider::Top ? _bottomTube : _topTube;
  }
  void TrackBall(SmallBall& ball);

 private:
  void CheckEnds(bool notifyPartners);
  void ResetEnd(bool top, bool joined);
  Routine TurnRoutine();

  std::vector<Vec3> _startLocalPosition;
  std::vector<Vec2> _startTopColliderPoints;
  std::vector<Vec2> _startBottomColliderPoints;
  std::vector<Vec2> _edgeColliderPoints;
  std::array<RaycastHit2D, 6> _rayHits{};
  TubeConnectedInfo _topTube;
  TubeConnectedInfo _bottomTube;
  Ref<DelayPhysicsActivatorCallbacks> _delayPhysicsActivator;
  Subscription _activate;
  std::vector<Ref<SmallBall>> _travelling;
  bool _canCreateCollider = false;
  bool _turning = false;
};

class TubeSplitter : public Tube {
 public:
  struct PathSplits {
    std::vector<Ref<SceneObject>> path;
    const std::vector<Ref<SceneObject>>& Path() const { return path; }
    static void Describe(Fields<PathSplits>& f);
  };

  static void Describe(Fields<TubeSplitter>& f);

  std::vector<PathSplits> pathsSplit;

  void MoveBall(SmallBall& ball, const std::vector<Vec2>& path, Tube* nextTube,
                TypeTubeCollider nextEnd) override;
};

class Teleport : public Component {
 public:
  static constexpr float TeleportationTime = 0.5f;
  static constexpr float ExitSpread = 2.0f;
  static constexpr float GhostPull = 0.1f;
  static constexpr int FreeSpotTries = 12;

  static void Describe(Fields<Teleport>& f);

  Ref<SceneObject> OtherEnd;
  float ShootForce = 10.0f;

  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  bool IsTeleporting(const SceneObject* obj) const;
  int Teleporting() const;
  // A spot at the other end where a ball of `radius` touches no wall, or false.
  bool FindExit(float radius, Vec2& out) const;

 private:
  friend class TeleportGhost;
  void Forget(const SceneObject* obj);

  std::vector<Ref<SceneObject>> _teleportingBalls;
  Ref<AudioSource> _audioSource;
  PlayGate _canPlay;
};

// The part of a teleported ball left at the entrance: it shrinks while the ball grows back at the
// exit, and runs the ball's passage. Not a ball: it is never counted, woken or registered.
class TeleportGhost : public Component {
 public:
  void Begin(Teleport& teleport, SmallBall& ball);
  void OnDestroy() override;
  SmallBall* Ball() const;

 private:
  Routine Passage();
  void Finish();

  Ref<Teleport> _teleport;
  Ref<SmallBall> _ball;
  Ref<Body2D> _body;
  Vec3 _entrance{0.0f};
  float _scale = 1.0f;
  bool _finished = false;
};

}  // namespace cf
