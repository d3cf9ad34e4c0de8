#include "engine/EngineTypes.h"

#include "engine/physics/PhysicsSettings.h"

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
  RegisterVideoTypes();
  // Templates name layers, so the layer names of the physics settings must be known before the
  // first template loads, not only once a physics world exists.
  PhysicsSettings::Current();
}
}  // namespace cf
