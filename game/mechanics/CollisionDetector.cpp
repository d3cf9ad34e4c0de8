/*
 * Passes 2D trigger contacts to a replaceable listener and then raises an event for the same
 * contact; the enter-only detector calls its listener alone.
 */
#include "game/mechanics/CollisionDetector.h"

namespace cf {

void CollisionDetector::SetTriggerListeners(TriggerListener onTriggerEnter, TriggerListener onTriggerExit) {
  _onTriggerEnter = std::move(onTriggerEnter);
  _onTriggerExit = std::move(onTriggerExit);
}

void CollisionDetector::RemoveTriggerListeners() {
  _onTriggerEnter = nullptr;
  _onTriggerExit = nullptr;
}

void CollisionDetector::OnTriggerEnter2D(Collider2D* other) {
  // Copy: the listener may replace itself while it runs.
  if (TriggerListener fn = _onTriggerEnter) fn(other);
  // Raised after the listener and also without one, so subscribers do not depend on a listener
  // being set.
  AreaEnterEvent.Raise(other);
}

void CollisionDetector::OnTriggerExit2D(Collider2D* other) {
  if (TriggerListener fn = _onTriggerExit) fn(other);
  AreaExitEvent.Raise(other);
}

void CollisionDetectorOnlyEnter::OnTriggerEnter2D(Collider2D* other) {
  if (TriggerListener fn = _onTriggerEnter) fn(other);
}

}  // namespace cf
