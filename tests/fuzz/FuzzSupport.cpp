/*
 * Silences the log and registers the game's types once, however often it is called.
 */
#include "FuzzSupport.h"

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "game/GameTypes.h"

namespace cf::fuzz {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  Log::SetQuiet(true);
  RegisterGameTypes();
}

}  // namespace cf::fuzz
