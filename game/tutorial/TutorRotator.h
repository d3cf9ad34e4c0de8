#pragma once
// A tap hint: a hand over a mechanic the player has to touch first (a rotator, a pin, a button)
// presses it again and again while the player may draw in its chunk. Touching the mechanic
// completes the hint (a tracing hand chained behind it starts then) and removes it; so does the
// end of the chunk's drawing. With a `tutorialKey` it stays away once a level that showed it is won
// (and a hint chained behind it goes on at once).
#include <functional>
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"
#include "game/tutorial/TutorObservable.h"
#include "game/tutorial/TutorialProgress.h"

namespace cf {

template <class T>
class Fields;
class SceneObject;
class SessionData;

class TutorRotator : public Component, public TutorObservable {
 public:
  static constexpr float kPressWait = 0.5f;   // seconds before each press
  static constexpr float kPressScale = 0.5f;  // the hand's scale at the bottom of a press
  static constexpr float kPressHalf = 0.3f;   // seconds down, and again up
  static constexpr float kPressRest = 1.0f;   // seconds after each press

  static void Describe(Fields<TutorRotator>& f);

  Ref<SceneObject> handHolder;     // the hand, hidden until the hint starts
  Ref<SceneObject> tapObservable;  // the mechanic (a TapObservable) to touch
  std::string tutorialKey;         // optional lesson key: not shown once learnt (TutorialProgress)

  void Start() override;
  void OnDestroy() override;

  void SetOnCompleteListener(std::function<void()> listener) override;
  bool IsCompleted() const override { return _completed; }
  void OnRotatorTouched();
  void CheckState();
  void StartTutor();
  void Hide();

  bool IsActive() const { return _active; }

 private:
  void ClearTapListener();

  void Complete();

  std::function<void()> _completionListener;
  LessonOnWin _lesson;
  Ref<SessionData> _sessionData;
  Subscription _stateChanged;
  Sequence _sequence;
  bool _active = false;
  bool _listening = false;
  bool _completed = false;
};

}  // namespace cf
