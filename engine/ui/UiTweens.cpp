/*
 * Connects UI components to the tween and animation systems through small accessors. A tween
 * property pairs a getter and a setter that carry values in a Vec4, using only as many leading
 * components as the property has, and the UiTweens methods pack their end value the same way.
 * Animator clips take a separate path: RegisterUiAnimatedProperties binds a type name and a
 * property path to a function that writes a single float.
 */
#include "engine/ui/UiTweens.h"

#include "engine/animation/AnimationBindings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace cf {
namespace {

// The cast is unchecked, so the object must really be a Graphic. The typed parameters of UiTweens
// ensure this for tweens; for clips it rests on the registered type name.
Graphic& G(Object& o) {
  return static_cast<Graphic&>(o);
}
RectTransform& R(Object& o) {
  return static_cast<RectTransform&>(o);
}

Vec4 GetAlpha(Object& o) {
  return Vec4(G(o).color.a, 0, 0, 0);
}
// Writes alpha alone, leaving red, green and blue to whatever else sets them; a Colour tween
// writes all four channels.
void SetAlpha(Object& o, const Vec4& v) {
  G(o).color.a = v.x;
}
Vec4 GetColour(Object& o) {
  return G(o).color.ToVec4();
}
void SetColour(Object& o, const Vec4& v) {
  G(o).color = Color(v.x, v.y, v.z, v.w);
}
Vec4 GetGroupAlpha(Object& o) {
  return Vec4(static_cast<CanvasGroup&>(o).alpha, 0, 0, 0);
}
void SetGroupAlpha(Object& o, const Vec4& v) {
  static_cast<CanvasGroup&>(o).alpha = v.x;
}
Vec4 GetAnchor(Object& o) {
  return Vec4(R(o).anchoredPosition, 0, 0);
}
void SetAnchor(Object& o, const Vec4& v) {
  R(o).anchoredPosition = Vec2(v);
}
Vec4 GetAnchorX(Object& o) {
  return Vec4(R(o).anchoredPosition.x, 0, 0, 0);
}
// Leaves y untouched, so tweens of x and y can run on one RectTransform together, whereas
// SetAnchor overwrites both.
void SetAnchorX(Object& o, const Vec4& v) {
  R(o).anchoredPosition.x = v.x;
}
Vec4 GetAnchorY(Object& o) {
  return Vec4(R(o).anchoredPosition.y, 0, 0, 0);
}
void SetAnchorY(Object& o, const Vec4& v) {
  R(o).anchoredPosition.y = v.x;
}
Vec4 GetSize(Object& o) {
  return Vec4(R(o).sizeDelta, 0, 0);
}
void SetSize(Object& o, const Vec4& v) {
  R(o).sizeDelta = Vec2(v);
}
Vec4 GetFill(Object& o) {
  return Vec4(static_cast<Image&>(o).fillAmount, 0, 0, 0);
}
void SetFill(Object& o, const Vec4& v) {
  // Holds the fill within 0 to 1 even when the tweened value passes either end: 1.2 is stored as
  // 1.
  static_cast<Image&>(o).fillAmount = math::Clamp01(v.x);
}

// The leading number is the count of Vec4 components the accessors use: 1 for single values, 2 for
// positions and sizes, 4 for colours. It must change together with the accessor pair.
const TweenProperty kAlpha{1, &GetAlpha, &SetAlpha};
const TweenProperty kColour{4, &GetColour, &SetColour};
const TweenProperty kGroupAlpha{1, &GetGroupAlpha, &SetGroupAlpha};
const TweenProperty kAnchor{2, &GetAnchor, &SetAnchor};
const TweenProperty kAnchorX{1, &GetAnchorX, &SetAnchorX};
const TweenProperty kAnchorY{1, &GetAnchorY, &SetAnchorY};
const TweenProperty kSize{2, &GetSize, &SetSize};
const TweenProperty kFill{1, &GetFill, &SetFill};

// The channel is a template argument because a registered setter receives only the object and a
// float; each instantiation is a function of its own.
template <int Channel>
void AnimColour(Object& o, float v) {
  Color& c = G(o).color;
  (Channel == 0 ? c.r : Channel == 1 ? c.g : Channel == 2 ? c.b : c.a) = v;
}

}  // namespace

Tween UiTweens::Fade(Graphic& g, float alpha, float d) {
  return Tweens::ToProperty(g, kAlpha, Vec4(alpha, 0, 0, 0), d);
}
Tween UiTweens::Colour(Graphic& g, const Color& end, float d) {
  return Tweens::ToProperty(g, kColour, end.ToVec4(), d);
}
Tween UiTweens::Fade(CanvasGroup& g, float alpha, float d) {
  return Tweens::ToProperty(g, kGroupAlpha, Vec4(alpha, 0, 0, 0), d);
}
Tween UiTweens::AnchorPos(RectTransform& r, Vec2 end, float d) {
  return Tweens::ToProperty(r, kAnchor, Vec4(end, 0, 0), d);
}
Tween UiTweens::AnchorPosX(RectTransform& r, float end, float d) {
  return Tweens::ToProperty(r, kAnchorX, Vec4(end, 0, 0, 0), d);
}
Tween UiTweens::AnchorPosY(RectTransform& r, float end, float d) {
  return Tweens::ToProperty(r, kAnchorY, Vec4(end, 0, 0, 0), d);
}
Tween UiTweens::SizeDelta(RectTransform& r, Vec2 end, float d) {
  return Tweens::ToProperty(r, kSize, Vec4(end, 0, 0), d);
}
Tween UiTweens::FillAmount(Image& image, float end, float d) {
  return Tweens::ToProperty(image, kFill, Vec4(end, 0, 0, 0), d);
}

void RegisterUiAnimatedProperties() {
  // Colour belongs to the shared Graphic base, but properties are registered under concrete type
  // names, so another Graphic type needs its own entry here.
  for (const char* type : {"Image", "Text"}) {
    RegisterAnimatedProperty(type, "color.r", &AnimColour<0>);
    RegisterAnimatedProperty(type, "color.g", &AnimColour<1>);
    RegisterAnimatedProperty(type, "color.b", &AnimColour<2>);
    RegisterAnimatedProperty(type, "color.a", &AnimColour<3>);
  }
  // Stores the clip's value unclamped, unlike SetFill; UiRenderer limits it to 0 to 1 when it
  // draws.
  RegisterAnimatedProperty("Image", "fillAmount",
                           [](Object& o, float v) { static_cast<Image&>(o).fillAmount = v; });
  RegisterAnimatedProperty("CanvasGroup", "alpha",
                           [](Object& o, float v) { static_cast<CanvasGroup&>(o).alpha = v; });
  RegisterAnimatedProperty("RectTransform", "anchoredPosition.x",
                           [](Object& o, float v) { R(o).anchoredPosition.x = v; });
  RegisterAnimatedProperty("RectTransform", "anchoredPosition.y",
                           [](Object& o, float v) { R(o).anchoredPosition.y = v; });
  RegisterAnimatedProperty("RectTransform", "sizeDelta.x", [](Object& o, float v) { R(o).sizeDelta.x = v; });
  RegisterAnimatedProperty("RectTransform", "sizeDelta.y", [](Object& o, float v) { R(o).sizeDelta.y = v; });
}

}  // namespace cf
