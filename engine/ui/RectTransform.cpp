/*
 * Works out UI rectangles from anchors, pivot, size delta and the object's own rotation and scale.
 * ComputeFrame climbs towards the root canvas and builds each frame from its parent's through
 * ChildFrame; the size, corner and point queries start from that result. No result is stored here,
 * so a change to a parent shows in the next call, at a cost that grows with depth.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"

namespace cf {

// Rectangles that don't overlap give a zero size, not a negative one: spans 0 to 10 and 20 to 30
// give x 20, width 0.
UiRect UiRect::Intersect(const UiRect& o) const {
  const Vec2 mn = glm::max(Min(), o.Min());
  const Vec2 mx = glm::min(Max(), o.Max());
  return FromMinMax(mn, glm::max(mn, mx));
}

namespace ui {
Mat3 Trs(Vec2 t, float zDegrees, Vec2 s) {
  const float r = zDegrees * kDeg2Rad;
  const float c = std::cos(r), sn = std::sin(r);
  Mat3 m(1.0f);
  m[0] = Vec3(c * s.x, sn * s.x, 0.0f);
  m[1] = Vec3(-sn * s.y, c * s.y, 0.0f);
  m[2] = Vec3(t.x, t.y, 1.0f);
  return m;
}
}  // namespace ui

void RectTransform::Describe(Fields<RectTransform>& f) {
  f.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

// The climb doesn't stop at the first canvas: the last one found is the topmost, so nested
// canvases are passed over.
Canvas* RectTransform::GetCanvas() const {
  Canvas* root = nullptr;
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (Canvas* c = t->GetObject()->GetComponent<Canvas>()) root = c;
  return root;
}

// The canvas test comes before the rectangle test, so a root canvas's own RectTransform is not
// returned and callers use the canvas's rectangle instead.
RectTransform* RectTransform::ParentRect() const {
  for (const Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
    SceneObject* o = t->GetObject();
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsRootCanvas()) return nullptr;
    if (auto* rt = o->GetComponent<RectTransform>()) return rt;
  }
  return nullptr;
}

// With a parent spanning -100 to 100 in x, anchors 0 and 1, a centred pivot, no offset and size
// delta -20, the width is 180, the pivot sits at 0 and the rect runs from -90 to 90.
RectTransform::Frame RectTransform::ChildFrame(const Frame& parent) const {
  const Vec2 pmin = parent.rect.Min(), psize = parent.rect.Size();
  const Vec2 amin = pmin + psize * anchorMin;
  const Vec2 amax = pmin + psize * anchorMax;
  const Vec2 size = (amax - amin) + sizeDelta;
  const Vec2 pos = amin + (amax - amin) * pivot + anchoredPosition;
  const Transform& t = GetTransform();
  const Vec3 s = t.LocalScale();
  Frame f;
  f.toCanvas = parent.toCanvas * ui::Trs(pos, math::ZAngle(t.LocalRotation()), Vec2(s.x, s.y));
  f.rect = UiRect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  return f;
}

RectTransform::Frame RectTransform::ComputeFrame() const {
  // A root canvas's own rectangle is the canvas itself.
  if (Canvas* c = GetComponent<Canvas>(); c && c->IsRootCanvas()) return Frame{Mat3(1.0f), c->Rect()};
  // With neither a parent rectangle nor a canvas this stays empty, so the size is just sizeDelta.
  Frame parent;
  if (RectTransform* p = ParentRect()) {
    parent = p->ComputeFrame();
  } else if (Canvas* c = GetCanvas()) {
    parent = Frame{Mat3(1.0f), c->Rect()};
  }
  return ChildFrame(parent);
}

UiRect RectTransform::LocalRect() const {
  return ComputeFrame().rect;
}
Mat3 RectTransform::LocalToCanvas() const {
  return ComputeFrame().toCanvas;
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
  const Frame f = ComputeFrame();
  Canvas* c = GetCanvas();
  const float s = c ? c->ScaleFactor() : 1.0f;
  const UiRect& r = f.rect;
  const Vec2 local[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
  for (int i = 0; i < 4; ++i) out[i] = ui::Apply(f.toCanvas, local[i]) * s;
}

UiRect RectTransform::ScreenBounds() const {
  Vec2 c[4];
  GetScreenCorners(c);
  // Rotation can put any corner at an extreme, so all four are compared.
  Vec2 mn = c[0], mx = c[0];
  for (int i = 1; i < 4; ++i) {
    mn = glm::min(mn, c[i]);
    mx = glm::max(mx, c[i]);
  }
  return UiRect::FromMinMax(mn, mx);
}

Vec2 RectTransform::ScreenPosition() const {
  Canvas* c = GetCanvas();
  return ui::Apply(LocalToCanvas(), Vec2(0.0f)) * (c ? c->ScaleFactor() : 1.0f);
}

// Returns false and leaves `local` untouched when the scale or the matrix can't be inverted, as
// with a local scale of 0.
bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
  const Frame f = ComputeFrame();
  Canvas* c = GetCanvas();
  const float s = c ? c->ScaleFactor() : 1.0f;
  if (s <= 0.0f || std::fabs(glm::determinant(f.toCanvas)) < 1e-12f) return false;
  local = ui::Apply(glm::inverse(f.toCanvas), screen / s);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  return ScreenToLocal(screen, local) && LocalRect().Contains(local);
}

void RectTransform::Stretch() {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  sizeDelta = Vec2(0.0f);
  anchoredPosition = Vec2(0.0f);
}

// Solves ChildFrame's size formula for sizeDelta: a parent of 400, anchors 0 and 1 and a wanted
// size of 300 give -100.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const int a = axis == 0 ? 0 : 1;
  float parentSize;
  if (RectTransform* p = ParentRect())
    parentSize = p->Size()[a];
  else if (Canvas* c = GetCanvas())
    parentSize = c->Rect().Size()[a];
  else
    parentSize = 0.0f;
  sizeDelta[a] = size - parentSize * (anchorMax[a] - anchorMin[a]);
}

}  // namespace cf
