/*
 * Follows the session through two steps, the object's chunk becoming current and then ceasing to
 * be, and passes the second on as one Deactivate call.
 */
#include "game/mechanics/PostChunkDeactivator.h"

#include "engine/scene/SceneObject.h"
#include "game/core/SessionData.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

void PostChunkDeactivator::Start() {
  if (!_sessionData.Start([this] { Check(); })) return;
  Check();
}

void PostChunkDeactivator::Check() {
  const SessionData* session = _sessionData.Session();
  if (!session || _deactivated) return;
  const bool inCurrent = InCurrentChunk(*session, *GetObject());
  if (!_activated) {
    // Being outside the chunk means nothing until it has been current once.
    _activated = inCurrent;
    return;
  }
  if (inCurrent) return;
  _deactivated = true;
  _sessionData.Stop();
  if (Deactivatable* target = GetComponent<Deactivatable>()) target->Deactivate();
}

}  // namespace cf
