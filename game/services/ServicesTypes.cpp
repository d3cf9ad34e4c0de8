#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"

namespace cf {
void RegisterServicesTypes() {}
}  // namespace cf
