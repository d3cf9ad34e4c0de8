#pragma once
// The goal of a level's last chunk: counts the small balls that fall into its cup, drives the
// cup's counter, fill and gaze, and reports a bomb in the cup as a failure. At start its cup is a
// placeholder from the level data, replaced by the player's selected cup.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/LevelResultController.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class FinishCup;
class BallsManager;
class FinishScore;
class Collider2D;
class SceneObject;

class FinishTrigger : public Component {
 public:
  static void Describe(Fields<FinishTrigger>& f);

  // Called once when the level is prepared.
  void Init(SessionData& session);
  void RefreshBallsToWinAmount(int amount);
  void OnConsumeTriggerEnter(Collider2D* other);
  // What a body entering the cup does, by object (tests drive it without a physics step).
  void OnConsumeObject(SceneObject* other);
  void UpdateCounterText();
  void UpdateCupFill();
  int GetCollectedCount() const { return _collectedBalls; }
  int GetBallsToWinAmount() const { return _ballsToWinAmount; }
  FinishCup* GetFinishCup() const { return finishCup.Get(); }

  // The cup looks toward the balls in play.
  void Update() override;

  Ref<FinishCup> finishCup;
  // Where a bomb in the cup is reported.
  ResultReports reports = ResultReports::ToGameManager();

 private:
  void ReplacePlaceholderCup();

  int _collectedBalls = 0;
  int _ballsToWinAmount = 0;
  bool _counterActive = false;
  Ref<BallsManager> _getBallsManager;
  InterfaceRef<FinishScore> _score;
  Ref<SessionData> _session;
  Subscription _winAmountChanged;
};

}  // namespace cf
