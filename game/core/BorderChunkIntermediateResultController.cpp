/*
 * Turns session state and connector events into a win or a fail for one chunk, sent out through
 * the callbacks in reports. CheckActive runs on session state and chunk index changes and gates
 * the rest: it switches the dead zone and the compressor and takes the target. While active, the
 * compressor's events raise the connector's count and may trigger the win, and Update looks each
 * frame for a fail. After the win is triggered, balls are still counted but no fail is reported.
 */
#include "game/core/BorderChunkIntermediateResultController.h"

#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/balls/BallsManager.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ConnectorBallsCompressor.h"
#include "game/core/GameManager.h"
#include "game/core/MechanicContracts.h"
#include "game/core/SessionData.h"

namespace cf {

BorderChunkIntermediateResultController::BorderChunkIntermediateResultController(SessionData& session,
                                                                                 const ChunkInfo& chunkInfo,
                                                                                 int chunkIndex,
                                                                                 BallsManager* ballsManager)
    : _sessionData(&session),
      _connector(chunkInfo.ConnectorOut),
      _chunkIndex(chunkIndex),
      _targetChunk(chunkInfo.GetBorderChunk()) {
  if (!ballsManager)
    if (GameManager* gm = GameManager::Instance()) ballsManager = gm->GetBallsManager();
  // May still be null when there is no game manager; the active ball count is then taken as 0.
  _ballsManager = ballsManager;
  _connectorBallsCompressor = std::make_unique<ConnectorBallsCompressor>(_connector.Get());
  _ballEntered = _connectorBallsCompressor->OnBallEntered.Subscribe(
      [this](SmallBall* ball) { OnBallEnteredConnector(ball); });
  _nonBallEntered = _connectorBallsCompressor->OnNonBallEntered.Subscribe(
      [this](Collider2D* c) { OnNonBallEnteredConnector(c); });
  _stateChanged = session.OnStateChanged.Subscribe([this] { CheckActive(); });
  // The chunk index moves on before the next chunk's state is set, and the next middle chunk's
  // controller replaces this one in between: without this the dead zone would stay on for good.
  _chunkIndexChanged = session.OnChunkIndexChanged.Subscribe([this] { CheckActive(); });
  // The session may already be in the border phase, and a change made before the subscriptions
  // raises nothing here.
  CheckActive();
}

BorderChunkIntermediateResultController::~BorderChunkIntermediateResultController() {
  // Both handlers capture this controller, and the compressor they listen to may outlive it, so
  // they go before the hand-over.
  _ballEntered.Reset();
  _nonBallEntered.Reset();
  // The balls squeezed into the connector are still in it; its outlet must bring them back to
  // normal size after this chunk's controller is gone, so the connector keeps the compressor.
  if (ChunkConnector* connector = _connector.Get()) {
    // Stops new intake only; the outlet handler does not look at this switch and still restores
    // balls.
    _connectorBallsCompressor->SetActive(false);
    connector->RetainCompressor(std::move(_connectorBallsCompressor));
  }
}

void BorderChunkIntermediateResultController::CheckActive() {
  bool active = false;
  bool deadZone = false;
  const SessionData* session = _sessionData.Get();
  if (session && session->GetCurrentChunkIndex() == _chunkIndex &&
      session->GetGameState() == GameState::BorderPhase) {
    deadZone = true;
    active = session->IsBorderPhaseState(BorderPhaseState::BallsFalling) ||
             session->IsBorderPhaseState(BorderPhaseState::Success);
  }
  // The target is read on the step from inactive to active, so BallsFalling passing into Success
  // does not read it again.
  if (active && !_active) _ballsToWinAmount = session->GetBallsToWinAmount();
  _active = active;
  if (ChunkConnector* connector = _connector.Get()) connector->SetDeadZoneActive(deadZone);
  _connectorBallsCompressor->SetActive(active);
}

void BorderChunkIntermediateResultController::OnBallEnteredConnector(SmallBall*) {
  ChunkConnector* connector = _connector.Get();
  if (!connector) return;
  connector->IncBallsCollected();
  const int collected = connector->GetBallsCollected();
  // With a target of 30 and 12 collected, the text shows 18.
  if (collected < _ballsToWinAmount) connector->TryCreateCounterText(_ballsToWinAmount - collected);
  if (!_successTriggered && collected >= _ballsToWinAmount) {
    // Set before the report, so a ball handled during the callback cannot report the win twice.
    _successTriggered = true;
    if (reports.onBorderChunkWin) reports.onBorderChunkWin();
  }
}

void BorderChunkIntermediateResultController::OnNonBallEnteredConnector(Collider2D* collider) {
  if (_successTriggered || !collider) return;
  SceneObject* obj = collider->GetObject();
  Explosive* bomb = FindExplosive(obj);
  if (!bomb && collider->BodyObject()) bomb = FindExplosive(collider->BodyObject());
  if (!bomb || !_sessionData || !_sessionData->IsBorderPhaseState(BorderPhaseState::BallsFalling)) return;
  bomb->Explode(true);
  if (reports.onFail) reports.onFail();
}

void BorderChunkIntermediateResultController::Update() {
  if (!_active || _successTriggered) return;
  if (IsImpossibleToComplete()) {
    if (reports.onFail) reports.onFail();
    return;
  }
  // Unlike the last chunk's rule, resting time adds up over the whole chunk.
  if (IsEverythingSettled()) {
    // Frames with movement leave the sum as it is: 2 s of rest before them and 1 s after reach the
    // 3 s limit.
    _ballsSettledDuration += Time::DeltaTime();
    if (_ballsSettledDuration >= LevelResultController::MaxBallsSettledDuration && reports.onFail)
      reports.onFail();
  }
}

bool BorderChunkIntermediateResultController::IsImpossibleToComplete() const {
  const BallsManager* balls = _ballsManager.Get();
  int active = balls ? balls->GetActiveBallsAmount() : 0;
  int waiting = 0;
  if (const BorderChunk* chunk = _targetChunk.Get()) {
    // Only active balls are multiplied, and the fraction is dropped: 5 balls at 1.5 make 7.
    if (chunk->IsBallsTargetMultiplierUsed())
      active = static_cast<int>(static_cast<float>(active) * chunk->GetBallsTargetMultiplier());
    waiting = chunk->GetInactiveBallsAmountOnChunk();
  }
  const ChunkConnector* connector = _connector.Get();
  const int collected = connector ? connector->GetBallsCollected() : 0;
  // With those 7, 3 waiting and 10 collected, the reachable total is 20: a target of 21 is out of
  // reach, 20 is not.
  return waiting + collected + active < _ballsToWinAmount;
}

bool BorderChunkIntermediateResultController::IsEverythingSettled() const {
  const ChunkConnector* connector = _connector.Get();
  const float reference = connector ? connector->GetTransform().Position().y : 0.0f;
  return AreBallsSettled(_ballsManager.Get(), reference);
}

}  // namespace cf
