/*
 * Makes the ball components known to the type registry, pairing each C++ class with a text name.
 * The string is a separate argument, so renaming a class leaves its registered name as it was
 * unless the string is changed too.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/BallsGroup.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/BigBall.h"
#include "game/balls/BigInactiveBall.h"
#include "game/balls/InactiveBallsGroup.h"
#include "game/balls/SmallBall.h"

namespace cf {
void RegisterBallsTypes() {
  RegisterComponent<SmallBall>("SmallBall");
  RegisterComponent<BallTrailComponent>("BallTrailComponent");
  RegisterComponent<BallsGroup>("BallsGroup");
  RegisterComponent<InactiveBallsGroup>("InactiveBallsGroup");
  RegisterComponent<BallsManager>("BallsManager");
  RegisterComponent<BallsMaterialManager>("BallsMaterialManager");
  RegisterComponent<BigBall>("BigBall");
  RegisterComponent<BigInactiveBall>("BigInactiveBall");
}
}  // namespace cf
