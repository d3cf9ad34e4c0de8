/*
 * Runs an action after a scaled wait, and answers from a stored deadline whether a sound may play
 * again.
 */
#include "game/feedback/SoundDelayWait.h"

#include <utility>

#include "engine/time/Time.h"

namespace cf {

Routine SoundDelayWait(float time, std::function<void()> action) {
  co_await WaitSeconds(time);
  if (action) action();
}

bool PlayGate::IsOpen() const {
  if (_state == State::Open) return true;
  // The state stays Reopening after the deadline; the clock comparison alone opens the gate.
  return _state == State::Reopening && Time::Current()->time >= _reopenAt;
}

void PlayGate::Close(float seconds) {
  _state = State::Reopening;
  _reopenAt = Time::Current()->time + static_cast<double>(seconds);
}

}  // namespace cf
