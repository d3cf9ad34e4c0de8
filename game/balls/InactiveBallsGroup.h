#pragma once
// A hand-placed cluster of small balls in a border chunk. At level start each ball gets a random
// small-ball layer, a random selected style and a random resting scale, and is registered with the
// balls manager; the balls wait (normally Inactive) until an active ball touches them. Left empty,
// `balls` is every small ball under the group.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class SmallBall;

class InactiveBallsGroup final : public Component {
 public:
  static void Describe(Fields<InactiveBallsGroup>& f);
  void OnLoaded() override;
  void Start() override;

  std::vector<Ref<SmallBall>> balls;

 private:
  bool _initialised = false;
};

}  // namespace cf
