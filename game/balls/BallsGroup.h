#pragma once
// A ready-made arrangement of small balls in a template; the balls manager copies such templates
// to produce balls. `balls` lists them in the order they are handed out (the first ones are the
// ones dropped when a copy holds more than needed); left empty, it is every small ball under the
// group, in hierarchy order.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"

namespace cf {

class SmallBall;

class BallsGroup final : public Component {
 public:
  static void Describe(Fields<BallsGroup>& f);
  void OnLoaded() override;

  std::vector<Ref<SmallBall>> balls;
};

}  // namespace cf
