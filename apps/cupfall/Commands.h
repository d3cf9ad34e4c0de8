#pragma once
// The subcommands of the cupfall program.
#include <cstdint>
#include <functional>
#include <string>

#include "apps/cupfall/GameHost.h"

namespace cf::app {

struct RunOptions {
  HostOptions host;
  int level = -1;
  bool all = false;
  bool solution = false;
  std::string replay;
  std::string recordReplay;  // write the pointer events of the run to this replay file
  double maxSeconds = 240.0;
  int jobs = 1;  // with `all`: levels played at once, each in a process of its own (0: one per core)
};

// What one headless run of a level gave; ToJson writes it as the run's one JSON line.
struct RunResult {
  int level = 0;
  std::string result = "timeout";
  int collected = 0;
  int ballsToWin = 0;
  double simSeconds = 0;
  double wallSeconds = 0;
  std::int64_t frames = 0;
  int peakBalls = 0;          // the most small balls alive at once (falling, resting or waiting)
  double worstStepMs = 0;     // the longest fixed step's physics (its two Simulate calls), ms
  double physicsSeconds = 0;  // wall seconds inside Simulate over the run
  double box2dSeconds = 0;    // of those, inside Box2D's own step
  int ballsOutside = 0;       // balls whose centre left the level's hull during the run
  int ballsInWalls = 0;       // balls whose centre ended the run inside a wall
  int ExitCode() const { return result == "win" ? 0 : result == "fail" ? 1 : 3; }
};
std::string ToJson(const RunResult& r);

// Plays one level headless until it ends or time runs out; false with `error` when it could not
// be played. `afterFrame`, when set, runs after every frame once the game scene is on (the
// benchmarks count there).
bool PlayLevel(const RunOptions& o, int level, RunResult& r, std::string& error,
               const std::function<void()>& afterFrame = {});

struct RenderOptions {
  RunOptions run;
  double at = 5.0;
  bool fromLaunch = false;  // `at` counts from the launch (the loader scene) instead of the level start
  std::string size = "540x960";
  std::string panel;  // open this screen before the frame: settings, win, fail, rateus or popup
  std::string out;
};

// Exit codes: 0 win, 1 fail, 3 timeout, 2 bad usage or data.
int RunHeadless(const RunOptions& o);
int RenderFrame(const RenderOptions& o);
int Record(const HostOptions& host, int level, const std::string& out);
int Play(const HostOptions& host);
int Validate(const HostOptions& host);

bool ParseSize(const std::string& text, int& w, int& h);

}  // namespace cf::app
