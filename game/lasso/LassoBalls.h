#pragma once
// What the lasso needs to know of the level it plays in: the big balls and the start point of the
// lasso chunk, and whether a point lies inside a drawn loop.
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class Scene;
class BigBall;
class LassoStartPoint;

namespace LassoBalls {

// The big balls of the running level's lasso chunk, in the chunk's order; without a running level
// (tools, tests of a bare scene), every big ball of the scene.
void OfLassoChunk(Scene& scene, std::vector<BigBall*>& out);
// The start point of the running level's lasso chunk, or of the scene; null when there is none.
LassoStartPoint* StartPointOf(Scene& scene);
// Even-odd test of a closed outline (the last point may repeat the first).
bool PolygonContains(std::span<const Vec2> outline, Vec2 point);

}  // namespace LassoBalls
}  // namespace cf
