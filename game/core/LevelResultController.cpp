/*
 * Turns the state of the falling balls into win and fail reports for a level's last chunk. A
 * session state change runs CheckActive, which fixes the goal at the moment the controller becomes
 * active. From then on Update compares the cup's count with that goal each frame and takes either
 * the win path or the failure tests. Outcomes leave through the callbacks in reports, while the
 * speed-up works by tweening the physics rate held in the session.
 */
#include "game/core/LevelResultController.h"

#include "engine/physics/Body2D.h"
#include "engine/time/Time.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"

namespace cf {

ResultReports ResultReports::ToGameManager() {
  ResultReports r;
  r.onBorderChunkWin = [] {
    if (GameManager* gm = GameManager::Instance()) gm->OnBorderChunkWinConditionReached();
  };
  r.onSoloLassoWin = [] {
    if (GameManager* gm = GameManager::Instance()) gm->OnSoloLassoChunkWinConditionReached();
  };
  r.onFail = [] {
    if (GameManager* gm = GameManager::Instance()) gm->OnBorderFailConditionReached();
  };
  return r;
}

// A ball holds up the result when it is both fast and high enough. With referenceY at -20 the
// limit is -30, so a ball still falling at -31 counts as settled. No manager or no balls also
// means settled.
bool AreBallsSettled(const BallsManager* balls, float referenceY) {
  if (!balls) return true;
  const float minY = referenceY - LevelResultController::SettleReferenceDepth;
  for (const SmallBall* ball : balls->GetActiveBalls()) {
    const Body2D* body = ball->GetBody();
    if (!body) continue;
    const Vec2 v = body->Velocity();
    if (v.x * v.x + v.y * v.y > LevelResultController::MovingSqrSpeed &&
        ball->GetTransform().Position().y > minY)
      return false;
  }
  return true;
}

LevelResultController::LevelResultController(BallsManager* ballsManager, SessionData& session,
                                             ChunkedLevel* level)
    : _level(level), _ballsManager(ballsManager), _sessionData(&session) {
  _stateChanged = session.OnStateChanged.Subscribe([this] { CheckActive(); });
  _finishedDelay = PluvioGameConfig::Current().winScreenMaxDelay;
  if (level && !level->IsSoloLassoChunkedLevel())
    if (const ChunkInfo* last = level->GetLastChunkInfo()) {
      _targetBorderChunk = last->GetBorderChunk();
      _isTargetChunkBorder = _targetBorderChunk.Get() != nullptr;
    }
  // Covers a session that is already in a matching state when the controller is built.
  CheckActive();
}

LevelResultController::~LevelResultController() {
  // The tween reads and writes the session through this controller's run: it stops here.
  _speedUpTween.Kill();
}

FinishTrigger* LevelResultController::GetFinishTrigger() const {
  const ChunkedLevel* level = _level.Get();
  return level ? level->GetFinishTrigger() : nullptr;
}

void LevelResultController::CheckActive() {
  const SessionData* session = _sessionData.Get();
  const bool active = session && session->IsLastChunk() &&
                      (session->IsLassoPhaseState(LassoPhaseState::Success) ||
                       session->IsBorderPhaseState(BorderPhaseState::BallsFalling));
  // Read on the step from inactive to active, so a further state change during the fall cannot
  // move the goal.
  if (active && !_active) _winBallsAmount = session->GetBallsToWinAmount();
  _active = active;
}

void LevelResultController::AnimatePhysicsRate(float to, Ease ease) {
  // The rate belongs to this run's session: once it is gone there is nothing left to animate.
  const Ref<SessionData> session = _sessionData;
  // The callbacks hold the session reference and not this controller, and fall back to a rate of 1
  // once the session is gone.
  _speedUpTween = Tweens::To([session] { return session ? session->GetPhysicsDeltaTimeRate() : 1.0f; },
                             [session](float rate) {
                               if (session) session->SetPhysicsDeltaTimeRate(rate);
                             },
                             to, SpeedUpSeconds)
                      .SetEase(ease)
                      .SetLink(_level.Get());
}

void LevelResultController::Update() {
  if (!_active) return;
  const FinishTrigger* finish = GetFinishTrigger();
  const bool speedUp = PluvioGameConfig::Current().HasToUseSpeedUpOnFinish();
  const int collected = finish ? finish->GetCollectedCount() : 0;

  if (collected >= _winBallsAmount) {
    if (speedUp && !_speedUpActivated) {
      _speedUpActivated = true;
      AnimatePhysicsRate(SpeedUpRate, Ease::InSine);
    }
    // Asked only once the goal is met, so the win delay starts counting down there and not when
    // the balls start to fall.
    if (IsFinish()) {
      // Cleared before the report, so the next frame does not declare the win again.
      _active = false;
      if (speedUp) {
        // The speed-up may still be running; two tweens writing the same rate would fight each
        // other.
        _speedUpTween.Kill();
        AnimatePhysicsRate(1.0f, Ease::InSine);
      }
      if (_isTargetChunkBorder) {
        if (reports.onBorderChunkWin) reports.onBorderChunkWin();
      } else if (reports.onSoloLassoWin) {
        reports.onSoloLassoWin();
      }
    }
    // With the goal met the failure tests are skipped, even while the win is still waiting for the
    // balls to settle.
    return;
  }

  // A level of the lasso chunk alone fails through the lasso itself.
  if (!_isTargetChunkBorder) return;

  if (IsImpossibleToComplete()) {
    if (reports.onFail) reports.onFail();
    return;
  }
  if (IsEverythingSettled()) {
    _ballsSettledDuration += Time::DeltaTime();
    if (_ballsSettledDuration >= MaxBallsSettledDuration && reports.onFail) reports.onFail();
  } else {
    _ballsSettledDuration = 0.0f;
  }
}

// Each call uses up a frame's worth of the delay, so it must run at most once per frame.
bool LevelResultController::IsFinish() {
  _finishedDelay -= Time::DeltaTime();
  return _finishedDelay <= 0.0f || IsEverythingSettled();
}

// Adds up the balls that could still count. With 12 active balls, a multiplier of 2.5, 5 waiting
// and 3 collected the best case is 30 + 5 + 3 = 38, so a goal of 40 is out of reach and a goal of
// 38 is not.
bool LevelResultController::IsImpossibleToComplete() const {
  const BallsManager* balls = _ballsManager.Get();
  int active = balls ? balls->GetActiveBallsAmount() : 0;
  int waiting = 0;
  if (_sessionData && _sessionData->GetGameState() == GameState::BorderPhase)
    if (const BorderChunk* chunk = _targetBorderChunk.Get()) {
      // The product is cut down to a whole number: 7 balls at 1.5 count as 10.
      if (chunk->IsBallsTargetMultiplierUsed())
        active = static_cast<int>(static_cast<float>(active) * chunk->GetBallsTargetMultiplier());
      waiting = chunk->GetInactiveBallsAmountOnChunk();
    }
  const FinishTrigger* finish = GetFinishTrigger();
  const int collected = finish ? finish->GetCollectedCount() : 0;
  return waiting + active + collected < _winBallsAmount;
}

bool LevelResultController::IsEverythingSettled() const {
  const FinishTrigger* finish = GetFinishTrigger();
  const float reference = finish ? finish->GetTransform().Position().y : 0.0f;
  return AreBallsSettled(_ballsManager.Get(), reference);
}

}  // namespace cf
