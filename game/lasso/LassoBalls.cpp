/*
 * Finds the lasso's big balls and start point in the running level's lasso chunk, or in the whole
 * scene when there is no such chunk, and tests points against a drawn outline by counting edge
 * crossings.
 */
#include "game/lasso/LassoBalls.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BigBall.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/lasso/LassoStartPoint.h"

namespace cf::LassoBalls {
namespace {

LassoChunk* RunningLassoChunk() {
  GameManager* gm = GameManager::Instance();
  ChunkedLevel* level = gm ? gm->GetLevelInfo() : nullptr;
  return level ? level->GetLassoChunk() : nullptr;
}

}  // namespace

void OfLassoChunk(Scene& scene, std::vector<BigBall*>& out) {
  out.clear();
  if (LassoChunk* chunk = RunningLassoChunk()) {
    for (const Ref<BigBall>& b : chunk->GetBigBalls())
      if (BigBall* ball = b.Get(); ball && !ball->IsDestroying()) out.push_back(ball);
    // Returns even when the chunk yielded no balls, so an empty chunk never brings in balls from
    // the rest of the scene.
    return;
  }
  scene.FindComponentsOfType<BigBall>(out);
}

LassoStartPoint* StartPointOf(Scene& scene) {
  if (LassoChunk* chunk = RunningLassoChunk())
    return chunk->GetObject()->GetComponentInChildren<LassoStartPoint>(true);
  return scene.FindComponentOfType<LassoStartPoint>(true);
}

bool PolygonContains(std::span<const Vec2> outline, Vec2 point) {
  const std::size_t n = outline.size();
  if (n < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = outline[i], b = outline[j];
    // Counts an edge only when its ends lie on different sides of the point's height. A vertex
    // shared by two edges is not counted twice, and level edges are skipped, which keeps the
    // divisor below from being zero.
    if ((a.y > point.y) != (b.y > point.y)) {
      const float x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      // Only crossings to the right of the point count. In a square from 0 to 4, the point (1, 2)
      // passes the edge at x = 4 but not the one at x = 0: one flip, so it is inside.
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace cf::LassoBalls
