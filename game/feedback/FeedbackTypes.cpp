/*
 * Registers the feedback components with the type registry, each under a string name.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/feedback/BallsSoundManager.h"
#include "game/feedback/CamExtendWidth.h"
#include "game/feedback/FadeManager.h"
#include "game/feedback/GameCameraController.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
void RegisterFeedbackTypes() {
  // The string is separate from the class: renaming a class leaves its registered name as it was
  // until the string is changed too.
  RegisterComponent<SoundsManager>("SoundsManager");
  RegisterComponent<BallsSoundManager>("BallsSoundManager");
  RegisterComponent<HapticService>("HapticService");
  RegisterComponent<GameCameraController>("GameCameraController");
  RegisterComponent<OrthoCamExtendWidth>("OrthoCamExtendWidth");
  RegisterComponent<PerspectiveCamExtendWidth>("PerspectiveCamExtendWidth");
  RegisterComponent<FadeManager>("FadeManager");
}
}  // namespace cf
