#pragma once
// Pointer input: one pointer (a finger or the left mouse button; multi-touch is off).
//
// `PointerInput` polls its source once per frame in the runtime's FrameStart hook, before any
// component runs, and keeps:
// - the polled state: pressed, pressed or released this frame, position (screen pixels,
//   bottom-left origin);
// - the frame's queue of pointer events (down, drag, up) for the UI event system, which reads
//   Events() or subscribes to EventRaised;
// - the frame's keyboard events (typed text, editing keys), raised through KeyboardRaised for the
//   focused text field.
// Sources are pluggable: the window, a replay or a test script (ScriptedInput). Whatever the
// source sends, the queue always reads as well-formed gestures: a drag or an up without a down is
// dropped, a second down while pressed first ends the open gesture with an up, and events with a
// non-finite position are dropped.
//
// Game code reads the static `Input` view, which sees the most recently created live PointerInput
// (and a released pointer when there is none, as in headless runs without input).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/platform/Pointer.h"

namespace cf {

class Runtime;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events of frame `frame` (the clock's frame count, 1 for the first frame) in order.
  virtual void Poll(std::int64_t frame, std::vector<PointerEvent>& out) = 0;
  // Where the pointer hovers while not pressed (a mouse), if the source knows.
  virtual bool HoverPosition(Vec2&) const { return false; }
  // Appends the keyboard events that arrived since the last call (typed text and editing keys);
  // sources without a keyboard add nothing.
  virtual void PollKeyboard(std::vector<KeyboardEvent>&) {}
};

// Events given ahead of time for given frames: tests, stored solutions and replays.
class ScriptedInput final : public InputSource {
 public:
  void Push(std::int64_t frame, PointerEvent::Kind kind, Vec2 position);
  void Down(std::int64_t frame, Vec2 position) { Push(frame, PointerEvent::Kind::Down, position); }
  void Drag(std::int64_t frame, Vec2 position) { Push(frame, PointerEvent::Kind::Drag, position); }
  void Up(std::int64_t frame, Vec2 position) { Push(frame, PointerEvent::Kind::Up, position); }
  // A whole gesture: down at points[0] on `firstFrame`, one drag per following point and frame,
  // up at the last point on the frame after the last drag. Returns the frame of the up.
  std::int64_t Stroke(std::int64_t firstFrame, const std::vector<Vec2>& points);
  // Frames already polled are skipped by Poll; events pushed for them are never delivered.
  bool Finished() const { return _next >= _events.size(); }
  std::int64_t LastFrame() const { return _events.empty() ? 0 : _events.back().frame; }
  void Poll(std::int64_t frame, std::vector<PointerEvent>& out) override;

 private:
  struct Timed {
    std::int64_t frame;
    PointerEvent event;
  };
  std::vector<Timed> _events;  // kept sorted by frame, stable for equal frames
  std::size_t _next = 0;
};

class PointerInput {
 public:
  // Subscribes to the runtime's FrameStart (when given); without a runtime, call Poll yourself.
  explicit PointerInput(Runtime* runtime = nullptr);
  ~PointerInput();
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  // The live instance the static Input view reads, or null.
  static PointerInput* Current();

  void SetSource(std::unique_ptr<InputSource> source);
  // Hands the current source over (to wrap it, say); the pointer reads nothing until a new one is set.
  std::unique_ptr<InputSource> TakeSource() { return std::move(_source); }
  InputSource* Source() const { return _source.get(); }
  // Replaces the source with a fresh script and returns it.
  ScriptedInput& UseScript();

  // Polls the source for `frame` and rebuilds this frame's state and queue.
  void Poll(std::int64_t frame);

  bool Pressed() const { return _pressed; }
  bool PressedThisFrame() const { return _down; }
  bool ReleasedThisFrame() const { return _up; }
  Vec2 Position() const { return _position; }
  const std::vector<PointerEvent>& Events() const { return _events; }

  // Raised for every event of the queue, in order, while polling.
  Event<const PointerEvent&> EventRaised;
  // Raised for every keyboard event of the frame, in order, after the pointer events.
  Event<const KeyboardEvent&> KeyboardRaised;

 private:
  void Accept(const PointerEvent& e);

  Runtime* _runtime = nullptr;
  Subscription _subscription;
  std::unique_ptr<InputSource> _source;
  std::vector<PointerEvent> _raw;
  std::vector<PointerEvent> _events;
  std::vector<KeyboardEvent> _keys;
  bool _pressed = false, _down = false, _up = false;
  Vec2 _position{0.0f};
  PointerInput* _previous = nullptr;
};

// Static view of the current pointer, in the words game code uses.
class Input {
 public:
  // Button 0 is the pointer; other buttons read as never pressed.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Screen pixels, bottom-left origin; z is 0.
  static Vec3 MousePosition();
  static Vec2 PointerPosition();
  static const std::vector<PointerEvent>& Events();
  static bool MultiTouchEnabled() { return false; }
};

}  // namespace cf
