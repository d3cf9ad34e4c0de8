#include "engine/EngineTypes.h"
#include "engine/animation/Animator.h"
#include "engine/paths/CurvePath.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
// The motion modules (animator, paths) register here.
void RegisterAnimationTypes() {
  RegisterComponent<Animator>("Animator");
  RegisterComponent<CurvePath>("CurvePath");
}
}  // namespace cf
