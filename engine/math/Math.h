#pragma once
// Vectors, quaternions and matrices (GLM), colours, and the scalar helpers the game uses.
// Coordinates: x right, y up, z away from the camera (the camera looks along +z). Angles in
// degrees unless a name says radians; a positive rotation about z turns counter-clockwise on screen.
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // From 0xRRGGBB or 0xRRGGBBAA-style bytes.
  static Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // Parses "#RRGGBB" or "#RRGGBBAA"; returns false (and leaves out alone) on anything else.
  static bool FromHex(const char* text, Color& out);

  // h, s, v in [0, 1].
  static Color FromHSV(float h, float s, float v, float a = 1.0f);
  void ToHSV(float& h, float& s, float& v) const;

  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  Vec4 ToVec4() const { return {r, g, b, a}; }
  static Color Lerp(const Color& x, const Color& y, float t);

  friend bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
  friend bool operator!=(const Color& x, const Color& y) { return !(x == y); }
  friend Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
  }
  friend Color operator*(const Color& x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
};

namespace math {

inline float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
  return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
inline Vec2 MoveTowards(Vec2 cur, Vec2 target, float maxDelta) {
  Vec2 d = target - cur;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return cur + d / len * maxDelta;
}
inline float Sign(float v) {
  return v >= 0.0f ? 1.0f : -1.0f;
}  // 0 counts as positive
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);

// 2D helpers.
inline float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
inline Vec2 Perpendicular(Vec2 v) {
  return {-v.y, v.x};
}  // counter-clockwise
Vec2 Rotate(Vec2 v, float degrees);
// Signed angle from a to b in degrees, counter-clockwise positive.
float SignedAngle(Vec2 a, Vec2 b);
// Unsigned angle in degrees.
float Angle(Vec2 a, Vec2 b);
inline Vec2 SafeNormalize(Vec2 v) {
  float l = glm::length(v);
  return l > kEpsilon ? v / l : Vec2(0.0f);
}
inline Vec3 SafeNormalize(Vec3 v) {
  float l = glm::length(v);
  return l > kEpsilon ? v / l : Vec3(0.0f);
}
Vec2 ClampMagnitude(Vec2 v, float maxLength);

// Rotations from Euler angles in degrees, applied z first, then x, then y (the usual order of
// game engines with y up), and back.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) {
  return Euler(Vec3(x, y, z));
}
Vec3 EulerAngles(const Quat& q);
// Rotation angle about z in degrees, for 2D uses.
float ZAngle(const Quat& q);
Quat AngleAxis(float degrees, Vec3 axis);
Quat FromToRotation(Vec3 from, Vec3 to);
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// Finite check for values that enter the physics layer or the scene from outside.
inline bool IsFinite(float v) {
  return std::isfinite(v);
}
inline bool IsFinite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool IsFinite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace math
}  // namespace cf
