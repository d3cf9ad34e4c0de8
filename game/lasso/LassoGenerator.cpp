/*
 * Turns a closed loop of points into a lasso object in the scene. The path and the template are
 * checked before anything is instantiated, and a failure after that destroys the new object again.
 * The caller therefore gets either a lasso whose rope was created or null.
 */
#include "game/lasso/LassoGenerator.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/lasso/LassoObject.h"

namespace cf {

void LassoGenerator::Describe(Fields<LassoGenerator>& f) {
  f.Field("lassoTemplate", &LassoGenerator::lassoTemplate);
}

LassoObject* LassoGenerator::Generate(const std::vector<Vec2>& path) {
  if (path.size() < 3) {
    Log::Error("LassoGenerator: a loop needs at least 3 points; no lasso is made");
    return nullptr;
  }
  const Template* t = lassoTemplate.IsSet() ? lassoTemplate.Get() : nullptr;
  if (!t) {
    Log::Error("LassoGenerator: no lasso object template (lassoTemplate \"" + lassoTemplate.Path() + "\")");
    return nullptr;
  }
  // A root at the origin: the links' local positions are then world positions, which the chain
  // renderers draw as they are.
  SceneObject* obj = Instantiate(*GetScene(), *t, Vec3(0.0f), Quat(1, 0, 0, 0), nullptr);
  LassoObject* lasso = obj ? obj->GetComponent<LassoObject>() : nullptr;
  if (!lasso) {
    Log::Error(t->File() + ": no LassoObject on the root of the lasso object template");
    if (obj) Destroy(obj);
    return nullptr;
  }
  // CreateRope can still refuse the path, and the object is then removed so that no lasso without
  // a chain stays in the scene.
  if (!lasso->CreateRope(path)) {
    Destroy(obj);
    return nullptr;
  }
  return lasso;
}

}  // namespace cf
