/*
 * Finds the balls that got away from a level. Sample, called after each frame, measures the
 * level's box once per scene and then stores the id of each ball seen outside it; Finish probes
 * the last positions for walls, so it has to run while the scene still stands. Ids in a set count
 * a ball once, however many frames it spends outside.
 */
#include "apps/cupfall/BallAudit.h"

#include <array>
#include <limits>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"

namespace cf::app {
namespace {

template <class F>
void ForEachBall(F&& f) {
  GameManager* gm = GameManager::Instance();
  BallsManager* balls = gm ? gm->GetBallsManager() : nullptr;
  if (!balls) return;
  for (const auto* list : {&balls->GetActiveBalls(), &balls->GetInactiveBalls()})
    for (SmallBall* b : *list)
      if (b && !b->IsDestroying() && !b->GetObject()->IsDestroying()) f(*b);
}

Vec2 Centre(const SmallBall& b) {
  const Vec3 p = b.GetTransform().Position();
  return {p.x, p.y};
}

}  // namespace

bool BallAudit::MeasureHull(Scene& scene) {
  std::vector<Collider2D*> colliders;
  scene.FindComponentsOfType(colliders);
  Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  bool any = false;
  for (Collider2D* c : colliders) {
    if (!c->Enabled() || c->IsTrigger() || !c->GetObject()->ActiveInHierarchy()) continue;
    // The balls' own colliders would stretch the box to wherever the balls went.
    if (BallLayersUtil::HasBallLayer(*c->GetObject())) continue;
    Vec2 a, b;
    c->GetBounds(a, b);
    if (!math::IsFinite(a) || !math::IsFinite(b) || (a == b)) continue;
    lo = glm::min(lo, a);
    hi = glm::max(hi, b);
    any = true;
  }
  if (!any) return false;
  _lo = lo - Vec2(kHullMargin);
  _hi = hi + Vec2(kHullMargin);
  return true;
}

void BallAudit::Sample() {
  Runtime* rt = Runtime::Current();
  Scene* scene = rt ? rt->ActiveScene() : nullptr;
  GameManager* gm = GameManager::Instance();
  if (!scene || !gm || !gm->GetLevelInfo()) return;
  if (_hullScene != scene) {
    // A new run of the level (a reload): its hull is measured again once it stands.
    _hullScene = scene;
    // _outside is not cleared, so balls lost before a reload still count.
    _hasHull = false;
  }
  // While no solid collider is found, the measuring is tried again at the next call and no ball is
  // judged.
  if (!_hasHull && !(_hasHull = MeasureHull(*scene))) return;
  ForEachBall([&](SmallBall& b) {
    // A NaN centre would pass each comparison as inside, hence the separate test for finite
    // values.
    const Vec2 p = Centre(b);
    // Open at the top: balls enter a level from above its first chunk, and none falls upwards.
    if (!math::IsFinite(p) || p.x < _lo.x || p.y < _lo.y || p.x > _hi.x) _outside.insert(b.GetObject()->Id());
  });
}

void BallAudit::Finish() {
  _inWalls = 0;
  std::array<Collider2D*, 16> hits{};
  ForEachBall([&](SmallBall& b) {
    // Leaving out the ball layers keeps neighbouring balls from filling the 16 places.
    const int n = Physics2D::OverlapPoint(Centre(b), hits, ~BallLayersUtil::ObtainBallLayersMask());
    for (int i = 0; i < n && i < static_cast<int>(hits.size()); ++i) {
      const Collider2D* c = hits[static_cast<std::size_t>(i)];
      if (c && !c->IsTrigger() && c->GetObject() != b.GetObject()) {
        // One wall is enough: a ball inside two overlapping walls counts once.
        ++_inWalls;
        break;
      }
    }
  });
}

}  // namespace cf::app
