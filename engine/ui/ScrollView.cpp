/*
 * Scrolls by changing the content's anchoredPosition. Dragging moves it directly and records a
 * velocity, which Update uses to glide on after release; both end in Clamp, which pulls the
 * content back over the viewport. Range and the normalized positions come from the content's
 * rectangle measured in the viewport's space, so they follow the current layout and no scroll
 * offset is stored.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"

namespace cf {

void ScrollView::Describe(Fields<ScrollView>& f) {
  f.Field("content", &ScrollView::content)
      .Field("viewport", &ScrollView::viewport)
      .Field("vertical", &ScrollView::vertical)
      .Field("horizontal", &ScrollView::horizontal)
      .Field("inertia", &ScrollView::inertia)
      .Field("decelerationRate", &ScrollView::decelerationRate);
}

RectTransform* ScrollView::Viewport() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

float ScrollView::Scale() const {
  RectTransform* v = Viewport();
  Canvas* c = v ? v->GetCanvas() : nullptr;
  return c ? c->ScaleFactor() : 1.0f;
}

void ScrollView::RefreshLayout() const {
  if (RectTransform* v = Viewport())
    if (Canvas* c = v->GetCanvas()) c->UpdateLayout();
}

UiRect ScrollView::ContentInViewport() const {
  RectTransform* c = content.Get();
  RectTransform* v = Viewport();
  if (!c || !v) return {};
  const Mat3 toView = glm::inverse(v->LocalToCanvas()) * c->LocalToCanvas();
  const UiRect r = c->LocalRect();
  // A negative scale can swap the corners, so min and max put them back in order.
  const Vec2 a = ui::Apply(toView, r.Min()), b = ui::Apply(toView, r.Max());
  return UiRect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

Vec2 ScrollView::Range() const {
  RectTransform* v = Viewport();
  if (!v || !content.Get()) return Vec2(0.0f);
  return glm::max(Vec2(0.0f), ContentInViewport().Size() - v->LocalRect().Size());
}

// An overTop of 0 shows the content's top and range.y its bottom. Content 500 high in a viewport
// of 200 has range 300, so an overTop of 340 moves it down by 40. Only the axis that hit its limit
// loses its velocity. Content smaller than the viewport has range 0 and is held at the top left.
void ScrollView::Clamp() {
  RectTransform* c = content.Get();
  RectTransform* v = Viewport();
  if (!c || !v) return;
  const UiRect view = v->LocalRect();
  const UiRect cont = ContentInViewport();
  const Vec2 range = Range();
  // How far the content's top sits above the viewport's top, and its left left of the viewport's.
  const float overTop = cont.Max().y - view.Max().y;
  const float overLeft = view.x - cont.x;
  if (overTop < 0.0f)
    c->anchoredPosition.y -= overTop, _velocity.y = 0;
  else if (overTop > range.y)
    c->anchoredPosition.y -= overTop - range.y, _velocity.y = 0;
  if (overLeft < 0.0f)
    c->anchoredPosition.x += overLeft, _velocity.x = 0;
  else if (overLeft > range.x)
    c->anchoredPosition.x += overLeft - range.x, _velocity.x = 0;
}

float ScrollView::VerticalNormalizedPosition() const {
  const Vec2 range = Range();
  // Range is also zero when the content or viewport is missing, so this return protects the
  // Viewport() dereference below.
  if (range.y <= 0.0f) return 1.0f;
  const float overTop = ContentInViewport().Max().y - Viewport()->LocalRect().Max().y;
  return math::Clamp01(1.0f - overTop / range.y);
}

void ScrollView::SetVerticalNormalizedPosition(float t) {
  RectTransform* c = content.Get();
  if (!c || !Viewport()) return;
  // Pending layout changes can alter the content's size, so they are applied before the range is
  // measured.
  RefreshLayout();
  const float range = Range().y;
  const float overTop = ContentInViewport().Max().y - Viewport()->LocalRect().Max().y;
  // Raising the content raises overTop: with range 300 and t 0.25 the target is 225, so from 100
  // it moves up by 125.
  c->anchoredPosition.y += (1.0f - math::Clamp01(t)) * range - overTop;
  _velocity = Vec2(0.0f);
}

float ScrollView::HorizontalNormalizedPosition() const {
  const Vec2 range = Range();
  if (range.x <= 0.0f) return 0.0f;
  return math::Clamp01((Viewport()->LocalRect().x - ContentInViewport().x) / range.x);
}

void ScrollView::SetHorizontalNormalizedPosition(float t) {
  RectTransform* c = content.Get();
  if (!c || !Viewport()) return;
  RefreshLayout();
  const float range = Range().x;
  const float overLeft = Viewport()->LocalRect().x - ContentInViewport().x;
  // Subtracted, unlike the vertical case, because overLeft grows as the content moves left.
  c->anchoredPosition.x -= math::Clamp01(t) * range - overLeft;
  _velocity = Vec2(0.0f);
}

void ScrollView::ScrollToChild(const RectTransform& child) {
  RectTransform* c = content.Get();
  RectTransform* v = Viewport();
  if (!c || !v) return;
  RefreshLayout();
  const Mat3 toView = glm::inverse(v->LocalToCanvas()) * child.LocalToCanvas();
  const Vec2 center = ui::Apply(toView, child.LocalRect().Center());
  const Vec2 shift = v->LocalRect().Center() - center;
  if (vertical) c->anchoredPosition.y += shift.y;
  if (horizontal) c->anchoredPosition.x += shift.x;
  // Centring a child near an end would uncover the viewport, so the clamp must follow the shift.
  Clamp();
  _velocity = Vec2(0.0f);
}

void ScrollView::OnBeginDrag(const PointerEventData&) {
  _dragging = true;
  _velocity = Vec2(0.0f);
  _lastDragTime = Time::UnscaledTime();
}

void ScrollView::OnDrag(const PointerEventData& e) {
  RectTransform* c = content.Get();
  if (!c || !_dragging) return;
  // The pointer delta is in screen pixels, while anchoredPosition is in canvas units.
  Vec2 d = e.delta / Scale();
  if (!vertical) d.y = 0.0f;
  if (!horizontal) d.x = 0.0f;
  c->anchoredPosition += d;
  Clamp();
  const double now = Time::UnscaledTime();
  const double dt = now - _lastDragTime;
  // The speed comes from the latest event alone: 20 units in 0.02 s give 1000 units per second.
  // Events with the same time keep the earlier value, which avoids dividing by zero.
  if (dt > 0.0) _velocity = d / static_cast<float>(dt);
  _lastDragTime = now;
}

void ScrollView::OnEndDrag(const PointerEventData&) {
  _dragging = false;
  if (!inertia) _velocity = Vec2(0.0f);
}

void ScrollView::Update() {
  if (_dragging || !inertia) return;
  RectTransform* c = content.Get();
  if (!c || glm::length(_velocity) < 1.0f) {
    _velocity = Vec2(0.0f);
    return;
  }
  const float dt = Time::UnscaledDeltaTime();
  c->anchoredPosition += _velocity * dt;
  // Raising the rate to dt makes the slowdown independent of the frame rate. At 0.135, a speed of
  // 1000 is 135 after one second and falls below the cut-off of 1 after about 3.5 seconds.
  _velocity *= std::pow(math::Clamp(decelerationRate, 0.0f, 1.0f), dt);
  Clamp();
}

}  // namespace cf
