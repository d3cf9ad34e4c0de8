/*
 * Keeps a hand image under the pointer in two ways. DrawHand reacts to pointer events relayed by
 * UI areas, showing the cursor on press, moving it on drag and hiding it on release. VideoHandDraw
 * needs no events and copies the input position in every update.
 */
#include "game/tutorial/PointerHands.h"

#include "engine/platform/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Widgets.h"

namespace cf {

void DrawHand::Describe(Fields<DrawHand>& f) {
  f.Field("uiPanelsCallbacks", &DrawHand::uiPanelsCallbacks)
      .Field("cursor", &DrawHand::cursor)
      .Field("canvas", &DrawHand::canvas);
}

void DrawHand::OnEnable() {
  // Emptied first, so that enabling again does not leave two subscriptions per event.
  _subscriptions.clear();
  for (const Ref<UIPanelCallbacks>& ref : uiPanelsCallbacks) {
    UIPanelCallbacks* relay = ref.Get();
    if (!relay) continue;
    _subscriptions.push_back(relay->OnPointerDownEventPosition.Subscribe([this](Vec2 p) { ShowCursor(p); }));
    _subscriptions.push_back(relay->OnDragEventPosition.Subscribe([this](Vec2 p) { MoveCursor(p); }));
    _subscriptions.push_back(relay->OnPointerUpEventPosition.Subscribe([this](Vec2 p) { HideCursor(p); }));
  }
}

void DrawHand::OnDisable() {
  _subscriptions.clear();
}

Vec2 DrawHand::ToCanvas(Vec2 point) const {
  const Canvas* c = canvas.Get();
  const float scale = c ? c->ScaleFactor() : 1.0f;
  // At scale factor 2 the pixel point (300, 200) becomes (150, 100). A missing canvas counts as
  // scale 1, and a scale of zero or less skips the division.
  return scale > 0.0f ? point / scale : point;
}

void DrawHand::ShowCursor(Vec2 point) {
  RectTransform* r = cursor.Get();
  if (!r) return;
  r->anchoredPosition = ToCanvas(point);
  r->GetObject()->SetActive(true);
}

void DrawHand::MoveCursor(Vec2 point) {
  if (RectTransform* r = cursor.Get()) r->anchoredPosition = ToCanvas(point);
}

void DrawHand::HideCursor(Vec2) {
  if (RectTransform* r = cursor.Get()) r->GetObject()->SetActive(false);
}

void VideoHandDraw::Update() {
  const Vec2 p = Input::PointerPosition();
  GetTransform().SetLocalPosition(Vec3(p, 0.0f));
}

}  // namespace cf
