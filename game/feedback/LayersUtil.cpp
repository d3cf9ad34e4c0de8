/*
 * Looks up the bomb and rocket layers by name on first use and keeps the results in file-level
 * variables that all callers share until ResetCache.
 */
#include "game/feedback/LayersUtil.h"

#include "engine/scene/Layers.h"

namespace cf {
namespace {

// Differs from -1 (no such layer) and 0 (empty mask), so a failed lookup is kept too and not
// repeated.
constexpr int kUnresolved = -2;
int g_bombLayer = kUnresolved;
int g_bombMask = kUnresolved;
int g_rocketMask = kUnresolved;

}  // namespace

int LayersUtil::GetBombLayer() {
  if (g_bombLayer == kUnresolved) g_bombLayer = Layers::NameToLayer("Bomb");
  return g_bombLayer;
}

int LayersUtil::GetBombMask() {
  if (g_bombMask == kUnresolved) g_bombMask = static_cast<int>(Layers::GetMask({"Bomb"}));
  return g_bombMask;
}

int LayersUtil::GetRocketMask() {
  if (g_rocketMask == kUnresolved) g_rocketMask = static_cast<int>(Layers::GetMask({"Rocket"}));
  return g_rocketMask;
}

bool LayersUtil::IsBomb(const SceneObject* object) {
  const int layer = GetBombLayer();
  // Without the layer >= 0 test, a missing "Bomb" layer (-1) could match an object whose layer is
  // also -1.
  return object && layer >= 0 && object->Layer() == layer;
}

void LayersUtil::ResetCache() {
  g_bombLayer = g_bombMask = g_rocketMask = kUnresolved;
}

}  // namespace cf
