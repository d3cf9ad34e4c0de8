#pragma once
// A bomb placed in a level. Its fuse, blast and shielding come with the hazards; so far it has
// the operations that connectors and the cup call: it can be kept from lighting and exploded, with
// or without damage (a blast without damage takes only the bomb).
#include "engine/scene/Component.h"
#include "game/core/MechanicContracts.h"

namespace cf {

class Bomb : public Component, public FanTrigger, public Explosive {
 public:
  // From now on nothing lights the fuse.
  void BlockActivation() override { _blockActivation = true; }
  bool IsActivationBlocked() const { return _blockActivation; }
  // True once Explode ran.
  bool IsExplosionTriggered() const override { return _explosionTriggered; }
  // Once only. Without damage the bomb is removed at once; with damage it goes 2 s later.
  void Explode(bool dealDamage) override;
  // Blocks lighting and explodes without damage, unless it already exploded.
  void DestroyWithoutDamage();

 private:
  bool _blockActivation = false;
  bool _explosionTriggered = false;
};

}  // namespace cf
