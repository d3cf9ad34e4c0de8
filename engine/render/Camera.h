#pragma once
// A camera: orthographic (a size: half the visible height in world units) or perspective (a
// vertical field of view). Its pose is its object's transform; it looks along its transform's +z
// with +y up. All of its math works without a window: the pixel size comes from Screen.
//
// Screen points are pixels with the origin at the bottom-left corner; their z is the distance in
// front of the camera along its view axis (world units). So a camera at z = -10 that converts a
// pointer position with z = 10 gets a point on the plane z = 0.
#include <string>

#include "engine/math/Math.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Component.h"
#include "engine/templates/Fields.h"

namespace cf {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  enum class ClearFlags { SolidColor = 0, DepthOnly = 1, Nothing = 2 };

  bool orthographic = true;
  float orthographicSize = 5.0f;  // half the visible height, world units
  float fieldOfView = 60.0f;      // vertical, degrees, in (0, 180)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Viewport in normalised screen coordinates: x, y of the bottom-left corner, width, height.
  Vec4 rect{0, 0, 1, 1};
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  ClearFlags clearFlags = ClearFlags::SolidColor;
  float depth = 0.0f;    // cameras draw in increasing depth
  int cullingMask = -1;  // bit n set: objects on layer n are drawn

  static void Describe(Fields<Camera>& f);

  // The camera tagged "MainCamera" among the enabled cameras of the active scene, else the first
  // enabled camera; null when there is none.
  static Camera* Main();

  // Width / height of the pixel rectangle, unless set.
  float Aspect() const;
  void SetAspect(float aspect) { _aspect = aspect > 0.0f && math::IsFinite(aspect) ? aspect : -1.0f; }
  void ResetAspect() { _aspect = -1.0f; }

  ScreenRect PixelRect() const;
  int PixelWidth() const { return static_cast<int>(PixelRect().width); }
  int PixelHeight() const { return static_cast<int>(PixelRect().height); }

  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  Ray ScreenPointToRay(const Vec2& screen) const;

  // World to view space (x right, y up, z forward), without the transform's scale.
  Mat4 WorldToCameraMatrix() const;
  // View space to OpenGL clip space (depth -1 at the near plane, 1 at the far plane).
  Mat4 ProjectionMatrix() const;

  void OnEnable() override;
  void OnDisable() override;

  int renderListSlot = -1;  // used by the render list

 private:
  // Half extents of the view at distance `d` (world units).
  Vec2 HalfExtentsAt(float d) const;
  float _aspect = -1.0f;
};

template <>
struct EnumNames<Camera::ClearFlags> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
