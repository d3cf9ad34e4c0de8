#pragma once
// The full-screen panel that covers level reloads. The fade animation comes with the camera and
// fades feature; until then covering is instant, so the action of FadeIn runs at once.
#include <functional>

#include "engine/scene/Component.h"

namespace cf {

class FadeManager : public Component {
 public:
  // Uncovers the screen over `duration` seconds.
  void FadeOut(float duration);
  // Covers the screen, then runs `action`.
  void FadeIn(std::function<void()> action, float delay, float duration);
};

}  // namespace cf
