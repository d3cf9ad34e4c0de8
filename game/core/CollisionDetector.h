#pragma once
// Relays of the physics events of a collider's object, so that the code that cares about an area
// (a connector's intake, a cup's catch area, a gate) does not have to sit on the collider itself.
//
// CollisionDetector relays everything: one directly set pair of trigger listeners (a new pair
// replaces the old one, so the last owner to set them wins; they stay set while the returned
// subscription is held) and subscribable events. On a trigger enter the direct listener runs
// first, then AreaEnterEvent; the same for exit.
// CollisionDetectorOnlyEnter relays trigger enters to one directly set listener.
#include <functional>

#include "engine/events/Event.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Component.h"

namespace cf {

class Collider2D;

class CollisionDetector : public Component {
 public:
  using TriggerListener = std::function<void(Collider2D*)>;

  Subscription SetTriggerListeners(TriggerListener onTriggerEnter, TriggerListener onTriggerExit);
  void RemoveTriggerListeners() { _direct.Clear(); }

  Event<const Collision2D&> ContactEnterEvent;
  Event<const Collision2D&> ContactExitEvent;
  Event<const Collision2D&> ContactStayEvent;
  Event<Collider2D*> AreaEnterEvent;
  Event<Collider2D*> AreaExitEvent;

  void OnCollisionEnter2D(const Collision2D& c) override { ContactEnterEvent.Raise(c); }
  void OnCollisionExit2D(const Collision2D& c) override { ContactExitEvent.Raise(c); }
  void OnCollisionStay2D(const Collision2D& c) override { ContactStayEvent.Raise(c); }
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;

 private:
  // At most one subscriber, the pair: called with true on enter, false on exit.
  Event<Collider2D*, bool> _direct;
};

class CollisionDetectorOnlyEnter : public Component {
 public:
  using TriggerListener = std::function<void(Collider2D*)>;

  void SetTriggerListener(TriggerListener onTriggerEnter) { _onTriggerEnter = std::move(onTriggerEnter); }
  void RemoveTriggerListener() { _onTriggerEnter = nullptr; }
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  TriggerListener _onTriggerEnter;
};

}  // namespace cf
