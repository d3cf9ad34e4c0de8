/*
 * Registers the video player component under its data name.
 */
#include "engine/EngineTypes.h"
#include "engine/templates/TypeRegistry.h"
#include "engine/video/VideoPlayer.h"

namespace cf {
void RegisterVideoTypes() {
  RegisterComponent<VideoPlayer>("VideoPlayer");
}
}  // namespace cf
