#pragma once
// Tweens of UI properties: graphic colours and alphas, canvas group alpha, anchored positions,
// size deltas and image fills. The target is the component; the tween dies with it.
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace cf {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

class UiTweens {
 public:
  static Tween Fade(Graphic& g, float alpha, float duration);
  static Tween Colour(Graphic& g, const Color& end, float duration);
  static Tween Fade(CanvasGroup& g, float alpha, float duration);
  static Tween AnchorPos(RectTransform& r, Vec2 end, float duration);
  static Tween AnchorPosX(RectTransform& r, float end, float duration);
  static Tween AnchorPosY(RectTransform& r, float end, float duration);
  static Tween SizeDelta(RectTransform& r, Vec2 end, float duration);
  static Tween FillAmount(Image& image, float end, float duration);
};

// Makes the UI's properties reachable from animator clips ("Image" color.r/g/b/a, fillAmount;
// "Text" color.r/g/b/a; "CanvasGroup" alpha; "RectTransform" anchoredPosition.x/y, sizeDelta.x/y).
void RegisterUiAnimatedProperties();

}  // namespace cf
