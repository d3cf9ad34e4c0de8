#pragma once
// Hands that follow the real pointer, for recording the game and for debugging input.
//
// DrawHand: a hand image on the UI canvas that shows where the finger is while it is down on any
// of the relayed UI areas (shown by the debug switch "ShowHandDebug").
// VideoHandDraw: an object that sits under the pointer every frame (a hand for screen recordings).
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Canvas;
class RectTransform;
class UIPanelCallbacks;

class DrawHand : public Component {
 public:
  static void Describe(Fields<DrawHand>& f);

  std::vector<Ref<UIPanelCallbacks>> uiPanelsCallbacks;  // the areas whose pointer it shows
  Ref<RectTransform> cursor;                             // the hand image
  Ref<Canvas> canvas;                                    // converts screen pixels to canvas units

  void OnEnable() override;
  void OnDisable() override;

  // Screen points (pixels, bottom-left origin).
  void ShowCursor(Vec2 point);
  void MoveCursor(Vec2 point);
  void HideCursor(Vec2 point);

 private:
  Vec2 ToCanvas(Vec2 point) const;
  std::vector<Subscription> _subscriptions;
};

class VideoHandDraw : public Component {
 public:
  static void Describe(Fields<VideoHandDraw>&) {}
  void Update() override;
};

}  // namespace cf
