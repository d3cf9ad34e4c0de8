/*
 * Advances the frame clock and divides its scaled time into fixed steps. BeginFrame feeds an
 * accumulator, then NextFixedStep is called until it returns false, each successful call taking
 * one step out. The static accessors read the clock behind g_clock, and two of them switch to
 * fixed-step values while a step is running.
 */
#include "engine/time/Time.h"

#include <algorithm>

namespace cf {
namespace {
Clock g_defaultClock;
Clock* g_clock = &g_defaultClock;
}  // namespace

void Clock::BeginFrame(double realDt) {
  double dt = _deterministic ? _detFrame : std::max(0.0, realDt);
  unscaledDeltaTime = dt;
  unscaledTime += dt;
  // The cap comes after scaling and leaves unscaledTime alone: a 1 s stall at scale 1 adds 1/3 s
  // here.
  double scaled = std::min(dt * _timeScale, kMaxFrameTime);
  deltaTime = scaled;
  time += scaled;
  _accumulator += scaled;
  ++frameCount;
}

bool Clock::NextFixedStep() {
  // A tiny tolerance keeps steps from slipping a frame because of rounding in the accumulator.
  if (_accumulator + 1e-9 < _fixedStep) {
    _inFixedStep = false;
    return false;
  }
  // The remainder carries over: 0.05 s with a 0.02 s step gives two steps and keeps 0.01 s.
  _accumulator -= _fixedStep;
  fixedTime += _fixedStep;
  ++fixedStepCount;
  _inFixedStep = true;
  return true;
}

Clock* Time::Current() {
  return g_clock;
}
void Time::SetCurrent(Clock* clock) {
  // Null selects the default clock, so the accessors can dereference g_clock unchecked.
  g_clock = clock ? clock : &g_defaultClock;
}

float Time::DeltaTime() {
  return static_cast<float>(g_clock->InFixedStep() ? g_clock->_fixedStep : g_clock->deltaTime);
}
float Time::UnscaledDeltaTime() {
  return static_cast<float>(g_clock->unscaledDeltaTime);
}
float Time::FixedDeltaTime() {
  return static_cast<float>(g_clock->_fixedStep);
}
float Time::TimeSinceStart() {
  return static_cast<float>(g_clock->InFixedStep() ? g_clock->fixedTime : g_clock->time);
}
float Time::UnscaledTime() {
  return static_cast<float>(g_clock->unscaledTime);
}
float Time::TimeScale() {
  return g_clock->TimeScale();
}
void Time::SetTimeScale(float scale) {
  g_clock->SetTimeScale(scale);
}
std::int64_t Time::FrameCount() {
  return g_clock->frameCount;
}
bool Time::InFixedStep() {
  return g_clock->InFixedStep();
}

}  // namespace cf
