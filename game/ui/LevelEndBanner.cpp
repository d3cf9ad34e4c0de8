#include "game/ui/LevelEndBanner.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameManager.h"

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

void LevelEndBanner::Show(Outcome outcome) {
  if (_shown != Outcome::None) return;
  _shown = outcome;
  const bool won = outcome == Outcome::Win;
  if (Text* t = title.Get()) t->SetText(won ? "Level complete!" : "Out of balls");
  if (Text* h = hint.Get()) h->SetText(won ? "Tap for the next level" : "Tap to try again");
  if (SceneObject* p = panel.Get()) p->SetActive(true);
}

void LevelEndBanner::Continue() {
  if (_shown == Outcome::None || _continued) return;
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  _continued = true;
  if (_shown == Outcome::Win)
    gm->RestartWithInterstitial("ad_interstitial_win_next", false);
  else
    gm->RestartWithInterstitial("ad_interstitial_fail_retry", false);
}

}  // namespace cf
