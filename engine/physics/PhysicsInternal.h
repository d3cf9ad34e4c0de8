#pragma once
// Inside of the physics module: the only header that includes Box2D. Not for use outside
// engine/physics.
#include <box2d/box2d.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/IgnoredPairs.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Object.h"

namespace cf {

class Runtime;
class Scene;
class SceneObject;
class Transform;

inline b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
  return {v.x, v.y};
}

// Box2D user data holds a slot number plus one (zero reads as "no handle"), never a pointer.
inline std::uintptr_t HandleOf(int slot) {
  return static_cast<std::uintptr_t>(slot) + 1;
}
inline int SlotOfHandle(std::uintptr_t h) {
  return static_cast<int>(h) - 1;
}

template <class T>
T* ResolveAs(ObjectId id) {
  return static_cast<T*>(Resolve(id));
}

// One Box2D body: the body of a Body2D, or the static body of a collider without one.
struct BodyRec {
  b2Body* body = nullptr;
  SceneObject* object = nullptr;  // whose transform the body mirrors
  Transform* transform = nullptr;
  Body2D* owner = nullptr;  // null for a lone collider's static body
  ObjectId ownerId;         // the Body2D's or the lone collider's id
  std::vector<Collider2D*> colliders;
  int childColliders = 0;    // colliders on objects below `object` (placed relative to it)
  float extent = 0.0f;       // farthest point of its shapes from the body's origin
  float lastTravel = 0.0f;   // how far it moved in the last step
  Vec2 lastPos{0.0f};        // pose at the last push or write-back
  float lastZ = 0.0f;        // world z of its transform as the game last set it (kept by write-back)
  float lastAngle = 0.0f;    // radians, unwrapped
  b2Rot lastRot{0.0f};       // its rotation, so that write-back needs no sine or cosine
  int slot = -1;             // index in WorldImpl::_bodySlots (Box2D user data)
  int listIndex = -1;        // index in WorldImpl::_bodies
  std::uint32_t serial = 0;  // creation order, for deterministic ordering
  // MovePosition / MoveRotation for the next step.
  bool hasMoveTarget = false, hasRotationTarget = false, inMoveList = false;
  Vec2 moveTarget{0.0f};
  float rotationTarget = 0.0f;  // radians
  Vec2 savedVelocity{0.0f}, moveVelocity{0.0f};
  float savedAngular = 0.0f, moveAngular = 0.0f;
  bool moved = false;
  bool reportedBadPose = false;
};

// One side of a contact, as recorded when Box2D reported it.
struct EventSide {
  ObjectId collider;
  ObjectId body;        // Body2D, unset for a lone collider
  ObjectId bodyObject;  // object of the body, unset when it is the collider's own object
};

struct PendingEvent {
  enum Kind : std::uint8_t {
    CollisionEnter,
    CollisionExit,
    CollisionStay,
    TriggerEnter,
    TriggerExit,
    TriggerStay
  };
  Kind kind = CollisionEnter;
  bool cancelled = false;
  std::uint8_t pointCount = 0;
  EventSide a, b;               // collisions: Box2D's fixture A and B; triggers: a is the trigger
  ObjectId otherBodyKey;        // triggers: the key of b's body (overlaps are counted per body)
  Vec2 relativeVelocity{0.0f};  // b's velocity minus a's
  Vec2 normal{0.0f};            // from a to b
  Vec2 points[2];
  float separations[2] = {0.0f, 0.0f};
  float normalImpulses[2] = {0.0f, 0.0f};
  float tangentImpulses[2] = {0.0f, 0.0f};

  bool IsTrigger() const { return kind >= TriggerEnter; }
  bool IsEnter() const { return kind == CollisionEnter || kind == TriggerEnter; }
  bool IsExit() const { return kind == CollisionExit || kind == TriggerExit; }
  bool SamePair(const PendingEvent& o) const;
};

// Overlap of a trigger with a body (several colliders of one body count once).
struct TriggerPair {
  ObjectId trigger;
  ObjectId otherBody;       // BodyRec::ownerId
  ObjectId representative;  // a collider of that body inside the trigger, reported in events
  int count = 0;
  std::uint64_t key = 0;
};

// Open-addressing index from a 64-bit key to a position in a vector; allocates only to grow.
class PairIndex {
 public:
  int Find(std::uint64_t key, const std::vector<TriggerPair>& pairs) const;
  void Insert(std::uint64_t key, int index, const std::vector<TriggerPair>& pairs);
  void Erase(std::uint64_t key, const std::vector<TriggerPair>& pairs);
  void Replace(std::uint64_t key, int index, const std::vector<TriggerPair>& pairs);

