#pragma once
// Particle effects that mechanics leave behind: a copy of an effect template at a point, its
// particle systems tinted to a ball's colour, removed once its last particle is gone.
#include "engine/math/Math.h"

namespace cf {

class Scene;
class SceneObject;
class TemplateRef;

namespace mechanics {
// The copy, or null when the template is unset or does not load. `tintDepth` limits the tint to
// the effect's root (0), its root and children (1), and so on; -1 tints every system in it.
SceneObject* SpawnEffect(Scene& scene, const TemplateRef& effect, Vec3 position, const Color& tint,
                         int tintDepth = -1);
}  // namespace mechanics

}  // namespace cf
