#include "game/meta/GameUtils.h"

#include "engine/scene/SceneObject.h"
#include "game/feedback/LayersUtil.h"
#include "game/mechanics/Bomb.h"

namespace cf {

bool GameUtils::IsBomb(const SceneObject* object, Bomb*& bomb) {
  bomb = nullptr;
  if (!LayersUtil::IsBomb(object)) return false;
  bomb = object->GetComponent<Bomb>();
  return bomb != nullptr;
}

}  // namespace cf
