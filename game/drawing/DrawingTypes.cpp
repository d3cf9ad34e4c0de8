#include "game/GameTypes.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterDrawingTypes() {}
}  // namespace cf
