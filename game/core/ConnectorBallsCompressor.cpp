#include "game/core/ConnectorBallsCompressor.h"

#include "game/balls/SmallBall.h"
#include "game/core/ChunkConnector.h"

namespace cf {

ConnectorBallsCompressor::ConnectorBallsCompressor(ChunkConnector* connector) : _connector(connector) {}

void ConnectorBallsCompressor::RegisterCompressedBalls(const std::vector<SmallBall*>& balls) {
  for (SmallBall* b : balls) _ballsInConnector.emplace_back(b);
}

}  // namespace cf
