/*
 * Turns raw pointer events from a source into per-frame state and a queue of whole gestures. Poll
 * collects the frame's events, passes each through Accept, which filters them and updates the
 * state, and only then raises them to subscribers. ScriptedInput feeds the same path from a list
 * ordered by frame. The static Input view reads the instance g_current points to.
 */
#include "engine/platform/Input.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"

namespace cf {
namespace {
PointerInput* g_current = nullptr;
}

// The search starts at _next, so after frame 5 was polled an event pushed for frame 3 lands at the
// read cursor, and the next Poll steps over it.
void ScriptedInput::Push(std::int64_t frame, PointerEvent::Kind kind, Vec2 position) {
  Timed t{frame, PointerEvent{kind, position}};
  // Insert after every event of the same or an earlier frame, so pushes for one frame keep order.
  auto it = std::upper_bound(_events.begin() + static_cast<std::ptrdiff_t>(_next), _events.end(), frame,
                             [](std::int64_t f, const Timed& e) { return f < e.frame; });
  _events.insert(it, t);
}

// Three points from frame 10 give a down at 10, drags at 11 and 12 and an up at 13, which is
// returned. One point gives a down and an up; no points push nothing and return 10.
std::int64_t ScriptedInput::Stroke(std::int64_t firstFrame, const std::vector<Vec2>& points) {
  if (points.empty()) return firstFrame;
  std::int64_t f = firstFrame;
  Down(f, points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) Drag(++f, points[i]);
  Up(++f, points.back());
  return f;
}

void ScriptedInput::Poll(std::int64_t frame, std::vector<PointerEvent>& out) {
  // Overdue events are consumed without delivery: a jump from frame 4 to 6 loses those of frame 5.
  while (_next < _events.size() && _events[_next].frame <= frame) {
    if (_events[_next].frame == frame) out.push_back(_events[_next].event);
    ++_next;
  }
}

PointerInput::PointerInput(Runtime* runtime) : _runtime(runtime) {
  _raw.reserve(16);
  _events.reserve(16);
  _previous = g_current;
  g_current = this;
  if (_runtime)
    _subscription = _runtime->FrameStart.Subscribe([this] { Poll(_runtime->GetClock().frameCount); });
}

PointerInput::~PointerInput() {
  if (g_current == this) g_current = _previous;
}

PointerInput* PointerInput::Current() {
  return g_current;
}

void PointerInput::SetSource(std::unique_ptr<InputSource> source) {
  _source = std::move(source);
}

ScriptedInput& PointerInput::UseScript() {
  auto s = std::make_unique<ScriptedInput>();
  ScriptedInput& ref = *s;
  _source = std::move(s);
  return ref;
}

void PointerInput::Poll(std::int64_t frame) {
  _down = _up = false;
  _events.clear();
  _raw.clear();
  if (_source) _source->Poll(frame, _raw);
  for (const PointerEvent& e : _raw) Accept(e);
  // Hovering moves only a released pointer. In the frame of an up it may replace _position, while
  // the queued up keeps its own.
  if (!_pressed && _source) {
    Vec2 hover;
    if (_source->HoverPosition(hover) && math::IsFinite(hover)) _position = hover;
  }
  // Raised after the whole batch is accepted, so a handler reads the frame's final state, not the
  // state at its event.
  for (const PointerEvent& e : _events) EventRaised.Raise(e);
  _keys.clear();
  if (_source) _source->PollKeyboard(_keys);
  for (const KeyboardEvent& k : _keys) KeyboardRaised.Raise(k);
}

void PointerInput::Accept(const PointerEvent& e) {
  if (!math::IsFinite(e.position)) return;
  switch (e.kind) {
    case PointerEvent::Kind::Down:
      // With the pointer held at (10, 10), a down at (50, 50) queues an up at (10, 10) and then
      // the down, so _down and _up are both true in that frame.
      if (_pressed) {
        _events.push_back(PointerEvent{PointerEvent::Kind::Up, _position});
        _up = true;
      }
      _pressed = true;
      _down = true;
      break;
    case PointerEvent::Kind::Drag:
      if (!_pressed) return;
      break;
    case PointerEvent::Kind::Up:
      if (!_pressed) return;
      _pressed = false;
      _up = true;
      break;
    default:
      return;
  }
  _position = e.position;
  _events.push_back(e);
}

bool Input::GetMouseButton(int button) {
  return button == 0 && g_current && g_current->Pressed();
}
bool Input::GetMouseButtonDown(int button) {
  return button == 0 && g_current && g_current->PressedThisFrame();
}
bool Input::GetMouseButtonUp(int button) {
  return button == 0 && g_current && g_current->ReleasedThisFrame();
}
Vec2 Input::PointerPosition() {
  return g_current ? g_current->Position() : Vec2(0.0f);
}
Vec3 Input::MousePosition() {
  Vec2 p = PointerPosition();
  return {p.x, p.y, 0.0f};
}
const std::vector<PointerEvent>& Input::Events() {
  static const std::vector<PointerEvent> none;
  return g_current ? g_current->Events() : none;
}

}  // namespace cf
