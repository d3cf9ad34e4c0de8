#pragma once
// Angle and length operations on 2D vectors that mechanics and effects share. Angles are in
// degrees unless the name says radians; a positive angle turns counter-clockwise.
#include "engine/math/Math.h"

namespace cf {

class Vector2Extension {
 public:
  // The direction of v, in [0, 360).
  static float Angle(Vec2 v);
  // v turned to point at `degrees`, keeping its length.
  static Vec2 SetAngle(Vec2 v, float degrees);
  static Vec2 SetAngleRad(Vec2 v, float radians);
  // v turned counter-clockwise by `radians`.
  static Vec2 RotateRad(Vec2 v, float radians);
  // v with length `len`. A zero vector, or one that already has that length, comes back as is.
  static Vec2 SetLength(Vec2 v, float len);
  // The same with the squared length given.
  static Vec2 SetLength2(Vec2 v, float len2);
  static Vec2 Scl(Vec2 v, float scalar) { return v * scalar; }
  // Signed angle from `reference` to v, in (-180, 180].
  static float Angle(Vec2 v, Vec2 reference);
  static float Crs(Vec2 v, Vec2 other) { return v.x * other.y - v.y * other.x; }
  static float Dot(Vec2 v, Vec2 other) { return v.x * other.x + v.y * other.y; }
};

}  // namespace cf
