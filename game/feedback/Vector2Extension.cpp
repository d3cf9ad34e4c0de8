/*
 * Computes angles through atan2 and changes direction or length through sine, cosine and scaling,
 * returning new vectors and leaving the arguments untouched.
 */
#include "game/feedback/Vector2Extension.h"

#include <cmath>

namespace cf {

float Vector2Extension::Angle(Vec2 v) {
  float a = std::atan2(v.y, v.x) * kRad2Deg;
  // atan2 covers -180 to 180 degrees, so (0, -1) comes out as -90 and becomes 270.
  if (a < 0.0f) a += 360.0f;
  // atan2 of a tiny negative y gives -0.0000001, which +360 rounds up to exactly 360.
  return a >= 360.0f ? 0.0f : a;
}

Vec2 Vector2Extension::SetAngle(Vec2 v, float degrees) {
  return SetAngleRad(v, degrees * kDeg2Rad);
}

Vec2 Vector2Extension::SetAngleRad(Vec2 v, float radians) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Only the length of v is used; its old direction is discarded, and a zero vector stays zero.
  return Vec2(len * std::cos(radians), len * std::sin(radians));
}

Vec2 Vector2Extension::RotateRad(Vec2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

Vec2 Vector2Extension::SetLength(Vec2 v, float len) {
  return SetLength2(v, len * len);
}

Vec2 Vector2Extension::SetLength2(Vec2 v, float len2) {
  const float old2 = v.x * v.x + v.y * v.y;
  // A zero vector has no direction to scale and would divide by zero.
  if (old2 == 0.0f || old2 == len2) return v;
  // One square root is enough: (3, 4) with len2 = 100 is scaled by sqrt(100 / 25) = 2 to (6, 8).
  return v * std::sqrt(len2 / old2);
}

float Vector2Extension::Angle(Vec2 v, Vec2 reference) {
  return std::atan2(Crs(v, reference), Dot(v, reference)) * kRad2Deg;
}

}  // namespace cf
