#pragma once
// The frame clock. Game code reads it through the static accessors, which see the clock of the
// running runtime. In deterministic mode every frame lasts exactly `deterministicFrameTime`
// (1/60 s) and the runtime never sleeps, so the same inputs give the same run.
#include <cstdint>

namespace cf {

class Clock {
 public:
  // Fixed physics/script step in seconds.
  static constexpr double kDefaultFixedStep = 0.02;
  static constexpr double kDefaultDeterministicFrame = 1.0 / 60.0;
  // Scaled frame times longer than this are cut, so a stall never floods the fixed-step loop.
  static constexpr double kMaxFrameTime = 1.0 / 3.0;

  // Begins a frame that lasted `realDt` seconds of wall time (ignored in deterministic mode).
  void BeginFrame(double realDt);
  // Advances the fixed-step accumulator; returns true while one more fixed step is due.
  bool NextFixedStep();
  void EndFixedSteps() { _inFixedStep = false; }
  bool InFixedStep() const { return _inFixedStep; }

  void SetDeterministic(bool on, double frameTime = kDefaultDeterministicFrame) {
    _deterministic = on;
    _detFrame = frameTime;
  }
  bool IsDeterministic() const { return _deterministic; }
  void SetTimeScale(float s) { _timeScale = s < 0.0f ? 0.0f : s; }
  float TimeScale() const { return _timeScale; }
  void SetFixedStep(double s) { _fixedStep = s; }

  double time = 0;          // scaled seconds since start, at the beginning of this frame
  double unscaledTime = 0;  // real (or deterministic) seconds since start
  double deltaTime = 0;     // scaled duration of this frame
  double unscaledDeltaTime = 0;
  double fixedTime = 0;  // scaled time of the current fixed step
  double _fixedStep = kDefaultFixedStep;
  std::int64_t frameCount = 0;
  std::int64_t fixedStepCount = 0;

 private:
  double _accumulator = 0;
  float _timeScale = 1.0f;
  bool _deterministic = false;
  double _detFrame = kDefaultDeterministicFrame;
  bool _inFixedStep = false;
};

// Static view of the running clock, in seconds as floats (what game code uses).
class Time {
 public:
  static float DeltaTime();  // fixed step inside FixedUpdate, frame time otherwise
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static float TimeSinceStart();  // scaled
  static float UnscaledTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static std::int64_t FrameCount();
  static bool InFixedStep();

  // The clock the accessors read; set by the runtime.
  static Clock* Current();
  static void SetCurrent(Clock* clock);
};

}  // namespace cf
