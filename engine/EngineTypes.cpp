#include "engine/EngineTypes.h"

namespace cf {
void RegisterEngineTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterSceneTypes();
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterAudioTypes();
  RegisterUiTypes();
  RegisterAnimationTypes();
}
}  // namespace cf
