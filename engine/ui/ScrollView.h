#pragma once
// A scroll view moves its content inside its viewport by dragging (vertical by default). The
// content is kept covering the viewport: its top never comes below the viewport's top nor its
// bottom above the viewport's bottom (likewise left and right). After a drag the content
// glides on and slows down (`inertia`, `decelerationRate`: the share of the speed left after
// one second). Clipping to the viewport comes from a RectMask on the viewport.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace cf {

template <class T>
class Fields;

class ScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rectangle when not set
  bool vertical = true;
  bool horizontal = false;
  bool inertia = true;
  float decelerationRate = 0.135f;

  static void Describe(Fields<ScrollView>& f);

  // Vertical: 1 shows the top of the content, 0 its bottom. Horizontal: 0 the left, 1 the right.
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  float HorizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  // Scrolls so that `child` (anywhere below the content) is in view, centred where the range
  // allows.
  void ScrollToChild(const RectTransform& child);
  Vec2 Velocity() const { return _velocity; }
  void StopMovement() { _velocity = Vec2(0.0f); }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void Update() override;

 private:
  RectTransform* Viewport() const;
  // How far the content can move along each axis (canvas units, >= 0).
  // The content's rectangle in the viewport's space.
  UiRect ContentInViewport() const;
  Vec2 Range() const;
  void Clamp();
  void RefreshLayout() const;
  float Scale() const;
  bool _dragging = false;
  Vec2 _velocity{0.0f};
  Vec2 _lastDelta{0.0f};
  double _lastDragTime = 0;
};

}  // namespace cf
