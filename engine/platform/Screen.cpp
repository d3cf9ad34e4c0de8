/*
 * Holds the screen's size, insets, dpi and pause flag as process-wide state behind static
 * functions. The setters correct or ignore bad values before storing them, so the getters can
 * return the state without checks. Size and pause changes are stored first and raised afterwards,
 * so a handler that reads Screen sees the new values; changes of insets or dpi raise nothing.
 */
#include "engine/platform/Screen.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace cf {
namespace {
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  SafeAreaInsets insets;
  float dpi = 160.0f;
};
ScreenState& State() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() {
  return State().width;
}
int Screen::Height() {
  return State().height;
}

void Screen::SetSize(int width, int height) {
  ScreenState& s = State();
  // Clamped before the comparison, so asking for width 0 on a screen already 1 pixel wide counts
  // as no change.
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (s.width == width && s.height == height) return;
  s.width = width;
  s.height = height;
  SizeChanged().Raise(width, height);
}

ScreenRect Screen::SafeArea() {
  const ScreenState& s = State();
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  const float left = std::fmin(s.insets.left, w);
  const float bottom = std::fmin(s.insets.bottom, h);
  // Left and bottom are served first, and the opposite edge gets what remains. On a width of 540,
  // left 500 and right 100 become 500 and 40, giving an area of width 0.
  const float right = std::fmin(s.insets.right, w - left);
  const float top = std::fmin(s.insets.top, h - bottom);
  return ScreenRect{left, bottom, w - left - right, h - bottom - top};
}

const SafeAreaInsets& Screen::Insets() {
  return State().insets;
}

void Screen::SetSafeAreaInsets(const SafeAreaInsets& insets) {
  // Negative and non-finite insets become 0, each edge on its own.
  auto clean = [](float v) { return math::IsFinite(v) && v > 0.0f ? v : 0.0f; };
  State().insets =
      SafeAreaInsets{clean(insets.top), clean(insets.bottom), clean(insets.left), clean(insets.right)};
}

bool Screen::ParseSafeArea(const std::string& text, SafeAreaInsets& out, std::string& error) {
  std::vector<float> values;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const char* begin = part.c_str();
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // refuse good input.
    errno = 0;
    float v = std::strtof(begin, &end);
    // "88," fails on its empty last part, and "88px" because text remains after the number.
    if (part.empty() || end == begin || *end != '\0' || errno != 0 || !math::IsFinite(v) || v < 0.0f) {
      error = "--safe-area: \"" + text +
              "\" is not a list of pixel insets (expected top,bottom or top,bottom,left,right)";
      return false;
    }
    values.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != 2 && values.size() != 4) {
    error = "--safe-area: \"" + text + "\" needs 2 or 4 values (top,bottom or top,bottom,left,right)";
    return false;
  }
  // "88,68" gives top 88 and bottom 68 with left and right 0. Assigned only here, after every
  // check has passed.
  out = SafeAreaInsets{values[0], values[1], values.size() == 4 ? values[2] : 0.0f,
                       values.size() == 4 ? values[3] : 0.0f};
  return true;
}

float Screen::Dpi() {
  return State().dpi;
}
void Screen::SetDpi(float dpi) {
  // A zero, negative or non-finite dpi falls back to the default.
  State().dpi = math::IsFinite(dpi) && dpi > 0.0f ? dpi : 160.0f;
}

Event<int, int>& Screen::SizeChanged() {
  static Event<int, int> e;
  return e;
}

Event<bool>& Screen::ApplicationPaused() {
  static Event<bool> e;
  return e;
}

namespace {
bool g_applicationPaused = false;
}

bool Screen::IsApplicationPaused() {
  return g_applicationPaused;
}

void Screen::SetApplicationPaused(bool paused) {
  // Platform events may repeat a state; only a real change gets through to subscribers.
  if (paused == g_applicationPaused) return;
  g_applicationPaused = paused;
  ApplicationPaused().Raise(paused);
}

void Screen::Reset() {
  SetSize(kDefaultWidth, kDefaultHeight);
  // Cleared directly, so ApplicationPaused is not raised; SizeChanged is raised above if the size
  // differed.
  g_applicationPaused = false;
  State().insets = {};
  State().dpi = 160.0f;
}

}  // namespace cf
