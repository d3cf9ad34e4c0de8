#pragma once
// The physics layers of bombs and rockets, looked up by name once and then kept.
#include "engine/scene/SceneObject.h"

namespace cf {

class LayersUtil {
 public:
  // The layer named "Bomb" (-1 when the layer table has none).
  static int GetBombLayer();
  // Bit masks of the "Bomb" and "Rocket" layers (0 when the table lacks them).
  static int GetBombMask();
  static int GetRocketMask();
  // The object sits on the bomb layer.
  static bool IsBomb(const SceneObject* object);
  // Forgets the resolved values (tests that change the layer table).
  static void ResetCache();
};

}  // namespace cf
