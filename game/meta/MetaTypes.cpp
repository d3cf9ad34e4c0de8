#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/meta/LevelChestKey.h"
#include "game/meta/StarManager.h"

namespace cf {
void RegisterMetaTypes() {
  RegisterComponent<StarManager>("StarManager");
  RegisterComponent<LevelChestKey>("LevelChestKey");
}
}  // namespace cf
