#include "game/meta/WinNavigationController.h"

#include <fmt/core.h>

#include "engine/core/Log.h"

namespace cf {

void WinNavigationController::OnLevelCompleted(GameManager&, int stars) {
  Log::Warning(fmt::format("WinNavigationController: level won with {} stars; the win flow is not built yet", stars));
}

}  // namespace cf
