/*
 * Builds the canvases, rectangles and pointer events that the UI tests use. A canvas comes first,
 * since every rectangle needs a parent object.
 */
#pragma once
// Small builders for UI trees in tests.
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace cf::test {

inline SceneObject* MakeCanvas(Scene& s, Vec2 screen, float match = 0.0f, const char* name = "Canvas") {
  SceneObject* o = s.CreateObject(name);
  o->AddComponent<RectTransform>();
  auto* c = o->AddComponent<Canvas>();
  c->referenceResolution = Vec2(1080, 1920);
  c->matchWidthOrHeight = match;
  // The whole screen is the safe area; a test that wants insets calls SetScreen again.
  c->SetScreen(screen, UiRect{0, 0, screen.x, screen.y});
  return o;
}

// size is the size delta, equal to the real size only where the anchors coincide; otherwise it is
// added to the span between them.
inline RectTransform* MakeRect(Scene& s, SceneObject* parent, const char* name, Vec2 anchorMin,
                               Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  SceneObject* o = s.CreateObject(name, &parent->GetTransform());
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

inline PointerEvent Ev(PointerEvent::Kind k, float x, float y) {
  PointerEvent e;
  e.kind = k;
  e.position = Vec2(x, y);
  return e;
}

inline void Tap(EventSystem& es, Vec2 p) {
  es.Process(Ev(PointerEvent::Kind::Down, p.x, p.y));
  es.Process(Ev(PointerEvent::Kind::Up, p.x, p.y));
}

}  // namespace cf::test
