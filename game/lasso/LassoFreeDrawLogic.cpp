/*
 * Turns finger positions into an evenly spaced path. A press starts a fresh path, and moves, the
 * release and the closing stretch back to the first point all extend it through ProcessPoint.
 * After an accepted release the path stays readable until the next press or Clear.
 */
#include "game/lasso/LassoFreeDrawLogic.h"

#include "game/feedback/HapticService.h"
#include "game/lasso/LassoDrawController.h"

namespace cf {
namespace {
// A long loop around a full chunk stays well below this; reserving it keeps a stroke from
// reallocating while the finger moves.
constexpr std::size_t kPathReserve = 512;
}  // namespace

LassoFreeDrawLogic::LassoFreeDrawLogic(LassoDrawController& drawController, HapticService* haptic)
    : _drawController(drawController), _instanceHapticService(haptic) {
  _path.reserve(kPathReserve);
}

void LassoFreeDrawLogic::Begin(Vec2 first) {
  _path.clear();
  _path.push_back(first);
  _hasPath = true;
}

void LassoFreeDrawLogic::Clear() {
  _path.clear();
  _hasPath = false;
}

void LassoFreeDrawLogic::OnPointerDown(Vec2 wPos) {
  Begin(wPos);
  if (_instanceHapticService) _instanceHapticService->MakeLight();
}

void LassoFreeDrawLogic::OnPointerDown(Vec2 startPos, Vec2 touchPos) {
  Begin(startPos);
  ProcessPoint(touchPos);
  if (_instanceHapticService) _instanceHapticService->MakeLight();
}

void LassoFreeDrawLogic::OnPointerDrag(Vec2 wPos) {
  ProcessPoint(wPos);
}

void LassoFreeDrawLogic::ProcessPoint(Vec2 worldPoint) {
  if (!_hasPath || _path.empty() || !math::IsFinite(worldPoint)) return;
  const float d = _drawController.minDistBetweenPoints;
  // A spacing of zero would keep the loop below from ending; the negated test turns away NaN as
  // well.
  if (!(d > 0.0f)) return;
  Vec2 last = _path.back();
  float dist = glm::length(worldPoint - last);
  // With spacing 1, last point (0, 0) and finger at (2.5, 0), this adds (1, 0) and (2, 0); the
  // remaining 0.5 adds nothing.
  while (dist > d) {
    last += (worldPoint - last) / dist * d;
    _path.push_back(last);
    dist = glm::length(worldPoint - last);
  }
}

bool LassoFreeDrawLogic::OnPointerUp(Vec2 wPos) {
  if (!_hasPath) return false;
  ProcessPoint(wPos);
  if (static_cast<int>(_path.size()) < minSegments) {
    Clear();
    return false;
  }
  const Vec2 first = _path.front();
  ProcessPoint(first);
  // The closing steps can stop up to one spacing short of the start, so this last stretch may be
  // shorter than the others.
  if (glm::length(_path.back() - first) > CloseTolerance) _path.push_back(first);
  if (_instanceHapticService) _instanceHapticService->MakeLight();
  return true;
}

}  // namespace cf
