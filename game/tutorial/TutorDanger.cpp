/*
 * Plays a warning animation while its phase is in the Draw state. Start subscribes to state
 * changes and to the shop and settings screens; CheckState then starts the warning or ends it. An
 * overlay only switches the object off and on while _active stays set, whereas Hide clears _active
 * and drops the subscriptions, which makes it final.
 */
#include "game/tutorial/TutorDanger.h"

#include "engine/animation/Animator.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/tutorial/TutorialState.h"
#include "game/ui/Panels.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"

namespace cf {

void TutorDanger::Describe(Fields<TutorDanger>& f) {
  f.Field("forLassoPart", &TutorDanger::forLassoPart)
      .Field("animator", &TutorDanger::animator)
      .Field("tutorialKey", &TutorDanger::tutorialKey);
}

void TutorDanger::Start() {
  if (Animator* a = animator.Get()) {
    a->SetEnabled(false);
    // The animator may sit on this very object, which must stay active here; then only the
    // animator is disabled.
    if (a->GetObject() != GetObject()) a->GetObject()->SetActive(false);
  }
  if (TutorialProgress::IsLearnt(tutorialKey)) {
    Hide();
    return;
  }
  _sessionData = RunningSession();
  if (!_sessionData) return;
  _stateChanged = _sessionData->OnStateChanged.Subscribe([this] { CheckState(); });
  CheckState();
  GameManager* gm = GameManager::Instance();
  UIManager* ui = gm ? gm->GetUiManager() : nullptr;
  // Fills the two subscription members passed by reference; a null screen leaves them empty, and
  // the warning then ignores that overlay.
  auto watch = [this](UIScreen* screen, Subscription& shown, Subscription& hidden) {
    if (!screen) return;
    shown = screen->OnShow.Subscribe([this] { OnOverlayShown(); });
    hidden = screen->OnHide.Subscribe([this] { OnOverlayHidden(); });
  };
  if (ui) {
    watch(ui->GetShopScreen(), _shopShown, _shopHidden);
    watch(ui->GetSettingsPanel(), _settingsShown, _settingsHidden);
  }
}

void TutorDanger::CheckState() {
  SessionData* s = _sessionData.Get();
  if (!s) return;
  const bool due = forLassoPart ? s->IsLassoPhaseState(LassoPhaseState::Draw)
                                : s->IsBorderPhaseState(BorderPhaseState::Draw);
  if (due) {
    // The _active test keeps repeated state changes within the Draw state from restarting the
    // warning.
    if (!_active) StartTutor();
  } else if (_active) {
    Hide();
  }
}

void TutorDanger::StartTutor() {
  _active = true;
  _lesson.Shown(tutorialKey);
  if (SessionData* s = _sessionData.Get()) _drawInput = s->OnDrawInput.Subscribe([this] { OnDrawInput(); });
  if (Animator* a = animator.Get()) {
    a->GetObject()->SetActive(true);
    a->SetEnabled(true);
  }
}

void TutorDanger::OnDrawInput() {
  Hide();
}

void TutorDanger::OnOverlayShown() {
  // The subscriptions outlive the deactivation, so a phase that moves on under an open overlay
  // still reaches Hide, and closing the overlay then shows nothing.
  if (_active) GetObject()->SetActive(false);
}

void TutorDanger::OnOverlayHidden() {
  if (_active) GetObject()->SetActive(true);
}

void TutorDanger::Hide() {
  _active = false;
  _drawInput.Reset();
  _stateChanged.Reset();
  _shopShown.Reset();
  _shopHidden.Reset();
  _settingsShown.Reset();
  _settingsHidden.Reset();
  GetObject()->SetActive(false);
}

}  // namespace cf
