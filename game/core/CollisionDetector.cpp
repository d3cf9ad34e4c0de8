/*
 * Folds the enter and exit listeners into one subscriber of a private event, which tells them
 * apart by a flag.
 */
#include "game/core/CollisionDetector.h"

namespace cf {

Subscription CollisionDetector::SetTriggerListeners(TriggerListener onTriggerEnter,
                                                    TriggerListener onTriggerExit) {
  _direct.Clear();
  return _direct.Subscribe(
      [enter = std::move(onTriggerEnter), exit = std::move(onTriggerExit)](Collider2D* other, bool entered) {
        const TriggerListener& fn = entered ? enter : exit;
        // Either listener may be empty; the connector's compressor passes no exit listener.
        if (fn) fn(other);
      });
}

void CollisionDetector::OnTriggerEnter2D(Collider2D* other) {
  _direct.Raise(other, true);
  AreaEnterEvent.Raise(other);
}

void CollisionDetector::OnTriggerExit2D(Collider2D* other) {
  _direct.Raise(other, false);
  AreaExitEvent.Raise(other);
}

void CollisionDetectorOnlyEnter::OnTriggerEnter2D(Collider2D* other) {
  // Calls a copy, so the listener may replace or remove itself while it runs.
  if (TriggerListener fn = _onTriggerEnter) fn(other);
}

}  // namespace cf
