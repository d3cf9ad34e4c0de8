/*
 * Tweens a distance from 0 to the path's length and places the transform at that point, so linear
 * easing covers equal distances in equal times.
 */
#include "engine/paths/PathTween.h"

#include <memory>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {

Tween MoveAlongPath(Transform& t, const Path& path, float duration) {
  auto shared = std::make_shared<const Path>(path);
  Transform* target = &t;
  return Tweens::Value(
             0.0f, shared->Length(), duration,
             [shared, target](float d) { target->SetPosition(shared->PointAtDistance(d, EndOfPath::Stop)); })
      .SetEase(Ease::Linear)
      .SetLink(t.GetObject());
}

}  // namespace cf
