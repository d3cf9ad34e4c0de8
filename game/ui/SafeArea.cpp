/*
 * Fits a UI rectangle to the usable part of the screen. Refresh reads the screen size and asks
 * NeedUpdate whether anything changed; if so, GetSafeAreaRect sums the calculators' insets into a
 * pixel area, ApplySafeArea turns that into anchors, and SetAsUpdated clears the calculators'
 * flags. Insets are fractions of the screen, so the pixel size enters only when the area is built
 * and is divided out again for the anchors.
 */
#include "game/ui/SafeArea.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace cf {

namespace {
// A square screen counts as portrait.
int OrientationOf(ScreenResolution s) {
  return s.width > s.height ? static_cast<int>(ScreenOrientation::Landscape)
                            : static_cast<int>(ScreenOrientation::Portrait);
}
}  // namespace

template <>
struct FieldCodec<ESafeAreaSide> {
  // A number (the flags added up, -1 for all) or a list of "TOP", "BOTTOM", "LEFT", "RIGHT",
  // "ALL", "NONE".
  static bool Read(const nlohmann::json& j, ESafeAreaSide& out, FieldContext& ctx) {
    // The number is taken as it stands, without a check for unknown bits.
    if (j.is_number_integer()) {
      out = static_cast<ESafeAreaSide>(j.get<int>());
      return true;
    }
    if (!j.is_array()) {
      ctx.Fail("expected side flags (a number or a list of side names)");
      return false;
    }
    // Names combine by OR, so repeats are harmless and "NONE" adds nothing: "TOP" with "LEFT"
    // gives 2 | 8 = 10.
    int flags = 0;
    for (const nlohmann::json& e : j) {
      const std::string s = e.is_string() ? e.get<std::string>() : "";
      if (s == "TOP")
        flags |= 2;
      else if (s == "BOTTOM")
        flags |= 4;
      else if (s == "LEFT")
        flags |= 8;
      else if (s == "RIGHT")
        flags |= 16;
      else if (s == "ALL")
        flags = -1;
      else if (s != "NONE") {
        ctx.Fail("unknown side \"" + s + "\" (TOP, BOTTOM, LEFT, RIGHT, ALL, NONE)");
        return false;
      }
      // With all bits set nothing more can be added, so names after "ALL" are not even checked.
      if (flags == -1) break;
    }
    out = static_cast<ESafeAreaSide>(flags);
    return true;
  }
};

void BaseSafeAreaPanelCalculator::Describe(Fields<BaseSafeAreaPanelCalculator>& f) {
  f.Field("sides", &BaseSafeAreaPanelCalculator::_sides);
}

UiRect BaseSafeAreaPanelCalculator::CheckSides(ScreenResolution, UiRect safeArea, ESafeAreaSide side) {
  return UiRect{HasSide(side, ESafeAreaSide::LEFT) ? safeArea.x : 0.0f,
                HasSide(side, ESafeAreaSide::BOTTOM) ? safeArea.y : 0.0f,
                HasSide(side, ESafeAreaSide::RIGHT) ? safeArea.width : 0.0f,
                HasSide(side, ESafeAreaSide::TOP) ? safeArea.height : 0.0f};
}

void UISafeAreaNotchCalculator::Describe(Fields<UISafeAreaNotchCalculator>& f) {
  f.Inherit<BaseSafeAreaPanelCalculator>();
}

// Turns the safe rectangle into insets. On a 1000 x 2000 screen with a safe area at y = 100, 1000
// wide and 1800 high, bottom is 100 / 2000 = 0.05 and top is 200 / 2000 - 0.05 = 0.05. An empty
// screen gives no insets, which also avoids dividing by zero.
UiRect UISafeAreaNotchCalculator::CalculateSafeAreaOffsets(ScreenResolution res) {
  if (res.width <= 0 || res.height <= 0) return {};
  const Canvas* canvas = nullptr;
  // The canvas known to the nearest rectangle comes first, then a Canvas found among the parents;
  // the platform screen is the last resort.
  if (const RectTransform* rect = GetComponentInParent<RectTransform>()) canvas = rect->GetCanvas();
  if (!canvas) canvas = GetComponentInParent<Canvas>();
  UiRect area;
  if (canvas) {
    area = canvas->SafeArea();
  } else {
    const ScreenRect s = Screen::SafeArea();
    area = UiRect{s.x, s.y, s.width, s.height};
  }
  const float w = static_cast<float>(res.width), h = static_cast<float>(res.height);
  const float left = area.x / w, bottom = area.y / h;
  return UiRect{left, bottom, (w - area.width) / w - left, (h - area.height) / h - bottom};
}

