/*
 * Forwards the static 2D physics calls either to the PhysicsWorld of the active scene or to the
 * shared PhysicsSettings, and keeps no state of its own. Settings calls therefore work without a
 * scene, while queries made without a world come back empty instead of failing. Query overloads
 * without a trigger argument read the QueriesHitTriggers setting at the time of the call and pass
 * it to the full overload, which looks up the world and hands over the caller's buffer.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace cf {

// Null when the collision has no collider, as in a default-constructed one.
SceneObject* Collision2D::GetObject() const {
  return collider ? collider->GetObject() : nullptr;
}

// Looked up again on each call, so the result follows a change of scene. Null means either no
// runtime or a runtime without an active scene.
PhysicsWorld* Physics2D::World() {
  Runtime* rt = Runtime::Current();
  Scene* s = rt ? rt->ActiveScene() : nullptr;
  return s ? &s->System<PhysicsWorld>() : nullptr;
}

// Only the missing world is reported here; dt goes on as given and the world's own result is
// returned.
bool Physics2D::Simulate(float dt) {
  PhysicsWorld* w = World();
  if (!w) {
    Log::Error("Physics2D.Simulate: there is no active scene");
    return false;
  }
  return w->Simulate(dt);
}

void Physics2D::SyncTransforms() {
  if (PhysicsWorld* w = World()) w->SyncTransforms();
}

// The argument is ignored because the enum has a single value, the one the getter returns.
void Physics2D::SetSimulationMode(SimulationMode) {}
SimulationMode Physics2D::GetSimulationMode() {
  return SimulationMode::Script;
}

void Physics2D::SetGravity(Vec2 gravity) {
  // A refused vector leaves the previous gravity in force.
  if (!math::IsFinite(gravity)) {
    Log::Error("Physics2D.SetGravity got a non-finite value; ignored");
    return;
  }
  PhysicsSettings::Current().gravity = gravity;
}
Vec2 Physics2D::GetGravity() {
  return PhysicsSettings::Current().gravity;
}

void Physics2D::SetVelocityIterations(int n) {
  // Out-of-range counts are corrected silently: 0 becomes 1 and 500 becomes 100.
  PhysicsSettings::Current().velocityIterations = math::Clamp(n, 1, 100);
}
int Physics2D::VelocityIterations() {
  return PhysicsSettings::Current().velocityIterations;
}
void Physics2D::SetPositionIterations(int n) {
  PhysicsSettings::Current().positionIterations = math::Clamp(n, 1, 100);
}
int Physics2D::PositionIterations() {
  return PhysicsSettings::Current().positionIterations;
}
void Physics2D::SetQueriesHitTriggers(bool hit) {
  PhysicsSettings::Current().queriesHitTriggers = hit;
}
bool Physics2D::QueriesHitTriggers() {
  return PhysicsSettings::Current().queriesHitTriggers;
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The matrix records which layers collide, so the ignore flag is passed on inverted.
  PhysicsSettings::SetLayerCollision(a, b, !ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
  // The range test keeps both the array index and the shift valid; a layer outside 0..31 is
  // reported as not ignored.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  // Only row a is read. With collidesWith[3] = 0xFFFFFFDF, bit 5 is clear, so layers 3 and 5 are
  // reported as ignored.
  return ((PhysicsSettings::Current().collidesWith[static_cast<std::size_t>(a)] >> b) & 1u) == 0;
}

std::uint32_t Physics2D::GetLayerCollisionMask(int layer) {
  if (layer < 0 || layer > 31) return 0;
  return PhysicsSettings::Current().collidesWith[static_cast<std::size_t>(layer)];
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask) {
  return Raycast(origin, direction, distance, layerMask, QueriesHitTriggers());
}
RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, std::uint32_t layerMask,
                                bool includeTriggers) {
  PhysicsWorld* w = World();
  // Without a world, the empty hit has a null collider and tests as false.
  return w ? w->Raycast(origin, direction, distance, layerMask, includeTriggers) : RaycastHit2D{};
}
int Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                          std::uint32_t layerMask) {
  return RaycastAll(origin, direction, distance, results, layerMask, QueriesHitTriggers());
}
int Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::span<RaycastHit2D> results,
                          std::uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld* w = World();
  return w ? w->RaycastAll(origin, direction, distance, results, layerMask, includeTriggers) : 0;
}
int Physics2D::OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> results,
                             std::uint32_t layerMask) {
  return OverlapCircle(center, radius, results, layerMask, QueriesHitTriggers());
}
int Physics2D::OverlapCircle(Vec2 center, float radius, std::span<Collider2D*> results,
                             std::uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld* w = World();
  return w ? w->OverlapCircle(center, radius, results, layerMask, includeTriggers) : 0;
}
// The one-element buffer limits the query to a single result; with several overlaps it is
// whichever the world writes first.
Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask) {
  Collider2D* one[1] = {nullptr};
  return OverlapCircle(center, radius, one, layerMask) > 0 ? one[0] : nullptr;
}
int Physics2D::OverlapPoint(Vec2 point, std::span<Collider2D*> results, std::uint32_t layerMask) {
  return OverlapPoint(point, results, layerMask, QueriesHitTriggers());
}
int Physics2D::OverlapPoint(Vec2 point, std::span<Collider2D*> results, std::uint32_t layerMask,
                            bool includeTriggers) {
  PhysicsWorld* w = World();
  return w ? w->OverlapPoint(point, results, layerMask, includeTriggers) : 0;
}
Collider2D* Physics2D::OverlapPoint(Vec2 point, std::uint32_t layerMask) {
  Collider2D* one[1] = {nullptr};
  return OverlapPoint(point, one, layerMask) > 0 ? one[0] : nullptr;
}
int Physics2D::OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results,
                               std::uint32_t layerMask) {
  return OverlapCollider(collider, results, layerMask, QueriesHitTriggers());
}
int Physics2D::OverlapCollider(const Collider2D& collider, std::span<Collider2D*> results,
                               std::uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld* w = World();
  return w ? w->OverlapCollider(collider, results, layerMask, includeTriggers) : 0;
}

void Physics2D::ReloadSettings() {
  PhysicsSettings::Reload();
}

}  // namespace cf
