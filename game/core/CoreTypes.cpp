/*
 * Makes the level, connector, finish cup and stage display components known to the template
 * registry by name. Each entry pairs a component type with a string, and RegisterCoreTypes adds
 * them in one pass.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkNameDisplayer.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/ConnectorDeadZone.h"
#include "game/core/FinishCup.h"
#include "game/core/FinishCupCat.h"
#include "game/core/FinishCupCounterText.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/core/LevelsManager.h"
#include "game/core/LoaderController.h"
#include "game/core/StageDisplayer.h"

namespace cf {
// Every string here equals the class name it stands for. The compiler does not check the strings,
// so renaming a class leaves its registered name as it was, and a new component of this folder
// needs its own entry as well as its include.
void RegisterCoreTypes() {
  RegisterComponent<GameManager>("GameManager");
  RegisterComponent<LevelsManager>("LevelsManager");
  RegisterComponent<ChunkedLevel>("ChunkedLevel");
  RegisterComponent<LassoChunk>("LassoChunk");
  RegisterComponent<BorderChunk>("BorderChunk");
  RegisterComponent<ChunkConnector>("ChunkConnector");
  RegisterComponent<FinishTrigger>("FinishTrigger");
  RegisterComponent<FinishCupsManager>("FinishCupsManager");
  RegisterComponent<FinishCup>("FinishCup");
  RegisterComponent<FinishCupCat>("FinishCupCat");
  RegisterComponent<FinishCupGoalText>("FinishCupGoalText");
  RegisterComponent<ConnectorDeadZone>("ConnectorDeadZone");
  RegisterComponent<StageDisplayer>("StageDisplayer");
  RegisterComponent<StageDisplayerElement>("StageDisplayerElement");
  RegisterComponent<ChunkNameDisplayer>("ChunkNameDisplayer");
  RegisterComponent<LoaderController>("LoaderController");
}
}  // namespace cf
