/*
 * Counts the balls that fall into the cup and turns the count into what the player sees: pump,
 * fill, floating counter, celebration and score. Init picks the cup and registers the listener
 * through which the cup's trigger enters arrive; each one is then resolved to a ball or a bomb.
 * Balls raise the collected count, which is compared with the session's amount to win, and a bomb
 * reports a failure. Separately, Update turns the cup's eyes toward the active balls.
 */
#include "game/core/FinishTrigger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/CupFeedback.h"
#include "game/core/FinishCup.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/GameManager.h"
#include "game/core/MechanicContracts.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"

namespace cf {

void FinishTrigger::Describe(Fields<FinishTrigger>& f) {
  f.Field("finishCup", &FinishTrigger::finishCup);
}

// The cup is swapped before it is initialised, so the listener and the first numbers go to the cup
// that stays. The amount is set before the counter and the fill, which are both computed from it.
void FinishTrigger::Init(SessionData& session) {
  _session = &session;
  if (GameManager* gm = GameManager::Instance()) {
    _getBallsManager = gm->GetBallsManager();
    _score = gm->GetFinishScore();
  }
  _counterActive = true;
  _winAmountChanged =
      session.OnBallsToWinAmountChanged.Subscribe([this](int amount) { RefreshBallsToWinAmount(amount); });
  ReplacePlaceholderCup();
  if (FinishCup* cup = finishCup.Get()) {
    cup->Init();
    Ref<FinishTrigger> self(this);
    // The listener is held by the cup, so it captures a Ref: a call that comes after this trigger
    // is gone does nothing.
    cup->SetTriggerListener([self](Collider2D* other) {
      if (FinishTrigger* t = self.Get()) t->OnConsumeTriggerEnter(other);
    });
  } else {
    Log::Error("FinishTrigger \"" + GetObject()->Name() + "\": no cup; balls that fall in are not counted");
  }
  RefreshBallsToWinAmount(session.GetBallsToWinAmount());
  UpdateCounterText();
  UpdateCupFill();
}

void FinishTrigger::ReplacePlaceholderCup() {
  FinishCup* placeholder = finishCup.Get();
  GameManager* gm = GameManager::Instance();
  FinishCupsManager* cups = gm ? gm->GetFinishCupsManager() : nullptr;
  const Template* cupTemplate = cups ? cups->ObtainFinishCupTemplate() : nullptr;
  // Without a selected cup the level's own cup stays.
  if (!cupTemplate) return;
  Transform* parent = placeholder ? placeholder->GetTransform().Parent() : &GetTransform();
  SceneObject* obj = Instantiate(*GetScene(), *cupTemplate, parent);
  // The old cup is removed only once the new object is known to hold a FinishCup; otherwise the
  // new object is dropped and finishCup stays as it was.
  FinishCup* cup = obj ? obj->GetComponentInChildren<FinishCup>(true) : nullptr;
  if (!cup) {
    Log::Error("FinishTrigger: cup template \"" + cupTemplate->Path() +
               "\" has no FinishCup; the level's cup stays");
    if (obj) Destroy(obj);
    return;
  }
  if (placeholder) {
    const Transform& from = placeholder->GetTransform();
    // Both share the same parent, so copying the local pose puts the new cup exactly where the old
    // one stood.
    obj->GetTransform().SetLocalPositionAndRotation(from.LocalPosition(), from.LocalRotation());
    obj->GetTransform().SetLocalScale(from.LocalScale());
    obj->SetName(placeholder->GetObject()->Name());
    Destroy(placeholder->GetObject());
  }
  finishCup = cup;
}

void FinishTrigger::RefreshBallsToWinAmount(int amount) {
  _ballsToWinAmount = amount;
  if (FinishCup* cup = finishCup.Get()) cup->SetBallsToWinAmount(amount);
  if (FinishScore* stars = _score.Get()) {
    const float coeff = PluvioGameConfig::Current().firstStarCoeff;
    // An amount of 20 with a coefficient of 0.75 gives floor(26.67) = 26 as the score's reference.
    // A coefficient of zero or less cannot be divided by usefully, so the plain amount is used.
    const float reference =
        coeff > 0.0f ? std::floor(static_cast<float>(amount) / coeff) : static_cast<float>(amount);
    stars->SetFinishBallsCount(static_cast<int>(reference));
  }
}

void FinishTrigger::OnConsumeTriggerEnter(Collider2D* other) {
  if (!other) return;
  SceneObject* obj = other->GetObject();
  // A ball's collider may sit on a child of its body.
  if (!BallLayersUtil::HasBallLayer(*obj) && other->BodyObject()) obj = other->BodyObject();
  OnConsumeObject(obj);
}

void FinishTrigger::OnConsumeObject(SceneObject* other) {
  if (!other || other->IsDestroying()) return;
  FinishCup* cup = finishCup.Get();
  if (BallLayersUtil::HasBallLayer(*other)) {
    ++_collectedBalls;
    // Before the counter changes: the pump's pace comes from the balls missing until now.
    if (cup) cup->Pump();
    if (FinishScore* stars = _score.Get()) stars->SetBalls(_collectedBalls);
    UpdateCupFill();
    UpdateCounterText();
    if (BallsManager* balls = _getBallsManager.Get())
      balls->CollectBall(other);
    else
      Destroy(other);
    return;
  }
  Explosive* bomb = FindExplosive(other);
  if (!bomb) return;
  // A bomb counts only while the balls are falling; in another phase, or before Init has set the
  // session, it is left untouched.
  if (!_session || !_session->IsBorderPhaseState(BorderPhaseState::BallsFalling)) return;
  if (reports.onFail) reports.onFail();
  bomb->Explode(true);
  if (cup) cup->ShowFailState();
}

void FinishTrigger::UpdateCounterText() {
  if (!_counterActive) return;
  FinishCup* cup = finishCup.Get();
  const int left = _ballsToWinAmount - _collectedBalls;
  if (left <= 0) {
    // Latched off here, so balls beyond the goal still count but do not start the celebration
    // again. With a goal of 10, the third ball shows 7 and the tenth celebrates.
    _counterActive = false;
    if (cup) cup->SetZeroCounterAndFadeIn();
  } else if (_collectedBalls >= 1) {
    if (cup) cup->SetCounter(left);
  }
}

void FinishTrigger::UpdateCupFill() {
  FinishCup* cup = finishCup.Get();
  if (!cup) return;
  // 4 balls of 10 give 0.4, and 12 of 10 are capped at 1. Without a positive goal nothing is
  // divided: the cup is empty until the first ball and then full.
  float fill = 0.0f;
  if (_ballsToWinAmount > 0)
    fill = std::min(static_cast<float>(_collectedBalls) / static_cast<float>(_ballsToWinAmount), 1.0f);
  else if (_collectedBalls > 0)
    fill = 1.0f;
  cup->UpdateCupFill(fill);
}

void FinishTrigger::Update() {
  FinishCup* cup = finishCup.Get();
  BallsManager* balls = _getBallsManager.Get();
  if (!cup || !balls) return;
  const Vec3 origin = GetTransform().Position();
  // The offsets are summed, not averaged, because only the direction matters: balls at (1, 2) and
  // (-1, 4) from here give (0, 6), straight up. With no active balls the sum stays zero, which the
  // cup takes as no direction.
  Vec2 sum(0.0f);
  for (const SmallBall* ball : balls->GetActiveBalls()) {
    // From the body where there is one: the transform would rebuild its world matrix for this.
    const Body2D* body = ball->GetBody();
    const Vec2 p = body ? body->Position() : Vec2(ball->GetTransform().Position());
    sum.x += p.x - origin.x;
    sum.y += p.y - origin.y;
  }
  cup->LookOnBalls(sum);
}

}  // namespace cf
