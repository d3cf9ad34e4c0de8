/*
 * Converts colours between hex, HSV and RGB, and angles and directions to and from rotations.
 * Angles go in and out as degrees and become radians only around the trigonometric calls.
 * LookRotation falls back on FromToRotation when its up vector gives no sideways direction.
 */
#include "engine/math/Math.h"

#include <cstdio>
#include <cstring>

namespace cf {

bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  std::size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < n / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = text[1 + i * 2 + k];
      unsigned d;
      if (c >= '0' && c <= '9')
        d = unsigned(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = unsigned(c - 'A' + 10);
      else
        return false;
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  out = FromBytes(std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2]), std::uint8_t(v[3]));
  return true;
}

Color Color::FromHSV(float h, float s, float v, float a) {
  h = h - std::floor(h);
  float c = v * s;
  float hp = h * 6.0f;
  // x ramps up and down across the six hue sectors: h = 1/12 gives hp = 0.5 and x = c / 2, an
  // orange between red and yellow.
  float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
  float r = 0, g = 0, b = 0;
  if (hp < 1) {
    r = c;
    g = x;
  } else if (hp < 2) {
    r = x;
    g = c;
  } else if (hp < 3) {
    g = c;
    b = x;
  } else if (hp < 4) {
    g = x;
    b = c;
  } else if (hp < 5) {
    r = x;
    b = c;
  } else {
    r = c;
    b = x;
  }
  float m = v - c;
  return {r + m, g + m, b + m, a};
}

void Color::ToHSV(float& h, float& s, float& v) const {
  float mx = std::fmax(r, std::fmax(g, b));
  float mn = std::fmin(r, std::fmin(g, b));
  float d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  if (d <= 0) {
    h = 0;
    return;
  }
  if (mx == r)
    h = std::fmod((g - b) / d, 6.0f);
  else if (mx == g)
    h = (b - r) / d + 2.0f;
  else
    h = (r - g) / d + 4.0f;
  h /= 6.0f;
  // Red-dominant colours with more blue than green come out negative: (1, 0, 0.5) gives -0.083,
  // wrapped to 0.917.
  if (h < 0) h += 1.0f;
}

Color Color::Lerp(const Color& x, const Color& y, float t) {
  t = math::Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

namespace math {

float DeltaAngle(float current, float target) {
  // From 350 to 10, Repeat(-340, 360) gives 20, the short way round; from 10 to 350 it gives 340,
  // which becomes -20.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Both atan2 arguments scale with the two lengths, so the vectors need not be normalized.
float SignedAngle(Vec2 a, Vec2 b) {
  return std::atan2(Cross(a, b), glm::dot(a, b)) * kRad2Deg;
}

float Angle(Vec2 a, Vec2 b) {
  float d = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (d < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos returns NaN.
  return std::acos(Clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

Vec2 ClampMagnitude(Vec2 v, float maxLength) {
  float l2 = glm::dot(v, v);
  if (l2 > maxLength * maxLength && l2 > 0) return v / std::sqrt(l2) * maxLength;
  return v;
}

Quat AngleAxis(float degrees, Vec3 axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat Euler(Vec3 d) {
  Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 EulerAngles(const Quat& q) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Mat3 m = glm::mat3_cast(q);
  // m[col][row]
  float sx = -m[2][1];
  sx = Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart, so the other
  // branch gives the whole turn to y.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  // asin and atan2 also give negative angles; -30 is returned as 330.
  auto wrap = [](float deg) { return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

float ZAngle(const Quat& q) {
  Vec3 right = q * Vec3(1, 0, 0);
  return std::atan2(right.y, right.x) * kRad2Deg;
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  from = SafeNormalize(from);
  to = SafeNormalize(to);
  float d = glm::dot(from, to);
  if (d >= 1.0f - 1e-6f) return Quat(1, 0, 0, 0);
  // For opposite directions the cross product vanishes, so the half turn takes a perpendicular
  // axis built from x, or from y when `from` lies along x.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = glm::cross(Vec3(1, 0, 0), from);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), from);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  Vec3 axis = glm::cross(from, to);
  // 1 + d and the cross product are the half angle's cosine and sine times one common factor,
  // which normalizing removes: at 90 degrees, 1 and 1 become cos 45 and sin 45. A zero input
  // leaves d and the axis at 0, hence the identity.
  Quat q(1.0f + d, axis.x, axis.y, axis.z);
  return glm::normalize(q);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  forward = SafeNormalize(forward);
  if (glm::dot(forward, forward) < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 right = glm::cross(up, forward);
  // With up parallel to forward there is no right vector, so the roll is whatever the shortest
  // turn from +z gives.
  if (glm::dot(right, right) < 1e-9f) return FromToRotation(Vec3(0, 0, 1), forward);
  right = glm::normalize(right);
  Vec3 u = glm::cross(forward, right);
  Mat3 m(right, u, forward);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace math
}  // namespace cf
