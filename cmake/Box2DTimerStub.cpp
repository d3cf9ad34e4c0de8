// Replaces Box2D's b2_timer.cpp in the library built from source. Box2D measures every step,
// island and continuous-collision sweep with this timer only to fill b2Profile and the b2_toi
// statistics, which the game never reads; on Linux each reading is a gettimeofday call. The stub
// reads no clock, so those figures are zero and no simulated result changes.
#include "box2d/b2_timer.h"

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
  return 0.0f;
}