 private:
  static std::size_t Hash(std::uint64_t key);
  void Grow(const std::vector<TriggerPair>& pairs);
  std::vector<int> _slots;  // -1 empty
  std::size_t _used = 0;
};

struct WorldImpl final : b2ContactListener, b2DestructionListener, b2ContactFilter {
  explicit WorldImpl(Scene& scene, PhysicsWorld& owner);
  ~WorldImpl() override;

  Scene& scene;
  PhysicsWorld& owner;
  b2World world;
  b2Body* ground = nullptr;
  PhysicsWorld::Stats stats;

  // Stepping.
  bool Simulate(float dt);
  void SyncTransforms();
  void PrepareForQuery();

  // Bodies and colliders.
  void CreateBody(Body2D& body);
  void DestroyBody(Body2D& body);
  void AttachCollider(Collider2D& c);
  void DetachCollider(Collider2D& c);
  void ReattachCollider(Collider2D& c);
  void MarkShapeDirty(Collider2D& c);
  void ApplyMassData(BodyRec& rec);
  void SetBodyType(Body2D& body, BodyType2D type);
  void SetSimulated(Body2D& body, bool on);
  void RefreshFilter(Collider2D& c);
  void RequestMove(BodyRec& rec);
  void WakeContacts(b2Body* body);
  Body2D* NearestBody(const Collider2D& c) const;
  void ContactsOf(b2Body* body, const Collider2D* only, std::span<ContactPoint2D> out, int& n) const;
  int TouchingOf(b2Body* body, const Collider2D* only, std::span<Collider2D*> out) const;

  // Joints.
  void AddJoint(Joint2D& j);
  void RemoveJoint(Joint2D& j);
  void SyncJoint(Joint2D& j);

