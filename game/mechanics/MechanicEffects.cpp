#include "game/mechanics/MechanicEffects.h"

#include <algorithm>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "game/balls/BallUtils.h"
#include "game/mechanics/SceneUtilities.h"

namespace cf::mechanics {
namespace {

// Tints the systems down to `tintDepth` levels below the root (-1: all), and finds how long the
// longest of all of them lives.
void Visit(SceneObject& obj, const Color& tint, int level, int tintDepth, float& life, bool& loops) {
  const bool tinted = tintDepth < 0 || level <= tintDepth;
  for (const auto& c : obj.Components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) {
      if (tinted) BallUtils::ColorizeParticleSystem(*ps, tint);
      life = std::max(life, ps->startDelay.max + ps->duration + ps->startLifetime.max);
      loops = loops || ps->loop;
    }
  for (Transform* child : obj.GetTransform().Children())
    Visit(*child->GetObject(), tint, level + 1, tintDepth, life, loops);
}

}  // namespace

SceneObject* SpawnEffect(Scene& scene, const TemplateRef& effect, Vec3 position, const Color& tint,
                         int tintDepth) {
  if (!effect.IsSet()) return nullptr;
  const Template* t = effect.Get();
  if (!t) return nullptr;
  SceneObject* obj = Instantiate(scene, *t, position, Quat(1, 0, 0, 0), nullptr);
  if (!obj) return nullptr;
  float life = 0.0f;
  bool loops = false;
  Visit(*obj, tint, 0, tintDepth, life, loops);
  // An effect that does not say when it goes clears itself away once its last particle is gone.
  if (!loops && !obj->GetComponent<AutoDestroyIn>()) Destroy(obj, life > 0.0f ? life : 1.0f);
  return obj;
}

}  // namespace cf::mechanics
