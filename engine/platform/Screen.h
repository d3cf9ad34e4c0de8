#pragma once
// The screen the game draws to: its size in pixels, its orientation and the safe area (the part
// not covered by a notch, rounded corners or a home indicator). The window keeps it current; a
// headless run sets a size itself (540 x 960 unless told otherwise). Pixels have their origin at
// the bottom-left corner, y up, as pointer positions do.
#include <string>

#include "engine/events/Event.h"
#include "engine/math/Math.h"

namespace cf {

// A rectangle in screen pixels: (x, y) is its bottom-left corner.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;

  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  friend bool operator==(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

// Space taken away from each edge of the screen, in pixels.
struct SafeAreaInsets {
  float top = 0, bottom = 0, left = 0, right = 0;
};

enum class ScreenOrientation { Portrait = 0, Landscape = 1 };

class Screen {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  static int Width();
  static int Height();
  // Sizes below 1 pixel are raised to 1 so that aspect ratios stay finite.
  static void SetSize(int width, int height);
  static float Aspect() { return static_cast<float>(Width()) / static_cast<float>(Height()); }
  // Square screens count as portrait.
  static ScreenOrientation Orientation() {
    return Width() > Height() ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
  }

  // The desktop reports the whole screen unless insets simulate a notch. The insets stay fixed in
  // pixels when the size changes; insets larger than the screen leave an empty area at the edge
  // they eat into, never a negative one.
  static ScreenRect SafeArea();
  static const SafeAreaInsets& Insets();
  static void SetSafeAreaInsets(const SafeAreaInsets& insets);
  // Reads the text of the --safe-area option: "top,bottom" or "top,bottom,left,right" in pixels
  // (for example "88,68" for a phone with a notch and a home indicator). False with `error` set
  // for anything else; `out` is left alone then.
  static bool ParseSafeArea(const std::string& text, SafeAreaInsets& out, std::string& error);

  // Dots per inch, for sizes that should match a physical length; 160 unless the window knows.
  static float Dpi();
  static void SetDpi(float dpi);

  // Raised after the size changes, with the new width and height.
  static Event<int, int>& SizeChanged();

  // The application went to the background (true: minimised, another app in front, the phone
  // locked) or came back (false). The window raises it from the platform's events; it is raised
  // only when the state changes.
  static Event<bool>& ApplicationPaused();
  static bool IsApplicationPaused();
  static void SetApplicationPaused(bool paused);

  // Back to the default size, no insets, default dpi, not paused (tests and tools start from here).
  static void Reset();
};

}  // namespace cf
