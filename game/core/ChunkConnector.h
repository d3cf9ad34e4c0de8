#pragma once
// The funnel between two chunks. A latch holds the balls in it until the chunk below has all its
// lines; its intake counts the balls that leave the chunk above (through a ConnectorBallsCompressor
// that squeezes them while they are inside); its dead zone clears what must not pass while the
// chunk above is played; safe walls above it guard balls spawned inside it when a run starts
// mid-level.
#include <memory>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

class SceneObject;
class CollisionDetector;
class ConnectorBallsCompressor;
template <class T>
class Fields;

class ChunkConnector : public Component {
 public:
  ChunkConnector();
  ~ChunkConnector() override;
  static void Describe(Fields<ChunkConnector>& f);

  // Opens the funnel for good (destroys the latch if it is still there).
  void RemoveLatch();
  bool IsLatchClosed() const { return ballsLatch.Get() != nullptr; }
  // Extra walls above the funnel, for runs that start with balls spawned inside it.
  void ActivateSafeTopColliders();
  // Switches the dead zone (done by the result controller of the chunk above).
  void SetDeadZoneActive(bool active);
  bool IsDeadZoneActive() const;

  void IncBallsCollected() { ++_ballsCollected; }
  int GetBallsCollected() const { return _ballsCollected; }
  void SetBallsCollected(int count) { _ballsCollected = count; }
  // A floating number of the balls still missing, at most one every 0.1 s.
  void TryCreateCounterText(int ballsLeftToWin);
  // Keeps a compressor whose owner is gone, so that the balls it squeezed still leave the outlet
  // at normal size.
  void RetainCompressor(std::unique_ptr<ConnectorBallsCompressor> compressor);

  Ref<SceneObject> ballsLatch;
  Ref<SceneObject> deadZone;                // carries a ConnectorDeadZone; inactive until switched on
  Ref<CollisionDetector> entranceDetector;  // the intake area
  Ref<CollisionDetector> exitDetector;      // the outlet area
  TemplateRef ballsCounterText;             // the floating counter
  Ref<SceneObject> counterParent;           // where counters appear (the connector when not set)
  Ref<SceneObject> safeTopColliders;        // inactive until a run starts mid-level

 private:
  Routine AllowCounterAfter(float seconds);

  int _ballsCollected = 0;
  bool _canCreateCounter = true;
  std::vector<std::unique_ptr<ConnectorBallsCompressor>> _retainedCompressors;
};

}  // namespace cf
