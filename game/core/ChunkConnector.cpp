/*
 * Switches the scene parts of a connector on request; latch, safe walls and dead zone are left
 * alone when not set or already gone. Counter texts are limited by a flag that a spawn clears and
 * a routine sets again after a wait. Handed-over compressors are kept until the connector itself
 * is destroyed.
 */
#include "game/core/ChunkConnector.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/CollisionDetector.h"
#include "game/core/ConnectorBallsCompressor.h"
#include "game/core/FinishCupCounterText.h"

namespace cf {

ChunkConnector::ChunkConnector() = default;
// Defined here because deleting the retained compressors needs their complete type.
ChunkConnector::~ChunkConnector() = default;

void ChunkConnector::RetainCompressor(std::unique_ptr<ConnectorBallsCompressor> compressor) {
  if (compressor) _retainedCompressors.push_back(std::move(compressor));
}

void ChunkConnector::Describe(Fields<ChunkConnector>& f) {
  f.Field("ballsLatch", &ChunkConnector::ballsLatch)
      .Field("deadZone", &ChunkConnector::deadZone)
      .Field("entranceDetector", &ChunkConnector::entranceDetector)
      .Field("exitDetector", &ChunkConnector::exitDetector)
      .Field("ballsCounterText", &ChunkConnector::ballsCounterText)
      .Field("counterParent", &ChunkConnector::counterParent)
      .Field("safeTopColliders", &ChunkConnector::safeTopColliders);
}

void ChunkConnector::RemoveLatch() {
  if (SceneObject* latch = ballsLatch.Get()) {
    Destroy(latch);
    // The handle reads null only once the scene flushes; the latch is open from now on.
    ballsLatch.Reset();
  }
}

void ChunkConnector::ActivateSafeTopColliders() {
  if (SceneObject* walls = safeTopColliders.Get()) walls->SetActive(true);
}

void ChunkConnector::SetDeadZoneActive(bool active) {
  if (SceneObject* zone = deadZone.Get(); zone && zone->ActiveSelf() != active) zone->SetActive(active);
}

bool ChunkConnector::IsDeadZoneActive() const {
  const SceneObject* zone = deadZone.Get();
  // Unlike the switch above, which compares the zone's own flag, this also reads false when a
  // parent object is inactive.
  return zone && zone->ActiveInHierarchy();
}

void ChunkConnector::TryCreateCounterText(int ballsLeftToWin) {
  if (!_canCreateCounter || !ballsCounterText.IsSet()) return;
  SceneObject* parent = counterParent.Get();
  // A failed spawn leaves the flag set, so the next ball can try again at once.
  if (!FinishCupCounterText::Spawn(ballsCounterText, parent ? &parent->GetTransform() : &GetTransform(),
                                   ballsLeftToWin))
    return;
  _canCreateCounter = false;
  // With a wait of 0.1 s, balls at 0 s and 0.04 s bring one text, and a ball at 0.2 s brings
  // another.
  StartRoutine(AllowCounterAfter(FinishCupCounterText::BlockSeconds));
}

Routine ChunkConnector::AllowCounterAfter(float seconds) {
  co_await WaitSeconds(seconds);
  _canCreateCounter = true;
}

}  // namespace cf
