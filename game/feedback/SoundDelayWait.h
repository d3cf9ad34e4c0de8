#pragma once
// Small timing helpers shared by the sound players of the game and by mechanics with their own
// audio sources.
#include <functional>

#include "engine/routines/Routine.h"

namespace cf {

// A routine that waits `time` seconds of scaled time, then runs `action` (when given). Start it on
// the component that owns the wait: StartRoutine(SoundDelayWait(0.1f, [this] { ... })).
Routine SoundDelayWait(float time, std::function<void()> action = nullptr);

// The play gate that thins out busy sounds: a sound is refused only while its source still plays
// and the gate is closed; playing closes the gate and it reopens after a random short delay.
// The gate starts closed, so the very first sound only needs a silent source.
//
// It keeps the reopening time instead of running a wait routine per played sound: balls hit things
// hundreds of times a second and starting a routine allocates. The gate reopens at the first frame
// whose clock time reaches the deadline, as a wait of that length would.
class PlayGate {
 public:
  // True while the gate is open.
  bool IsOpen() const;
  // Closes the gate for `seconds` of scaled time from the current frame.
  void Close(float seconds);
  // Open now (tests, and mechanics that reset their gate).
  void Open() { _state = State::Open; }

 private:
  enum class State { Closed, Reopening, Open };
  State _state = State::Closed;
  double _reopenAt = 0.0;
};

}  // namespace cf
