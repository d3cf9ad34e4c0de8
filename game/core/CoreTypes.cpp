#include "game/GameTypes.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterCoreTypes() {}
}  // namespace cf
