#pragma once
// Keeps the path of the loop being drawn: points exactly `minDistBetweenPoints` apart along the
// finger's way (a fast stroke adds several at once along a straight line; the remainder shorter
// than the spacing waits for the next move). On release a path of at least `minSegments` points is
// closed back to its first point; a shorter one is dropped.
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Object.h"

namespace cf {

class LassoDrawController;
class HapticService;

class LassoFreeDrawLogic {
 public:
  static constexpr int minSegments = 10;
  // Closing stops once the last point is this near the first; otherwise the first is repeated.
  static constexpr float CloseTolerance = 0.05f;

  LassoFreeDrawLogic(LassoDrawController& drawController, HapticService* haptic);

  // A new path from `wPos` (no start point).
  void OnPointerDown(Vec2 wPos);
  // A new path from the start point, filled towards the finger.
  void OnPointerDown(Vec2 startPos, Vec2 touchPos);
  void OnPointerDrag(Vec2 wPos);
  // True when the loop was accepted and closed; false when it was dropped (or there was none).
  bool OnPointerUp(Vec2 wPos);

  // Extends the path towards `worldPoint` (nothing without a path).
  void ProcessPoint(Vec2 worldPoint);

  const std::vector<Vec2>& GetPath() const { return _path; }
  bool HasPath() const { return _hasPath; }
  void Clear();

 private:
  void Begin(Vec2 first);

  LassoDrawController& _drawController;  // owns this logic
  std::vector<Vec2> _path;
  bool _hasPath = false;
  Ref<HapticService> _instanceHapticService;
};

}  // namespace cf
