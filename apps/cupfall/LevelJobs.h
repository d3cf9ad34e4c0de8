#pragma once
// `cupfall run --all --jobs N`: the levels played side by side, each by a process of its own (the
// game keeps process-wide state, so levels cannot share one), with the results in level order.
#include <functional>
#include <string>

#include "apps/cupfall/Commands.h"

namespace cf::app {

// One level's run as its process reported it: the JSON line it printed and its exit code (0 win,
// 1 fail, 3 timeout, 2 it could not be played; what it said about that went to standard error).
struct LevelOutcome {
  int level = 0;
  int exitCode = 2;
  std::string line;
};

// Plays levels 0 to count - 1 with their stored solutions and the options of `o`, at most `jobs`
// at a time, and calls `inOrder` for each level in level order as soon as it and every level before
// it are done. False with `error` when this machine cannot start the processes (the caller then
// plays the levels one after another itself).
bool RunLevelsInProcesses(const RunOptions& o, int count, int jobs,
                          const std::function<void(const LevelOutcome&)>& inOrder, std::string& error);

}  // namespace cf::app
