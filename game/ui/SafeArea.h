#pragma once
// Safe-area panels keep UI rectangles out of the parts of the screen that notches, rounded corners
// and home indicators cover. A panel sums the insets its calculators report, each calculator
// limited to the sides it is responsible for, and sets its rectangle's anchors to what is left.
// It looks again every frame and re-applies when the screen size, the orientation or a calculator
// changed (a window resize, a rotation, a calculator switched on or off).
//
// Insets travel as a UiRect of four screen fractions: x = left, y = bottom, width = right,
// height = top, each a share of the screen's width or height.
//
// The screen and its safe area are read from the panel's canvas, which reads the platform screen
// (Screen) unless a test or tool gave the canvas a screen of its own.
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"
#include "engine/ui/RectTransform.h"

namespace cf {

// Sides as bit flags.
enum class ESafeAreaSide : int { NONE = 0, TOP = 2, BOTTOM = 4, LEFT = 8, RIGHT = 16, ALL = -1 };
inline bool HasSide(ESafeAreaSide sides, ESafeAreaSide side) {
  return (static_cast<int>(sides) & static_cast<int>(side)) != 0;
}

// Whole-pixel screen size.
struct ScreenResolution {
  int width = 0, height = 0;
  friend bool operator==(const ScreenResolution&, const ScreenResolution&) = default;
};

class ISafeAreaPanelCalculator {
 public:
  virtual ~ISafeAreaPanelCalculator() = default;
  virtual bool NeedUpdate() const = 0;
  virtual UiRect GetSafeAreaOffsets(ScreenResolution screenResolution) = 0;
  virtual void SetAsUpdated() = 0;
};

// A calculator next to or below its panel. Switching it on or off asks the panel to re-apply.
class BaseSafeAreaPanelCalculator : public Component, public ISafeAreaPanelCalculator {
 public:
  // Designer field "sides": a number (the flags added up) or a list of side names.
  ESafeAreaSide _sides = ESafeAreaSide::ALL;

  static void Describe(Fields<BaseSafeAreaPanelCalculator>& f);

  bool NeedUpdate() const override { return _needUpdate; }
  void OnEnable() override { _needUpdate = true; }
  void OnDisable() override { _needUpdate = false; }
  UiRect GetSafeAreaOffsets(ScreenResolution screenResolution) override {
    return CheckSides(screenResolution, CalculateSafeAreaOffsets(screenResolution), _sides);
  }
  void SetAsUpdated() override { _needUpdate = false; }
  // Keeps the insets of the sides in `side`, zeroes the others.
  virtual UiRect CheckSides(ScreenResolution screenResolution, UiRect safeArea, ESafeAreaSide side);
  virtual UiRect CalculateSafeAreaOffsets(ScreenResolution screenResolution) = 0;

 protected:
  bool _needUpdate = false;
};

// The insets of the platform's safe area (through the canvas above, see the top of this file).
class UISafeAreaNotchCalculator final : public BaseSafeAreaPanelCalculator {
 public:
  static void Describe(Fields<UISafeAreaNotchCalculator>& f);
  UiRect CalculateSafeAreaOffsets(ScreenResolution screenResolution) override;
};

class UISafeAreaPanel : public Component {
 public:
  // Designer fields: "calculators" (the calculators whose insets add up; empty by default) and
  // "rectTransform" (the rectangle to fit; the one on this object when not set).
  std::vector<Ref<BaseSafeAreaPanelCalculator>> _calculators;
  Ref<RectTransform> _rectTransform;

  static void Describe(Fields<UISafeAreaPanel>& f);

  void Awake() override;
  void Start() override { Refresh(true); }
  void OnEnable() override { Refresh(true); }
  void Update() override { Refresh(false); }

  virtual void Refresh(bool force);
  virtual bool NeedUpdate(ScreenResolution screenSize, bool force) const;
  // The area left by all calculators, in pixels.
  virtual UiRect GetSafeAreaRect(ScreenResolution screenSize);
  virtual void SetAsUpdated();
  virtual void ApplySafeArea(ScreenResolution screenSize, UiRect safeAreaRect);

  const UiRect& LastSafeArea() const { return _lastSafeArea; }

 private:
  ScreenResolution CurrentScreen() const;
  UiRect _lastSafeArea;
  ScreenResolution _lastScreenSize;
  // Starts as neither orientation (auto-rotation), so that the first look always differs.
  int _lastOrientation = -1;
};

}  // namespace cf
