#include "game/core/ChunkConnector.h"

#include "engine/templates/Fields.h"

namespace cf {

void ChunkConnector::Describe(Fields<ChunkConnector>& f) {
  f.Field("ballsLatch", &ChunkConnector::ballsLatch)
      .Field("deadZone", &ChunkConnector::deadZone)
      .Field("safeTopColliders", &ChunkConnector::safeTopColliders);
}

void ChunkConnector::RemoveLatch() {
  if (SceneObject* latch = ballsLatch.Get()) Destroy(latch);
}

void ChunkConnector::ActivateSafeTopColliders() {
  if (SceneObject* walls = safeTopColliders.Get()) walls->SetActive(true);
}

void ChunkConnector::TryCreateCounterText(int) {}

}  // namespace cf
