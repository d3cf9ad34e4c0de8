#pragma once
// Squeezes the balls inside a connector so that a crowd passes the narrow funnel, and reports the
// balls that enter it. So far it keeps what it is given; the squeezing comes with the connector
// feature.
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Object.h"

namespace cf {

class ChunkConnector;
class SmallBall;
class Collider2D;

class ConnectorBallsCompressor {
 public:
  explicit ConnectorBallsCompressor(ChunkConnector* connector);

  void SetActive(bool active) { _active = active; }
  bool IsActive() const { return _active; }
  // Balls spawned inside the connector (a run that starts mid-level).
  void RegisterCompressedBalls(const std::vector<SmallBall*>& balls);
  std::size_t CompressedBallsCount() const { return _ballsInConnector.size(); }

  Event<SmallBall*> OnBallEntered;
  Event<Collider2D*> OnNonBallEntered;

 private:
  Ref<ChunkConnector> _connector;
  std::vector<Ref<SmallBall>> _ballsInConnector;
  bool _active = false;
};

}  // namespace cf
