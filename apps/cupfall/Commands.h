#pragma once
// The subcommands of the cupfall program.
#include <cstdint>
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
};

struct RenderOptions {
  RunOptions run;
  double at = 5.0;
  bool fromLaunch = false;  // `at` counts from the launch (the loader scene) instead of the level start
  std::string size = "540x960";
  std::string panel;  // open this screen before the frame: settings, win, fail or popup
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
