#include "game/mechanics/Bomb.h"

#include "engine/scene/SceneObject.h"

namespace cf {

namespace {
constexpr float kDestroyAfterBlastSeconds = 2.0f;
}

void Bomb::Explode(bool dealDamage) {
  if (_explosionTriggered) return;
  _explosionTriggered = true;
  _blockActivation = true;
  Destroy(GetObject(), dealDamage ? kDestroyAfterBlastSeconds : 0.0f);
}

void Bomb::DestroyWithoutDamage() {
  _blockActivation = true;
  if (!_explosionTriggered) Explode(false);
}

}  // namespace cf
