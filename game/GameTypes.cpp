/*
 * Registers the engine's component types, then the game's group by group. A static flag makes
 * every call after the first return at once.
 */
#include "game/GameTypes.h"

#include "engine/EngineTypes.h"

namespace cf {
void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEngineTypes();
  RegisterCoreTypes();
  RegisterBallsTypes();
  RegisterDrawingTypes();
  RegisterLassoTypes();
  RegisterMechanicsTypes();
  RegisterFeedbackTypes();
  RegisterServicesTypes();
  RegisterMetaTypes();
  RegisterGameUiTypes();
  RegisterTutorialTypes();
}
}  // namespace cf
