#pragma once
// How a run of a level ended, told once per run before any panel shows: the headless runner,
// the recorder and the tests wait for it.
#include "engine/events/Event.h"

namespace cf {

class LevelEnd {
 public:
  enum class Outcome { None = 0, Win = 1, Fail = 2 };
  static Event<Outcome>& Ended() {
    static Event<Outcome> ended;
    return ended;
  }
  static void Report(Outcome outcome) { Ended().Raise(outcome); }
};

}  // namespace cf
