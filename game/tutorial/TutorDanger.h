#pragma once
// A warning that plays while the player may draw (an animation next to a spike, a red area, a
// saw): on while its phase is in its drawing state, in whatever chunk, and gone for good at the
// first stroke or when the phase moves on. It steps aside while the skins shop or the settings
// panel covers the level and comes back when they close.
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/tutorial/TutorialProgress.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class SessionData;

class TutorDanger : public Component {
 public:
  static void Describe(Fields<TutorDanger>& f);

  bool forLassoPart = false;  // a warning of the lasso phase (else of the border phase)
  Ref<Animator> animator;     // the warning's clip; its object is shown while the warning plays
  std::string tutorialKey;    // optional lesson key: not shown once learnt (TutorialProgress)

  void Start() override;

  void CheckState();
  void StartTutor();
  void Hide();
  void OnDrawInput();
  void OnOverlayShown();
  void OnOverlayHidden();

  bool IsActive() const { return _active; }

 private:
  Ref<SessionData> _sessionData;
  LessonOnWin _lesson;
  Subscription _stateChanged, _drawInput;
  Subscription _shopShown, _shopHidden, _settingsShown, _settingsHidden;
  bool _active = false;
};

}  // namespace cf
