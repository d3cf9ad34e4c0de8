#pragma once
// The dead zone of a connector, switched on while the chunk above is played in the border phase.
// What falls into it must not pass or plug the funnel: small balls are popped, bombs are defused
// (exploded without damage, so they cannot fail the chunk at the intake), and a free line (a
// border with no anchor at either end) that lies in it is cut for as long as it stays.
#include "engine/scene/Component.h"

namespace cf {

class Collider2D;
class SceneObject;

class ConnectorDeadZone : public Component {
 public:
  void Awake() override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;

  // What the physics callbacks do, by object (tests drive them without a physics step).
  void HandleEnter(SceneObject* other);
  void HandleStay(SceneObject* other);

 private:
  int _borderLayer = -1;  // "Border", resolved once the zone exists
};

}  // namespace cf