void UISafeAreaPanel::Describe(Fields<UISafeAreaPanel>& f) {
  f.Field("calculators", &UISafeAreaPanel::_calculators)
      .Field("rectTransform", &UISafeAreaPanel::_rectTransform);
}

void UISafeAreaPanel::Awake() {
  if (!_rectTransform) _rectTransform = GetComponent<RectTransform>();
  if (!_rectTransform) {
    // Switched off rather than destroyed: others may hold the object.
    Log::Error("UISafeAreaPanel on \"" + GetObject()->Name() +
               "\": the safe area cannot be applied, the object has no UI rectangle (RectTransform); the "
               "panel is switched off");
    SetEnabled(false);
  }
}

// Rounds to whole pixels, so NeedUpdate can compare sizes exactly without fractional noise forcing
// a new layout.
ScreenResolution UISafeAreaPanel::CurrentScreen() const {
  const RectTransform* rect = _rectTransform.Get();
  const Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
  const Vec2 size = canvas ? canvas->ScreenSize()
                           : Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
  return ScreenResolution{static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y))};
}

void UISafeAreaPanel::Refresh(bool force) {
  if (!_rectTransform) return;
  const ScreenResolution screen = CurrentScreen();
  if (!NeedUpdate(screen, force)) return;
  _lastScreenSize = screen;
  _lastOrientation = OrientationOf(screen);
  ApplySafeArea(screen, GetSafeAreaRect(screen));
  // Comes after the insets are read: a flag left set would make every later frame apply the area
  // again.
  SetAsUpdated();
}

bool UISafeAreaPanel::NeedUpdate(ScreenResolution screenSize, bool force) const {
  if (force || !(screenSize == _lastScreenSize) || OrientationOf(screenSize) != _lastOrientation) return true;
  for (const Ref<BaseSafeAreaPanelCalculator>& c : _calculators)
    if (c && c->NeedUpdate()) return true;
  return false;
}

// Insets add up rather than overlap: two calculators that each report 0.05 at the bottom raise the
// area by 0.1 of the height. Calculators that are unset or inactive are passed over. With 0.05 at
// both bottom and top of a 2000-pixel height, the result starts at 100 and is 0.95 * 2000 - 100 =
// 1800 high.
UiRect UISafeAreaPanel::GetSafeAreaRect(ScreenResolution screenSize) {
  float l = 0, b = 0, r = 0, t = 0;
  for (const Ref<BaseSafeAreaPanelCalculator>& ref : _calculators) {
    BaseSafeAreaPanelCalculator* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    const UiRect o = c->GetSafeAreaOffsets(screenSize);
    l += o.x;
    b += o.y;
    r += o.width;
    t += o.height;
  }
  const float w = static_cast<float>(screenSize.width), h = static_cast<float>(screenSize.height);
  return UiRect{l * w, b * h, (1.0f - r) * w - l * w, (1.0f - t) * h - b * h};
}

void UISafeAreaPanel::SetAsUpdated() {
  for (const Ref<BaseSafeAreaPanelCalculator>& c : _calculators)
    if (c) c->SetAsUpdated();
}

void UISafeAreaPanel::ApplySafeArea(ScreenResolution screenSize, UiRect area) {
  _lastSafeArea = area;
  if (screenSize.width <= 0 || screenSize.height <= 0) return;
  RectTransform* rect = _rectTransform.Get();
  if (!rect) return;
  const float w = static_cast<float>(screenSize.width), h = static_cast<float>(screenSize.height);
  const Vec2 mn(area.x / w, area.y / h), mx((area.x + area.width) / w, (area.y + area.height) / h);
  // NaN fails every comparison, so it is refused here too.
  if (!(mn.x >= 0.0f && mn.y >= 0.0f && mx.x >= 0.0f && mx.y >= 0.0f)) return;
  rect->anchorMin = mn;
  rect->anchorMax = mx;
}

}  // namespace cf
