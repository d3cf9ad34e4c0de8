#pragma once
// Routines: C++20 coroutines that belong to a component and advance on the scene clock.
//
//   Routine Blink() {
//     co_await WaitSeconds(0.5f);
//     ...
//     co_await OtherRoutine();   // runs a sub-routine to its end
//   }
//   StartRoutine(Blink());
//
// Waits: WaitSeconds (scaled time), WaitSecondsRealtime (unscaled), NextFrame, NextFixedStep
// (resumes after the next fixed step's FixedUpdate), WaitUntil(predicate). Frame waits are checked
// after Update; a routine started from code runs at once until its first wait.
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/routines/Coroutine.h"

namespace cf {

struct RoutineTask;

struct RoutineHandle {
  std::uint64_t id = 0;
  bool IsSet() const { return id != 0; }
};

struct WaitState {
  enum class Kind { None, NextFrame, NextFixedStep, Seconds, SecondsRealtime, Until };
  Kind kind = Kind::None;
  double until = 0;        // Seconds / SecondsRealtime: the clock time to reach
  std::int64_t count = 0;  // NextFrame / NextFixedStep: the frame or step counter seen
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type;
  using Handle = co::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    co::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    WaitState wait;
    Handle parent;
    RoutineTask* task = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames are pooled by size (see Routine.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

  Routine() = default;
  explicit Routine(Handle h) : _h(h) {}
  Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(_h); }
  bool Done() const { return !_h || _h.done(); }
  Handle GetHandle() const { return _h; }

  // co_await of a routine inside a routine runs it as a sub-routine.
  bool await_ready() const noexcept { return !_h || _h.done(); }
  co::coroutine_handle<> await_suspend(Handle caller) noexcept;
  void await_resume() const noexcept {}

 private:
  void Destroy() {
    if (_h) _h.destroy();
    _h = {};
  }
  Handle _h;
};

namespace detail {
void SetWait(Routine::Handle h, WaitState::Kind kind, double seconds, std::function<bool()> pred);
}

struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitState::Kind::Seconds, seconds, nullptr); }
  void await_resume() const noexcept {}
};

struct WaitSecondsRealtime {
  explicit WaitSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::SetWait(h, WaitState::Kind::SecondsRealtime, seconds, nullptr);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitState::Kind::NextFrame, 0, nullptr); }
  void await_resume() const noexcept {}
};

struct NextFixedStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitState::Kind::NextFixedStep, 0, nullptr); }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(Routine::Handle h) {
    detail::SetWait(h, WaitState::Kind::Until, 0, std::move(predicate));
  }
  void await_resume() const noexcept {}
};

}  // namespace cf
