#include "engine/EngineTypes.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterAnimationTypes() {}
}  // namespace cf
