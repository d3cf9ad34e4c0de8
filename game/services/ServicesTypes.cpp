#include "game/GameTypes.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterServicesTypes() {}
}  // namespace cf
