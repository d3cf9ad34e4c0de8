/*
 * Registers the drawing components with the engine's type registry, pairing a class with the text
 * name it goes by. The function keeps no state of its own.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/drawing/Anchor.h"
#include "game/drawing/BorderDrawController.h"
#include "game/drawing/BorderDrawLogic.h"
#include "game/drawing/BorderObject.h"
#include "game/drawing/CountLinesController.h"
#include "game/drawing/Hint.h"
#include "game/drawing/TiledQuad.h"
#include "game/drawing/TrajectoryObject.h"
#include "game/drawing/VolumeLineRenderer.h"

namespace cf {
// The strings stand apart from the class names, so renaming a class in code leaves its registered
// name as it was. The three tiling types need separate entries because they derive from Component
// directly, not from one another.
void RegisterDrawingTypes() {
  RegisterComponent<VolumeLineRenderer>("VolumeLineRenderer");
  RegisterComponent<TiledQuad>("TiledQuad");
  RegisterComponent<TiledQuadCircle>("TiledQuadCircle");
  RegisterComponent<TiledQuadWithCustomMesh>("TiledQuadWithCustomMesh");
  RegisterComponent<Anchor>("Anchor");
  RegisterComponent<BorderObject>("BorderObject");
  RegisterComponent<BorderDrawLogic>("BorderDrawLogic");
  RegisterComponent<BorderDrawController>("BorderDrawController");
  RegisterComponent<CountLinesController>("CountLinesController");
  RegisterComponent<Hint>("Hint");
  RegisterComponent<TrajectoryObject>("TrajectoryObject");
}
}  // namespace cf
