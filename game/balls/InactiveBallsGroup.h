#pragma once
// A hand-placed cluster of small balls in a border chunk that wait until an active ball wakes them.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class SmallBall;

class InactiveBallsGroup : public Component {
 public:
  static void Describe(Fields<InactiveBallsGroup>& f);

  std::vector<Ref<SmallBall>> balls;
};

}  // namespace cf
