#pragma once
// The physics world of one scene (a scene system: scene.System<PhysicsWorld>()). Game code
// usually goes through the Physics2D facade, which finds the world of the active scene.
//
// One Simulate(dt), in this order:
//   - before the step, shapes whose inputs changed are rebuilt, transforms moved by game code are
//     pushed to their bodies, joints are built or rebuilt and MovePosition targets become
//     velocities;
//   - Box2D steps (contacts are only recorded here: no game code runs while Box2D is locked);
//   - body poses are written back to their transforms;
//   - contact and trigger events are delivered: enter and exit events in the order Box2D found
//     them, then stay events in body order, each to the components of both objects (and of
//     their bodies' objects). A component destroyed during delivery gets nothing further.
// Disabling or destroying a collider (or its body) delivers the exit events of the contacts it
// had at that moment, to the other side only.
#include <cstdint>
#include <memory>
#include <span>

#include "engine/math/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Scene.h"

namespace cf {

struct WorldImpl;

class PhysicsWorld final : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  Scene& GetScene() const;

  bool Simulate(float dt);
  void SyncTransforms();

  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask,
                       bool includeTriggers);
  int RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                 std::uint32_t layerMask, bool includeTriggers);
  int OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> results, std::uint32_t layerMask,
                    bool includeTriggers);
  int OverlapPoint(Vec2 point, std::span<Collider2D*> results, std::uint32_t layerMask, bool includeTriggers);
  int OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results, std::uint32_t layerMask,
                      bool includeTriggers);

  struct Stats {
    int bodies = 0;          // bodies in the world (static ones of lone colliders included)
    int awakeBodies = 0;     // awake after the last step
    int contacts = 0;        // Box2D contacts (touching or not)
    int events = 0;          // enter and exit events delivered by the last Simulate
    int stays = 0;           // stay events delivered by the last Simulate
    int pushed = 0;          // bodies moved by game code and pushed before the last step
    int caught = 0;          // bodies put back after their centre went into a wall (Guarded mode)
    bool continuous = true;  // whether the last step used continuous collision
    std::int64_t steps = 0;
    // Wall seconds since the world began, on the steady clock: in Simulate (event delivery to the
    // game's callbacks included), and of that inside Box2D's own step.
    double simulateSeconds = 0.0;
    double box2dSeconds = 0.0;
    // The most Simulate time within one fixed step of the running clock (the game simulates twice
    // per fixed step); a Simulate called outside a fixed step counts alone. Seconds.
    double worstFixedStepSeconds = 0.0;
  };
  const Stats& GetStats() const;

  WorldImpl& Impl() { return *_impl; }

 private:
  std::unique_ptr<WorldImpl> _impl;
};

}  // namespace cf
