#include "game/feedback/FadeManager.h"

namespace cf {

void FadeManager::FadeOut(float) {}

void FadeManager::FadeIn(std::function<void()> action, float, float) {
  if (action) action();
}

}  // namespace cf
