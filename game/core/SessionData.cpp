/*
 * Implements the setters and queries of a level run's shared state. Setters that raise events
 * store the new value first, so listeners reading the object back see it. The lasso and border
 * setters share one current phase, while each phase keeps its own last state. Queries that need
 * the level answer null or false without one.
 */
#include "game/core/SessionData.h"

#include "engine/core/Log.h"
#include "game/core/ChunkedLevel.h"

namespace cf {

void SessionData::SetLevelIndex(int index) {
  _levelIndex = index;
  _levelDisplayNumber = index + 1;
}

void SessionData::SetCurrentLevel(ChunkedLevel* level) {
  _level = level;
}
ChunkedLevel* SessionData::GetCurrentLevel() const {
  return _level.Get();
}

const ChunkInfo* SessionData::GetCurrentChunkInfo() const {
  ChunkedLevel* level = _level.Get();
  return level ? level->GetChunkInfo(_currentChunkIndex) : nullptr;
}

void SessionData::IncCurrentChunkIndex() {
  ++_currentChunkIndex;
  OnChunkIndexChanged.Raise();
}

void SessionData::SetCurrentChunkIndex(int index) {
  _currentChunkIndex = index;
  OnChunkIndexChanged.Raise();
}

// With 3 chunks, index 2 is the last, as 2 + 1 = 3.
bool SessionData::IsLastChunk() const {
  ChunkedLevel* level = _level.Get();
  return level && level->GetChunksAmount() == _currentChunkIndex + 1;
}

// The stage number starts at 1, so unlike the chunk index it is compared without adding one.
bool SessionData::IsLastStage() const {
  ChunkedLevel* level = _level.Get();
  return level && level->GetChunksAmount() == _stageNumber;
}

void SessionData::SetBallsToWinAmount(int amount) {
  _ballsToWinAmount = amount;
  OnBallsToWinAmountChanged.Raise(amount);
}

void SessionData::SetLevelLinesCount(int count) {
  _levelLinesCount = count;
  OnLineReduced.Raise(count);
}

void SessionData::ReduceLineCount() {
  --_levelLinesCount;
  OnLineReduced.Raise(_levelLinesCount);
}

void SessionData::SetLassoPhaseState(LassoPhaseState s) {
  // A fresh object is already in the lasso phase at Draw, so asking for that raises nothing.
  // Coming back from the border phase does raise events, even with the same lasso state.
  if (_gameState == GameState::LassoPhase && _lassoPhaseState == s) return;
  const bool phaseChanged = _gameState != GameState::LassoPhase;
  _gameState = GameState::LassoPhase;
  _lassoPhaseState = s;
  if (phaseChanged) OnGameStateChanged.Raise(GameState::LassoPhase);
  OnLassoPhaseStateChanged.Raise(s);
  OnStateChanged.Raise();
}

void SessionData::SetBorderPhaseState(BorderPhaseState s) {
  if (_gameState == GameState::BorderPhase && _borderPhaseState == s) return;
  // Read before _gameState is overwritten, or the change of phase would go unnoticed.
  const bool phaseChanged = _gameState != GameState::BorderPhase;
  _borderPhaseState = s;
  _gameState = GameState::BorderPhase;
  if (phaseChanged) OnGameStateChanged.Raise(GameState::BorderPhase);
  OnBorderPhaseStateChanged.Raise(s);
  OnStateChanged.Raise();
}

LassoPhaseState SessionData::GetLassoPhaseState() const {
  if (_gameState != GameState::LassoPhase) Log::Error("Invalid state retrieval. Game state is not lasso");
  return _lassoPhaseState;
}

BorderPhaseState SessionData::GetBorderPhaseState() const {
  if (_gameState != GameState::BorderPhase) Log::Error("Invalid state retrieval. Game state is not border");
  return _borderPhaseState;
}

}  // namespace cf
