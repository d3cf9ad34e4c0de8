/*
 * Registers eight lasso components with the type registry, each under a string key, so that the
 * registry can find them by name.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/lasso/LassoChanger.h"
#include "game/lasso/LassoDrawController.h"
#include "game/lasso/LassoElement.h"
#include "game/lasso/LassoGameController.h"
#include "game/lasso/LassoGenerator.h"
#include "game/lasso/LassoLogic.h"
#include "game/lasso/LassoObject.h"
#include "game/lasso/LassoStartPoint.h"

namespace cf {
// Each key is spelled like its class, but they are separate: renaming a class leaves its key
// unchanged until the string is edited too.
void RegisterLassoTypes() {
  RegisterComponent<LassoChanger>("LassoChanger");
  RegisterComponent<LassoGameController>("LassoGameController");
  RegisterComponent<LassoGenerator>("LassoGenerator");
  RegisterComponent<LassoLogic>("LassoLogic");
  RegisterComponent<LassoObject>("LassoObject");
  RegisterComponent<LassoElement>("LassoElement");
  RegisterComponent<LassoStartPoint>("LassoStartPoint");
  RegisterComponent<LassoDrawController>("LassoDrawController");
}
}  // namespace cf
