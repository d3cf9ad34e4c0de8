#pragma once
// A marker that shows where a rocket gun's rocket will fly: it travels straight along its own up
// direction until it enters something solid, or until its gun hides the trajectory.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Collider2D;

class TrajectoryObject : public Component {
 public:
  static void Describe(Fields<TrajectoryObject>& f);

  float speed = 10.0f;  // units per second

  // The gun that spawned the marker, and its hide event: raising it destroys the marker.
  void SetHideListener(Component* rocketGun, Event<>& onHideTrajectory);
  void DestroyObject();

  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  Component* RocketGun() const { return _rocketGun.Get(); }

 private:
  Ref<Component> _rocketGun;
  Subscription _hide;
};

}  // namespace cf
