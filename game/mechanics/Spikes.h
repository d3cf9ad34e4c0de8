#pragma once
// Spikes: a row of spikes that pops every small ball starting to touch them from their side (the
// side their up axis points to; a ball exactly at their position counts too). A ball touching
// them from below or behind is not hurt. A bomb's blast destroys them and leaves `spikeParticles`
// where they stood.
#include "engine/scene/Component.h"
#include "engine/templates/Template.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {

template <class T>
class Fields;

class Spikes : public Component, public BombInteractable {
 public:
  static void Describe(Fields<Spikes>& f);

  TemplateRef spikeParticles;  // effect left when a bomb destroys the spikes

  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnBombExplosion(Vec2 bombPosition) override;

  // Whether a ball at `ballPosition` (world) is on the spikes' side.
  bool IsOnSpikesSide(Vec2 ballPosition) const;
};

}  // namespace cf
