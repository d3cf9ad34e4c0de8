/*
 * Turns a screen point into a world point and finds which tap handler, if any, lies under it. Both
 * collider queries fill one shared static array, so its contents last only until the next query
 * and at most 32 colliders are looked at.
 */
#include "engine/ui/WorldTap.h"

#include <array>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf::worldtap {
namespace {

// Colliders under one point: a tap target is rarely stacked under more than a few others (balls,
// glass, trigger areas).
std::array<Collider2D*, 32>& Hits() {
  static std::array<Collider2D*, 32> hits{};
  return hits;
}

// Climbs from the collider's object to the root and stops at the nearest live, enabled handler.
// `owner` becomes the object holding that handler, which may be a parent of `from`, and is left
// alone when none is found.
IWorldTapHandler* HandlerAt(SceneObject* from, SceneObject** owner) {
  for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
    SceneObject* o = t->GetObject();
    for (const auto& c : o->Components()) {
      if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<IWorldTapHandler*>(c.get())) {
        *owner = o;
        return h;
      }
    }
  }
  return nullptr;
}

}  // namespace

bool ScreenToWorld(Vec2 screen, Vec2& world) {
  Camera* cam = Camera::Main();
  if (!cam) return false;
  // The depth is the distance to the plane z = 0: a camera at z -10 passes 10.
  const Vec3 w = cam->ScreenToWorldPoint(Vec3(screen, -cam->GetTransform().Position().z));
  world = Vec2(w.x, w.y);
  return math::IsFinite(world);
}

SceneObject* FindTarget(Vec2 world, IWorldTapHandler** handler) {
  auto& hits = Hits();
  const int n = Physics2D::OverlapPoint(world, hits, Physics2D::kAllLayers, true);
  for (int i = 0; i < n; ++i) {
    SceneObject* owner = nullptr;
    IWorldTapHandler* h = HandlerAt(hits[static_cast<std::size_t>(i)]->GetObject(), &owner);
    // A refusal moves on to the next collider; handlers higher up the same chain are not asked.
    if (h && h->AcceptsTap()) {
      if (handler) *handler = h;
      return owner;
    }
  }
  return nullptr;
}

// Goes by the hierarchy alone, so a handler that stops accepting taps still counts as under the
// pointer.
bool IsOver(Vec2 world, const SceneObject& target) {
  auto& hits = Hits();
  const int n = Physics2D::OverlapPoint(world, hits, Physics2D::kAllLayers, true);
  for (int i = 0; i < n; ++i) {
    const SceneObject* o = hits[static_cast<std::size_t>(i)]->GetObject();
    if (o == &target || o->GetTransform().IsChildOf(&target.GetTransform())) return true;
  }
  return false;
}

}  // namespace cf::worldtap
