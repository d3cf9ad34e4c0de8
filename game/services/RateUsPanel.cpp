/*
 * Logs a warning when shown and puts nothing on screen.
 */
#include "game/services/RateUsPanel.h"

#include "engine/core/Log.h"

namespace cf {

void RateUsPanel::Show() {
  Log::Warning("RateUsPanel: the rate-us panel is not built yet");
}

}  // namespace cf