  // Queries.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t mask, bool triggers);
  int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> out, std::uint32_t mask,
                 bool triggers);
  int OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> out, std::uint32_t mask, bool triggers);
  int OverlapPoint(Vec2 point, std::span<Collider2D*> out, std::uint32_t mask, bool triggers);
  int OverlapCollider(const Collider2D& c, std::span<Collider2D*> out, std::uint32_t mask, bool triggers);
  // ShapeQueries.cpp: a polygon given in world space, split into convex pieces.
  int OverlapPolygon(std::span<const Vec2> points, std::span<Collider2D*> out, std::uint32_t mask,
                     bool triggers);
  bool Accepts(const b2Fixture* f, std::uint32_t mask, bool triggers) const;

  // Handles kept in Box2D user data.
  Collider2D* ColliderOf(const b2Fixture* f) const;
  static std::uint32_t SerialOf(const Collider2D& c) { return c._serial; }
  static int SlotOf(const Collider2D& c) { return c._slot; }
  BodyRec* RecOf(const b2Body* b) const;

  // b2ContactListener / b2DestructionListener.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
  void SayGoodbye(b2Joint* joint) override;
  void SayGoodbye(b2Fixture*) override {}
  // b2ContactFilter: the layer collision matrix, then the ignored pairs.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  // Pairs that never collide (CollisionIgnore.cpp).
  IgnoredPairs ignoredPairs;
  void SetIgnoreCollision(Collider2D& a, Collider2D& b, bool ignore);
  bool IgnoresPair(const b2Fixture* a, const b2Fixture* b) const;

 private:
  friend class PhysicsWorld;
  BodyRec* AllocRec();
  void FreeRec(BodyRec* rec);
  ColliderPlacement PlacementOf(const Collider2D& c, const BodyRec& rec) const;
  bool BuildFixtures(Collider2D& c);  // true when a shape changed in place got smaller
  void ComputeMass(Collider2D& c);
  b2Filter FilterOf(const Collider2D& c) const;
  void ApplySettings();
  void FlushDirtyShapes();
  void Refit(b2Body* b, b2Vec2 position, float angle);
  void PushTransforms(float dt, float& maxTravel);
  void ApplyMoves(float dt);
  void Guard(float dt, float threshold);
  void CollectAwake(bool catchPassedWalls, float threshold);
  void CatchPassedWall(BodyRec& rec, float threshold);
  void SetVelocityAfterStep(b2Body* b, const b2Vec2& v);
  void RestoreMoves();
  void WriteBack();
  void CollectTriggerStays();
  void AddSimulateTime(double seconds);
  void SideOf(const Collider2D& c, EventSide& side) const;
  void Record(PendingEvent& e);
  void FillContact(b2Contact* contact, PendingEvent& e) const;
  bool StartContactEvent(b2Contact* contact, bool begins, PendingEvent& e);
  void TriggerBegin(b2Fixture* trigger, b2Fixture* other);
  void TriggerEnd(b2Fixture* trigger, b2Fixture* other);
  void DeliverQueue();
  void DeliverStays();
  void DeliverImmediate(std::size_t mark, std::size_t cancelledFrom);
  void Deliver(const PendingEvent& e);
  void CancelPendingOf(const Collider2D& c);
  bool WasCancelled(const PendingEvent& e, std::size_t from) const;
  std::uint8_t ListenMask(const Collider2D& c) { return ListenMaskOfSlot(c._slot); }
  std::uint8_t ListenMaskOfSlot(int slot);
  void RefreshListenMasks();
  static std::uint8_t ScanListeners(const SceneObject* obj);
  void CollectRecipients(const Collider2D& c, const EventSide& side, std::uint32_t flag);

  std::vector<BodyRec*> _bodies;     // creation order (swap-removed)
  std::vector<BodyRec*> _bodySlots;  // slot -> rec (null when free)
  std::vector<int> _freeBodySlots;
  std::vector<BodyRec*> _recPool;
  std::vector<Collider2D*> _colliderSlots;
  // Who listens to the events of each collider slot (bits: 1 collision, 2 trigger, 4 collision
  // stay, 8 trigger stay; kListenUnknown until looked up), valid for _listenRevision.
  static constexpr std::uint8_t kListenUnknown = 0xff;
  std::vector<std::uint8_t> _listenBySlot;
  std::uint32_t _listenRevision = 0;
  std::vector<int> _freeColliderSlots;
  std::vector<Joint2D*> _joints;
  std::vector<Joint2D*> _jointSlots;
  std::vector<int> _freeJointSlots;
  std::vector<Collider2D*> _dirty;
  std::vector<BodyRec*> _moving;
  std::vector<BodyRec*> _awake;  // non-static bodies awake after the step, in _bodies order
  std::uint32_t _serial = 0;

  // Events.
  std::vector<PendingEvent> _queue;      // recorded during the step
  std::vector<PendingEvent> _immediate;  // exits from detaching outside the step
  std::vector<PendingEvent> _stays;
  std::vector<PendingEvent> _cancelled;  // pairs whose enter was withdrawn during delivery
  std::vector<TriggerPair> _pairs;
  PairIndex _pairIndex;
  std::size_t _deliverIndex = 0;  // queue event being delivered (while _queuePhase)
  std::size_t _stayIndex = 0;     // stay event being delivered (while _stayPhase)
  bool _queuePhase = false;
  bool _stayPhase = false;
  int _callbackDepth = 0;  // game callbacks running (Simulate is refused inside them)
  bool _inStep = false;
  bool _collectStays = false;   // PreSolve records stays (the first round of a step)
  bool _sparingSweeps = false;  // PostSolve leaves slow bodies out of continuous collision
  float _sweepThreshold = 0.1f;
  float _stepDt = 0.02f;
  // The fixed step of the clock that the Simulate time in _fixedStepSeconds belongs to (-1: none).
  std::int64_t _timedFixedStep = -1;
  double _fixedStepSeconds = 0.0;
  std::vector<b2Contact*> _unswept;
  // Bodies held at a wall for one step (Guarded mode), with the velocity they keep.
  struct Held {
    b2Body* body;
    Vec2 saved, used;
  };
  std::vector<Held> _held;
  bool _tearingDown = false;
  struct Recipient {
    Component* component;
    ObjectId id;
  };
  std::vector<Recipient> _recipients;
  // Deliveries in progress (nested when a callback destroys a collider at once).
  struct DeliveryFrame {
    const PendingEvent* event;
    int side;
    std::size_t mark, end;
    std::size_t called = 0;  // recipients before this index have been called
  };
  std::vector<DeliveryFrame> _frames;
  bool NeverEntered(const PendingEvent& exit, int side, ObjectId recipient) const;

  // Scratch.
  std::vector<ShapeDesc> _shapes;
  std::vector<std::pair<Collider2D*, ObjectId>> _colliderScratch;
  std::vector<Collider2D*> _foundScratch;
  std::vector<RaycastHit2D> _hits;
  std::uint32_t _queryStamp = 1;
  std::vector<std::uint32_t> _queryMarks;  // per collider slot

  // Settings applied to Box2D.
  const std::uint32_t* _matrix = nullptr;
  std::uint32_t _matrixVersion = 0;
  Vec2 _gravity{0.0f};
  Subscription _layerSubscription;
  Subscription _unloadSubscription;
};

}  // namespace cf
