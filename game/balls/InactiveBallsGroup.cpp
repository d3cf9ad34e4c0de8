/*
 * Collects a group's small balls when it is loaded, then prepares each one at start and hands it
 * to the balls manager. A list filled by hand is kept as it is, and entries whose ball is gone are
 * skipped.
 */
#include "game/balls/InactiveBallsGroup.h"

#include "engine/core/Log.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/ObjectsSizeSettings.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"

namespace cf {

void InactiveBallsGroup::Describe(Fields<InactiveBallsGroup>& f) {
  f.Field("balls", &InactiveBallsGroup::balls);
}

void InactiveBallsGroup::OnLoaded() {
  if (!balls.empty()) return;
  std::vector<SmallBall*> found;
  GetObject()->GetComponentsInChildren<SmallBall>(found, true);
  balls.reserve(found.size());
  for (SmallBall* b : found) balls.emplace_back(b);
}

void InactiveBallsGroup::Start() {
  if (_initialised) return;
  // Set before the manager is looked up, so a start that finds no manager is not tried again.
  _initialised = true;
  GameManager* gm = GameManager::Instance();
  BallsManager* manager = gm ? gm->GetBallsManager() : nullptr;
  if (!manager) {
    Log::Error("InactiveBallsGroup: no balls manager in the scene; the group's balls are not registered");
    return;
  }
  const std::vector<const SmallBallStyle*> styles = BallsManager::ObtainSelectedBallStyles();
  for (const Ref<SmallBall>& ref : balls) {
    SmallBall* ball = ref.Get();
    if (!ball) continue;
    const BallLayersUtil::BallLayerInfo& layer = BallLayersUtil::ObtainRandomBallLayer();
    // Layer, style and scale are all set before Add, so the manager receives a ball that is ready.
    ball->Init(BallsManager::RandomStyle(styles), layer);
    ball->SetBallScale(ObjectsSizeSettings::RandomRestingScale());
    manager->Add(ball);
  }
}

}  // namespace cf
