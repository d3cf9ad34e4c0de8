#include "game/ui/LevelEndBanner.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf {

namespace {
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
  if (g_instance.Get() == this) g_instance.Reset();
}

LevelEndBanner::Lines LevelEndBanner::FailLines(LevelFailReason reason) {
  switch (reason) {
    case LevelFailReason::BigBallLeftOutside:
      return {"Missed a big ball", "Catch them all - tap to retry"};
    case LevelFailReason::NothingCaught:
      return {"Nothing caught", "Loop round the big balls"};
    case LevelFailReason::LassoHitHazard:
      return {"Lasso hit a hazard", "Keep the loop off it"};
    case LevelFailReason::Unknown:
      break;
  }
  return {"Out of balls", "Tap to try again"};
}

void LevelEndBanner::Show(Outcome outcome) {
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
  if (GameManager* gm = GameManager::Instance())
    if (const SessionData* session = gm->GetSessionData()) reason = session->GetFailReason();
  const Lines lines = won ? Lines{"Level complete!", "Tap for the next level"} : FailLines(reason);
  if (Text* t = title.Get()) t->SetText(lines.title);
  if (Text* h = hint.Get()) h->SetText(lines.hint);
  if (SceneObject* p = panel.Get()) p->SetActive(true);
  _presented = true;
}

void LevelEndBanner::Continue() {
  if (!_presented || _continued) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  _continued = true;
  if (_shown == Outcome::Win)
    gm->RestartWithInterstitial("ad_interstitial_win_next", false);
  else
    gm->RestartWithInterstitial("ad_interstitial_fail_retry", false);
}

}  // namespace cf
