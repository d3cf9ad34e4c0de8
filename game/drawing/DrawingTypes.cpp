#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/drawing/TiledQuad.h"
#include "game/drawing/VolumeLineRenderer.h"

namespace cf {
void RegisterDrawingTypes() {
  RegisterComponent<VolumeLineRenderer>("VolumeLineRenderer");
  RegisterComponent<TiledQuad>("TiledQuad");
  RegisterComponent<TiledQuadCircle>("TiledQuadCircle");
  RegisterComponent<TiledQuadWithCustomMesh>("TiledQuadWithCustomMesh");
}
}  // namespace cf
