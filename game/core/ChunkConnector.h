#pragma once
// The funnel between two chunks: a latch holds the balls until the chunk below has all its lines,
// and it counts the balls that leave the chunk above. Counting, squeezing and the dead zone come
// with the connector feature; the latch, the safe walls and the count are here.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

class SceneObject;
template <class T>
class Fields;

class ChunkConnector : public Component {
 public:
  static void Describe(Fields<ChunkConnector>& f);

  // Opens the funnel for good (destroys the latch if it is still there).
  void RemoveLatch();
  // Extra walls above the funnel, for runs that start with balls spawned inside it.
  void ActivateSafeTopColliders();
  void IncBallsCollected() { ++_ballsCollected; }
  int GetBallsCollected() const { return _ballsCollected; }
  void SetBallsCollected(int count) { _ballsCollected = count; }
  // The floating "balls left" number; arrives with the connector feature.
  void TryCreateCounterText(int ballsLeftToWin);

  Ref<SceneObject> ballsLatch;
  Ref<SceneObject> deadZone;
  Ref<SceneObject> safeTopColliders;

 private:
  int _ballsCollected = 0;
};

}  // namespace cf
