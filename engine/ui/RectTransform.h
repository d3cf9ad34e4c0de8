#pragma once
// UI rectangles. A RectTransform places its object's rectangle inside its parent's: the anchors
// (fractions of the parent's size) give a reference area, the size delta is added to the
// anchors' span, and the anchored position puts the pivot relative to the point between the
// anchors at the pivot's fractions. The object's own transform supplies the local scale (x, y)
// and the rotation about z; its local position is not used by the UI.
//
// Canvas units: the root canvas is (0, 0) at the screen's bottom-left corner to the screen size
// divided by the canvas's scale factor at the top-right; a screen pixel is a canvas unit times
// the scale factor.
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace cf {

template <class T>
class Fields;
class Canvas;

// An axis-aligned rectangle: (x, y) is its bottom-left corner.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  static UiRect FromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  UiRect Intersect(const UiRect& o) const;
  friend bool operator==(const UiRect& a, const UiRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  static void Describe(Fields<RectTransform>& f);

  // Computed fresh from the hierarchy on every call.
  Vec2 Size() const { return LocalRect().Size(); }
  // The rectangle in its own space (the pivot is the origin), in canvas units.
  UiRect LocalRect() const;
  // Own space to canvas units (2D affine: translation, z rotation, scale).
  Mat3 LocalToCanvas() const;
  // Corners in screen pixels: bottom-left, bottom-right, top-left, top-right.
  void GetScreenCorners(Vec2 out[4]) const;
  UiRect ScreenBounds() const;
  // The pivot in screen pixels.
  Vec2 ScreenPosition() const;
  bool ContainsScreenPoint(Vec2 screen) const;
  // A screen pixel in the rectangle's own space; false when the rectangle is degenerate.
  bool ScreenToLocal(Vec2 screen, Vec2& local) const;

  // The root canvas above (or on) this object, or null.
  Canvas* GetCanvas() const;
  // The nearest rectangle above, or null when the parent is the canvas (or there is none).
  RectTransform* ParentRect() const;

  // Fills the parent: anchors (0, 0)-(1, 1), no size delta, centred.
  void Stretch();
  // Changes the size along one axis (0 = x, 1 = y) without moving the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // What the last canvas pass computed (layout groups applied); drawing and raycasts read these.
  const Mat3& CachedToCanvas() const { return _cachedToCanvas; }
  const UiRect& CachedRect() const { return _cachedRect; }

 private:
  friend class Canvas;
  struct Frame {
    Mat3 toCanvas{1.0f};
    UiRect rect;
  };
  Frame ComputeFrame() const;
  Frame ChildFrame(const Frame& parent) const;
  Mat3 _cachedToCanvas{1.0f};
  UiRect _cachedRect;
};

// 2D affine helpers on Mat3 (column vectors, the third column is the translation).
namespace ui {
inline Vec2 Apply(const Mat3& m, Vec2 p) {
  return Vec2(m * Vec3(p, 1.0f));
}
Mat3 Trs(Vec2 translation, float zDegrees, Vec2 scale);
}  // namespace ui

}  // namespace cf
