#pragma once
// Taps on objects of the world (a rotator's button, a pin's head): a component that implements
// IWorldTapHandler on the object of a collider, or above it, takes a gesture whose down lands on
// that collider before the world input surface (drawing, the lasso) hears of it. So a tap on a
// mechanic never starts a line, even when the finger then drags away.
//
// The gesture: OnTapDown at the down (armed); OnTapExit the first time the pointer leaves the
// handler's colliders (disarmed, for the rest of the gesture); OnTapUp at the up; OnTap right
// after it when the release came while still armed.
#include <span>

#include "engine/math/Math.h"

namespace cf {

struct PointerEventData;
class Collider2D;
class SceneObject;

class IWorldTapHandler {
 public:
  virtual ~IWorldTapHandler() = default;
  // Whether a down now goes to it. A handler that says no (a locked rotator) lets the gesture go
  // on to whatever lies behind it, the world surface last.
  virtual bool AcceptsTap() const { return true; }
  virtual void OnTapDown(const PointerEventData&) {}
  virtual void OnTapExit(const PointerEventData&) {}
  virtual void OnTapUp(const PointerEventData&) {}
  virtual void OnTap(const PointerEventData&) = 0;
};

namespace worldtap {
// The world point under a screen point on the plane z = 0, as the main camera sees it. False
// without a main camera.
bool ScreenToWorld(Vec2 screen, Vec2& world);
// The object of the first collider under `world` whose object (or a parent) has an enabled
// handler that accepts a tap; null when there is none. `handler` receives the handler.
SceneObject* FindTarget(Vec2 world, IWorldTapHandler** handler);
// Whether `world` lies on a collider that belongs to `target` (its own or a child's).
bool IsOver(Vec2 world, const SceneObject& target);
}  // namespace worldtap

}  // namespace cf
