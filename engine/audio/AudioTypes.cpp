/*
 * Makes AudioSource known to the component registry as "AudioSource".
 */
#include "engine/EngineTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterAudioTypes() {
  RegisterComponent<AudioSource>("AudioSource");
}
}  // namespace cf
