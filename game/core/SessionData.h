#pragma once
// The state of one run of a level, shared by every component of the level scene: which phase is
// played, the chunk and stage reached, the lines left, the balls needed. One per run, owned by the
// game manager; every restart builds a fresh one. Held across frames as a Ref<SessionData>, which
// reads as null once its run (and its game manager) is gone.
#include "engine/events/Event.h"
#include "engine/scene/Object.h"

namespace cf {

class ChunkedLevel;
class ChunkInfo;

enum class GameState { LassoPhase = 0, BorderPhase = 1 };
enum class LassoPhaseState { Draw = 0, Squeeze = 1, Fail = 2, Success = 3 };
enum class BorderPhaseState { Draw = 0, BallsFalling = 1, Fail = 2, Success = 3 };
// Why a run failed, for what the player is told at the end. `Unknown` is every failure that gives
// no reason of its own (a chunk whose balls cannot reach their target any more).
enum class LevelFailReason {
  Unknown = 0,
  BigBallLeftOutside = 1,  // the lasso burst its balls but left a big ball outside
  NothingCaught = 2,       // the lasso closed round no big ball
  LassoHitHazard = 3,      // a dangerous obstacle cut or held the lasso, or touched a big ball
};

class SessionData : public Object {
 public:
  SessionData() = default;
  SessionData(const SessionData&) = delete;
  SessionData& operator=(const SessionData&) = delete;

  // Raised with the lines left whenever the count is set or reduced.
  Event<int> OnLineReduced;
  // An accepted drawing gesture starts / ends (lasso or border drawing).
  Event<> OnDrawInput;
  Event<> OnDrawInputEnded;

  void SetLevelIndex(int index);
  int GetLevelIndex() const { return _levelIndex; }
  // The number shown to the player: index + 1.
  int GetLevelDisplayNumber() const { return _levelDisplayNumber; }
  int GetLevelNumberForAnalytics() const { return _levelDisplayNumber; }

  void SetCurrentLevel(ChunkedLevel* level);
  ChunkedLevel* GetCurrentLevel() const;
  // The level's entry at the current chunk index; null without a level or outside its chunks.
  const ChunkInfo* GetCurrentChunkInfo() const;
  int GetCurrentChunkIndex() const { return _currentChunkIndex; }
  void IncCurrentChunkIndex();
  void SetCurrentChunkIndex(int index);
  bool IsLastChunk() const;
  bool IsLastStage() const;

  int GetStageNumber() const { return _stageNumber; }
  void IncStageNumber() { ++_stageNumber; }
  void SetStageNumber(int stage) { _stageNumber = stage; }

  float GetPhysicsDeltaTimeRate() const { return _physicsDeltaTimeRate; }
  // Never negative: a negative rate is stored as 0.
  void SetPhysicsDeltaTimeRate(float rate) { _physicsDeltaTimeRate = rate < 0.0f ? 0.0f : rate; }

  void SetBallsToWinAmount(int amount);
  int GetBallsToWinAmount() const { return _ballsToWinAmount; }
  void SetBigBallsOnStartAmount(int amount) { _bigBallsOnStartAmount = amount; }
  int GetBigBallsOnStartAmount() const { return _bigBallsOnStartAmount; }

  void SetLevelLinesCount(int count);
  // One line fewer (no lower bound).
  void ReduceLineCount();
  int GetLevelLinesCount() const { return _levelLinesCount; }

  // Switches to the lasso phase with state s. Raises, in order: OnGameStateChanged (only when the
  // phase changed), OnLassoPhaseStateChanged, OnStateChanged. Nothing at all when unchanged.
  void SetLassoPhaseState(LassoPhaseState s);
  // The same for the border phase.
  void SetBorderPhaseState(BorderPhaseState s);
  GameState GetGameState() const { return _gameState; }
  // Both log an error when asked in the other phase, and still return the stored state.
  LassoPhaseState GetLassoPhaseState() const;
  BorderPhaseState GetBorderPhaseState() const;
  bool IsLassoPhaseState(LassoPhaseState s) const {
    return _gameState == GameState::LassoPhase && _lassoPhaseState == s;
  }
  bool IsBorderPhaseState(BorderPhaseState s) const {
    return _gameState == GameState::BorderPhase && _borderPhaseState == s;
  }

  // Set by whatever decides a failure, before it reports it; read when the end is shown.
  void SetFailReason(LevelFailReason reason) { _failReason = reason; }
  LevelFailReason GetFailReason() const { return _failReason; }

  void SendInputEvent() { OnDrawInput.Raise(); }
  void SendInputEndEvent() { OnDrawInputEnded.Raise(); }

  Event<GameState> OnGameStateChanged;
  Event<LassoPhaseState> OnLassoPhaseStateChanged;
  Event<> OnStateChanged;
  Event<> OnChunkIndexChanged;
  Event<int> OnBallsToWinAmountChanged;
  Event<BorderPhaseState> OnBorderPhaseStateChanged;

 private:
  int _levelIndex = 0;
  int _levelDisplayNumber = 1;
  int _levelLinesCount = 0;
  int _bigBallsOnStartAmount = 0;
  int _ballsToWinAmount = 0;
  int _currentChunkIndex = 0;
  int _stageNumber = 1;
  float _physicsDeltaTimeRate = 1.0f;
  Ref<ChunkedLevel> _level;
  GameState _gameState = GameState::LassoPhase;
  LassoPhaseState _lassoPhaseState = LassoPhaseState::Draw;
  BorderPhaseState _borderPhaseState = BorderPhaseState::Draw;
  LevelFailReason _failReason = LevelFailReason::Unknown;
};

}  // namespace cf
