#include "game/GameTypes.h"
#include "engine/templates/TypeRegistry.h"
#include "game/feedback/BallsSoundManager.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
void RegisterFeedbackTypes() {
  RegisterComponent<SoundsManager>("SoundsManager");
  RegisterComponent<BallsSoundManager>("BallsSoundManager");
  RegisterComponent<HapticService>("HapticService");
}
}  // namespace cf
