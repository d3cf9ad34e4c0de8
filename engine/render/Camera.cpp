/*
 * Converts points between screen pixels, the viewport (0 to 1 across the camera's rectangle) and
 * the world, and builds the matrices for drawing. Screen conversions go through viewport space,
 * and both projections take their size from HalfExtentsAt(), so picking and drawing agree. Enabled
 * cameras sit in the scene's RenderList, where Main() looks them up. Nothing is cached: each call
 * reads the transform, the fields and Screen's size afresh.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderList.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {

// The numbers must match the values of ClearFlags in the header.
const std::vector<std::pair<std::string, int>>& EnumNames<Camera::ClearFlags>::List() {
  static const std::vector<std::pair<std::string, int>> names = {
      {"SolidColor", 0}, {"DepthOnly", 1}, {"Nothing", 2}};
  return names;
}

void Camera::Describe(Fields<Camera>& f) {
  f.Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("rect", &Camera::rect)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("depth", &Camera::depth)
      .Field("cullingMask", &Camera::cullingMask);
}

Camera* Camera::Main() {
  Runtime* rt = Runtime::Current();
  Scene* scene = rt ? rt->ActiveScene() : nullptr;
  RenderList* list = scene ? scene->FindSystem<RenderList>() : nullptr;
  if (!list) return nullptr;
  Camera* first = nullptr;
  // The first tagged camera in list order wins; an untagged one is only remembered in case no tag
  // turns up.
  for (Camera* c : list->Cameras()) {
    if (c->GetObject()->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::OnEnable() {
  GetScene()->System<RenderList>().Add(this);
}
void Camera::OnDisable() {
  if (RenderList* list = GetScene()->FindSystem<RenderList>()) list->Remove(this);
}

// Clamps the edges, not the size, so a rectangle partly off screen is cut: x = 0.5 with width 1 on
// a 540 pixel screen gives x = 270 and width 270.
ScreenRect Camera::PixelRect() const {
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
  float x1 = math::Clamp01(rect.x + rect.z), y1 = math::Clamp01(rect.y + rect.w);
  return ScreenRect{x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

float Camera::Aspect() const {
  if (_aspect > 0.0f) return _aspect;
  ScreenRect r = PixelRect();
  // An empty rectangle gives 1, which keeps a zero out of the divisions by the half width.
  return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : 1.0f;
}

// An orthographic view ignores the distance. In perspective the extents grow with it: 60 degrees
// at distance 10 gives a half height of tan(30°) * 10, about 5.77. The clamp keeps the tangent
// positive and finite.
Vec2 Camera::HalfExtentsAt(float d) const {
  if (orthographic) return {orthographicSize * Aspect(), orthographicSize};
  const float t = std::tan(math::Clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * kDeg2Rad);
  return {t * d * Aspect(), t * d};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
  const Transform& t = GetTransform();
  Vec2 half = HalfExtentsAt(vp.z);
  // Maps 0..1 to -1..1 and scales by the half extents. With orthographic size 5, viewport y = 1
  // lies 5 units above the axis.
  Vec3 local((vp.x * 2.0f - 1.0f) * half.x, (vp.y * 2.0f - 1.0f) * half.y, vp.z);
  return t.Position() + t.Rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& t = GetTransform();
  Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
  // At the camera's own plane the perspective extents shrink to zero, so the centre is returned
  // instead of dividing by them.
  if (!orthographic && std::fabs(local.z) < 1e-12f) return {0.5f, 0.5f, local.z};
  // Behind the camera local.z is negative, which makes the perspective extents negative and
  // mirrors x and y; callers must check the returned z before using them.
  Vec2 half = HalfExtentsAt(local.z);
  return {local.x / half.x * 0.5f + 0.5f, local.y / half.y * 0.5f + 0.5f, local.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  ScreenRect r = PixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
  ScreenRect r = PixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const Transform& t = GetTransform();
  // Orthographic rays are parallel and start on the near plane; perspective rays start at the
  // camera itself and pass through the pixel's point at distance 1.
  if (orthographic) {
    Vec3 p = ScreenToWorldPoint(Vec3(screen, nearClipPlane));
    return Ray{p, t.Forward()};
  }
  Vec3 a = t.Position();
  Vec3 b = ScreenToWorldPoint(Vec3(screen, 1.0f));
  return Ray{a, glm::normalize(b - a)};
}

Mat4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  Mat4 rot = glm::mat4_cast(glm::inverse(t.Rotation()));
  // The translation applies first, then the inverse rotation, the same order as in
  // WorldToViewportPoint().
  return rot * glm::translate(Mat4(1.0f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
  // A far plane not beyond the near one is moved just past it, since both branches divide by f -
  // n.
  const float n = nearClipPlane, f = farClipPlane > nearClipPlane ? farClipPlane : nearClipPlane + 1e-3f;
  Mat4 p(0.0f);
  if (orthographic) {
    Vec2 half = HalfExtentsAt(1.0f);
    p[0][0] = 1.0f / half.x;
    p[1][1] = 1.0f / half.y;
    p[2][2] = 2.0f / (f - n);
    p[3][2] = -(f + n) / (f - n);
    p[3][3] = 1.0f;
  } else {
    // Extents at distance 1 are enough, because the division by w = z supplies the real distance.
    // At z = n, clip z comes to -n, which gives depth -1.
    Vec2 half = HalfExtentsAt(1.0f);
    p[0][0] = 1.0f / half.x;
    p[1][1] = 1.0f / half.y;
    // View z is positive in front of the camera; clip w = z.
    p[2][2] = (f + n) / (f - n);
    p[3][2] = -2.0f * f * n / (f - n);
    p[2][3] = 1.0f;
  }
  return p;
}

}  // namespace cf
