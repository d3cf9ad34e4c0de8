/*
 * Shows the end-of-level card and leads on to the next run. Report raises Ended and hands the
 * outcome to the live banner, which presents a win at once and a failure after a delay. A tap then
 * reaches Continue, which restarts through the game manager. Three members mark the progress, in
 * order: _shown when an outcome is accepted, _presented when the card is up, _continued when the
 * restart is asked for.
 */
#include "game/ui/LevelEndBanner.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "kit/Pluvio.h"

namespace cf {

namespace {
// The banner that woke last; empty when there is none, in which case Report only raises the event.
Ref<LevelEndBanner> g_instance;
}

void LevelEndBanner::Describe(Fields<LevelEndBanner>& f) {
  f.Field("panel", &LevelEndBanner::panel)
      .Field("title", &LevelEndBanner::title)
      .Field("hint", &LevelEndBanner::hint)
      .Field("button", &LevelEndBanner::button);
}

Event<LevelEndBanner::Outcome>& LevelEndBanner::Ended() {
  static Event<Outcome> ended;
  return ended;
}

LevelEndBanner* LevelEndBanner::Instance() {
  return g_instance.Get();
}

void LevelEndBanner::Report(Outcome outcome) {
  Ended().Raise(outcome);
  if (LevelEndBanner* b = Instance()) b->Show(outcome);
}

void LevelEndBanner::Awake() {
  g_instance = this;
  if (SceneObject* p = panel.Get()) p->SetActive(false);
  if (Button* b = button.Get()) _continueClicked = b->onClick.Subscribe([this] { Continue(); });
}

void LevelEndBanner::OnDestroy() {
  // A newer banner may already have taken the slot, and it must not be cleared by the old one.
  if (g_instance.Get() == this) g_instance.Reset();
}

LevelEndBanner::Lines LevelEndBanner::FailLines(LevelFailReason reason) {
  switch (reason) {
    case LevelFailReason::BigBallLeftOutside:
      return {"fail_big_ball_outside_title", "fail_big_ball_outside_hint"};
    case LevelFailReason::NothingCaught:
      return {"fail_nothing_caught_title", "fail_nothing_caught_hint"};
    case LevelFailReason::LassoHitHazard:
      return {"fail_lasso_hazard_title", "fail_lasso_hazard_hint"};
    // Breaks out to the general failure text, which also serves any value the switch does not
    // list.
    case LevelFailReason::Unknown:
      break;
  }
  return {"banner_fail_title", "banner_fail_hint"};
}

void LevelEndBanner::Show(Outcome outcome) {
  // The first outcome stands: a Win reported during the delay of a Fail is dropped, and the card
  // still shows the failure.
  if (_shown != Outcome::None) return;
  _shown = outcome;
  if (outcome == Outcome::Win) {
    Present(outcome);
    return;
  }
  // As the fail panel does: what went wrong (a lasso's red flash, a ball left outside) plays out
  // on the field before the card covers it.
  StartRoutine(PresentAfter(FailShowDelay, outcome));
}

Routine LevelEndBanner::PresentAfter(float seconds, Outcome outcome) {
  co_await WaitSeconds(seconds);
  Present(outcome);
}

void LevelEndBanner::Present(Outcome outcome) {
  const bool won = outcome == Outcome::Win;
  LevelFailReason reason = LevelFailReason::Unknown;
  // The reason is read when the card goes up, not when the failure is reported. Without a manager
  // or a session it stays Unknown and gives the general text.
  if (GameManager* gm = GameManager::Instance())
    if (const SessionData* session = gm->GetSessionData()) reason = session->GetFailReason();
  const Lines lines = won ? Lines{"banner_win_title", "banner_win_hint"} : FailLines(reason);
  if (Text* t = title.Get()) t->SetText(Pluvio::getLocalizedString(lines.title));
  if (Text* h = hint.Get()) h->SetText(Pluvio::getLocalizedString(lines.hint));
  if (SceneObject* p = panel.Get()) p->SetActive(true);
  _presented = true;
}

void LevelEndBanner::Continue() {
  // A tap during the failure delay does nothing, since the card is not up yet, and a second tap
  // does not restart again.
  if (!_presented || _continued) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  // Set only once a manager is found, so a tap made without one does not use up the single
  // restart.
  _continued = true;
  if (_shown == Outcome::Win)
    gm->RestartWithInterstitial("ad_interstitial_win_next", false);
  else
    gm->RestartWithInterstitial("ad_interstitial_fail_retry", false);
}

}  // namespace cf
