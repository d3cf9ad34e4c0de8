#pragma once
// Booting the game at a shipped level the way `cupfall run` does, for the tests of shipped levels.
#include <string>

#include "apps/cupfall/GameHost.h"

namespace cf::app {

// Deterministic, quiet, with a throwaway profile and strict data checks; false and `error` when
// the game does not boot.
inline bool BootShippedLevel(GameHost& host, int level, std::string& error) {
  HostOptions h;
  h.deterministic = true;
  h.temporaryProfile = true;
  h.quiet = true;
  h.strictData = true;
  h.level = level;
  return host.Boot(h, error);
}

}  // namespace cf::app
