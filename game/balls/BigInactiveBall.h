#pragma once
// A container ball placed in a border chunk; bursts when a small ball touches it. So far only the
// count and the burst event the border chunk listens to.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"

namespace cf {

template <class T>
class Fields;

class BigInactiveBall : public Component {
 public:
  static void Describe(Fields<BigInactiveBall>& f);

  int ballsAmount = 50;  // small balls released by the burst
  Event<BigInactiveBall*> OnExplosion;
};

}  // namespace cf
