#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/ui/LevelEndBanner.h"

namespace cf {
void RegisterGameUiTypes() { RegisterComponent<LevelEndBanner>("LevelEndBanner"); }
}  // namespace cf
