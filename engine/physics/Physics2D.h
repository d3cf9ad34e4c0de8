#pragma once
// 2D physics for game code: the value types of contacts and queries, and the static facade over
// the physics world of the active scene.
//
// Units: lengths in world units, angles in degrees, angular velocities in degrees per second,
// mass in mass units (a body of density 1 and area 1 weighs 1). Layer masks have bit n set for
// layer n (see Layers::Mask / Layers::GetMask).
//
// The world never steps on its own: the game calls Physics2D::Simulate(dt) (script-driven mode).
// Contact and trigger events of a step are delivered at the end of that Simulate call, after body
// poses were written back to their transforms.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class Body2D;
class Collider2D;
class PhysicsWorld;
class SceneObject;

// One shape of the world as a debug view draws it, in world units: a circle (v[0] its centre), a
// convex polygon (`count` corners) or an edge chain's segment (v[0], v[1]; `radius` its thickness).
struct DebugShape2D {
  enum class Kind : std::uint8_t { Circle, Polygon, Segment };
  enum class State : std::uint8_t { Static, Kinematic, Awake, Asleep };
  static constexpr int kMaxVertices = 8;
  Kind kind = Kind::Circle;
  State state = State::Static;
  bool trigger = false;
  int count = 0;
  float radius = 0.0f;
  Vec2 v[kMaxVertices];
};

// Only script-driven stepping exists: nothing steps the world but Physics2D::Simulate.
enum class SimulationMode { Script = 0 };

enum class ForceMode2D {
  Force = 0,    // continuous, applied over the next step
  Impulse = 1,  // instantaneous change of momentum
};

// One contact point as seen from one side of a contact.
struct ContactPoint2D {
  Vec2 point{0.0f};            // world position
  Vec2 normal{0.0f};           // unit, pointing from the other collider towards ours
  float separation = 0.0f;     // negative when overlapping
  float normalImpulse = 0.0f;  // solver impulse of the last step
  float tangentImpulse = 0.0f;
  Vec2 relativeVelocity{0.0f};        // the other body's velocity minus ours, at the point
  Collider2D* collider = nullptr;     // the other collider
  Body2D* body = nullptr;             // its body (null for a collider without a Body2D)
  Collider2D* ownCollider = nullptr;  // our collider
  Body2D* ownBody = nullptr;
};

// A solid contact, as delivered to OnCollisionEnter2D / Stay / Exit. Valid during the call only.
struct Collision2D {
  static constexpr int kMaxContacts = 2;
  Collider2D* collider = nullptr;     // the other collider
  Body2D* body = nullptr;             // its body (null for a collider without a Body2D)
  Collider2D* ownCollider = nullptr;  // our collider in this contact
  Body2D* ownBody = nullptr;
  // The other body's linear velocity minus ours. On enter: taken before the step resolved the
  // impact, so its length is the speed of the hit.
  Vec2 relativeVelocity{0.0f};
  int contactCount = 0;  // 0 on exit
  ContactPoint2D contacts[kMaxContacts];

  SceneObject* GetObject() const;  // the other object
  const ContactPoint2D& GetContact(int i) const { return contacts[i]; }
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;  // null: no hit
  Body2D* body = nullptr;
  Vec2 point{0.0f};
  Vec2 normal{0.0f};      // surface normal at the hit, facing the ray
  float distance = 0.0f;  // from the ray origin
  float fraction = 0.0f;  // distance / ray length
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
  // Every layer but "Ignore Raycast" (layer 2).
  static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

  // The world of the active scene (created on first use); null without a runtime.
  static PhysicsWorld* World();

  // Advances the active scene's world by dt seconds (0 < dt <= 1) and delivers its events.
  // False, with a logged error, for a bad dt or without a world.
  static bool Simulate(float dt);
  // Pushes transforms moved by game code to their bodies now instead of at the next step
  // (queries see them at once).
  static void SyncTransforms();

  static void SetSimulationMode(SimulationMode mode);
  static SimulationMode GetSimulationMode();
  static void SetGravity(Vec2 gravity);
  static Vec2 GetGravity();
  static void SetVelocityIterations(int iterations);  // clamped to 1..100
  static int VelocityIterations();
  static void SetPositionIterations(int iterations);  // clamped to 1..100
  static int PositionIterations();
  static void SetQueriesHitTriggers(bool hit);
  static bool QueriesHitTriggers();

  // The collision matrix. Takes effect at the next step.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  static std::uint32_t GetLayerCollisionMask(int layer);
  // One pair: `a` and `b` never touch (no contact, no trigger overlap) while the pair is ignored,
  // whatever their layers say. A contact they have now ends at the next step, with its exit
  // events. The pair is undone when either collider is destroyed (disabling keeps it). Both must
  // be in one scene; a collider with itself is refused.
  static void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b);

  // Queries. Results go into the caller's buffer; hits beyond its size are not reported. Triggers
  // are included when `includeTriggers` is true (default: QueriesHitTriggers()).
  // The nearest hit along the ray; a ray starting inside a shape does not hit that shape.
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance,
                              std::uint32_t layerMask = kDefaultRaycastLayers);
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask,
                              bool includeTriggers);
  // Every hit along the ray, nearest first, up to results.size(); returns how many were written.
  static int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                        std::uint32_t layerMask = kDefaultRaycastLayers);
  static int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                        std::uint32_t layerMask, bool includeTriggers);
  static int OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> results,
                           std::uint32_t layerMask = kAllLayers);
  static int OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> results, std::uint32_t layerMask,
                           bool includeTriggers);
  static Collider2D* OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask = kAllLayers);
  static int OverlapPoint(Vec2 point, std::span<Collider2D*> results, std::uint32_t layerMask = kAllLayers);
  static int OverlapPoint(Vec2 point, std::span<Collider2D*> results, std::uint32_t layerMask,
                          bool includeTriggers);
  static Collider2D* OverlapPoint(Vec2 point, std::uint32_t layerMask = kAllLayers);
  // Colliders overlapping `collider` (itself excluded).
  static int OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results,
                             std::uint32_t layerMask = kAllLayers);
  static int OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results,
                             std::uint32_t layerMask, bool includeTriggers);
  // Colliders overlapping a polygon in world space: any simple outline, either winding, closing
  // point optional (it is split into convex pieces as a polygon collider would be). Needs no
  // collider of its own, so a query made mid-frame leaves nothing behind. Degenerate outlines
  // (fewer than 3 points, no area, a non-finite point) find nothing.
  static int OverlapPolygon(std::span<const Vec2> points, std::span<Collider2D*> results,
                            std::uint32_t layerMask = kAllLayers);
  static int OverlapPolygon(std::span<const Vec2> points, std::span<Collider2D*> results,
                            std::uint32_t layerMask, bool includeTriggers);

  // Every shape of the active world into `out` (cleared first, its capacity kept); none without a
  // world. Read as the last step left them: a debug view changes nothing in the world.
  static void CollectDebugShapes(std::vector<DebugShape2D>& out);

  // Loads "Configuration/Physics" again and resets every setting to it (tests, tools).
  static void ReloadSettings();
};

}  // namespace cf
