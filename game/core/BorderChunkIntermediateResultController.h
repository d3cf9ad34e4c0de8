#pragma once
// Decides when a middle border chunk (one with another chunk below it) is won or lost, from the
// balls that pass its outgoing connector. It owns the compressor of that connector, counts every
// ball the compressor reports into the connector's collected count (the next chunk's starting
// balls), reports the win the first time the count reaches the chunk's target, and keeps counting
// until the session moves on. It fails the chunk for a bomb at the intake while balls fall, when
// the balls left cannot reach the target, or when nothing above the connector has moved for 3 s in
// total over the chunk.
#include <memory>

#include "engine/events/Event.h"
#include "engine/scene/Object.h"
#include "game/core/ChunkInfo.h"
#include "game/core/LevelResultController.h"

namespace cf {

class SessionData;
class SmallBall;
class Collider2D;
class ConnectorBallsCompressor;
class BallsManager;

class BorderChunkIntermediateResultController {
 public:
  // `ballsManager` null: the game manager's.
  BorderChunkIntermediateResultController(SessionData& session, const ChunkInfo& chunkInfo, int chunkIndex,
                                          BallsManager* ballsManager = nullptr);
  ~BorderChunkIntermediateResultController();
  BorderChunkIntermediateResultController(const BorderChunkIntermediateResultController&) = delete;
  BorderChunkIntermediateResultController& operator=(const BorderChunkIntermediateResultController&) = delete;

  void CheckActive();
  // Called by the game manager every frame.
  void Update();
  void OnBallEnteredConnector(SmallBall* ball);
  void OnNonBallEnteredConnector(Collider2D* collider);
  bool IsImpossibleToComplete() const;
  bool IsEverythingSettled() const;

  int GetChunkIndex() const { return _chunkIndex; }
  bool IsActive() const { return _active; }
  bool IsSuccessTriggered() const { return _successTriggered; }
  float GetBallsSettledDuration() const { return _ballsSettledDuration; }
  int GetBallsToWinAmount() const { return _ballsToWinAmount; }
  ConnectorBallsCompressor* GetCompressor() const { return _connectorBallsCompressor.get(); }

  ResultReports reports = ResultReports::ToGameManager();

 private:
  Ref<SessionData> _sessionData;
  Ref<ChunkConnector> _connector;
  int _chunkIndex;
  float _ballsSettledDuration = 0.0f;
  int _ballsToWinAmount = 0;
  Ref<BorderChunk> _targetChunk;
  std::unique_ptr<ConnectorBallsCompressor> _connectorBallsCompressor;
  bool _active = false;
  bool _successTriggered = false;
  Ref<BallsManager> _ballsManager;
  Subscription _ballEntered;
  Subscription _nonBallEntered;
  Subscription _stateChanged;
  Subscription _chunkIndexChanged;
};

}  // namespace cf
