#pragma once
// Decides when the last chunk of a level is won or lost. Active while that chunk's balls fall (or
// once the lasso succeeded in a level that is a lasso chunk alone). When the cup holds enough
// balls it speeds physics up to twice the rate and declares the win once everything has settled
// or `winScreenMaxDelay` has passed; it fails the level when the balls left cannot reach the
// goal, or when nothing above the reference line has moved for 3 s in a row.
#include <functional>

#include "engine/events/Event.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

class BallsManager;
class SessionData;
class ChunkedLevel;
class BorderChunk;
class FinishTrigger;

// Where the result controllers send their outcomes: the game manager, unless told otherwise.
struct ResultReports {
  std::function<void()> onBorderChunkWin;
  std::function<void()> onSoloLassoWin;
  std::function<void()> onFail;
  static ResultReports ToGameManager();
};

class LevelResultController {
 public:
  static constexpr float MaxBallsSettledDuration = 3.0f;
  static constexpr float SpeedUpRate = 2.0f;
  static constexpr float SpeedUpSeconds = 0.5f;
  // Balls faster than this (squared, units^2/s^2) are still moving.
  static constexpr float MovingSqrSpeed = 1.0f;
  // Balls more than this far below the reference line do not count as moving.
  static constexpr float SettleReferenceDepth = 10.0f;

  LevelResultController(BallsManager* ballsManager, SessionData& session, ChunkedLevel* level);
  ~LevelResultController();
  LevelResultController(const LevelResultController&) = delete;
  LevelResultController& operator=(const LevelResultController&) = delete;

  void CheckActive();
  // Called by the game manager every frame.
  void Update();
  bool IsFinish();
  bool IsImpossibleToComplete() const;
  bool IsEverythingSettled() const;

  bool IsActive() const { return _active; }
  bool IsSpeedUpActivated() const { return _speedUpActivated; }
  float GetBallsSettledDuration() const { return _ballsSettledDuration; }
  int GetWinBallsAmount() const { return _winBallsAmount; }

  ResultReports reports = ResultReports::ToGameManager();

 private:
  FinishTrigger* GetFinishTrigger() const;
  void AnimatePhysicsRate(float to, Ease ease);

  int _winBallsAmount = 0;
  Ref<ChunkedLevel> _level;
  Ref<BallsManager> _ballsManager;
  Ref<SessionData> _sessionData;
  bool _active = false;
  float _ballsSettledDuration = 0.0f;
  float _finishedDelay = 0.0f;
  bool _speedUpActivated = false;
  Tween _speedUpTween;
  bool _isTargetChunkBorder = false;
  Ref<BorderChunk> _targetBorderChunk;
  Subscription _stateChanged;
};

// Whether the balls above `referenceY` - 10 have come to rest (shared by both controllers).
bool AreBallsSettled(const BallsManager* balls, float referenceY);

}  // namespace cf
