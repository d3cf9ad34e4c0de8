#pragma once
// A tracing hand: once its phase of the level lets the player draw (the lasso, or the border
// chunk that holds it), a hand traces the stroke to draw along the level's path points, again and
// again, leaving a dotted trail. The player's first stroke removes it for the rest of the level,
// and so does the end of its phase. A hand may wait for another hint (`prevTutor`, a tap hint):
// it starts the moment that hint completes. A hand is itself a hint to wait for: it completes when
// the player's stroke that removed it ends (the hand of the second line starts then).
//
// The hint is rebuilt with the level, so a restart shows it again; with a `tutorialKey` it stays
// away for good once a level that showed it is won (TutorialProgress).
#include <functional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/paths/CurvePath.h"
#include "engine/routines/Routine.h"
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
class TrailRenderer;

class Tutor : public Component, public TutorObservable {
 public:
  static constexpr int kSamplesPerSegment = 10;

  static void Describe(Fields<Tutor>& f);

  bool forLassoPart = false;                  // a hint of the lasso phase (else of its border chunk)
  float cicleTutorDuration = 5.0f;            // seconds of one trace, at constant speed
  float punctInterval = 0.1f;                 // seconds between the dotted trail's on and off
  float holdAtEnd = 0.0f;                     // seconds the hand rests on the last point (lifting)
  std::vector<Ref<SceneObject>> tutorPoints;  // the path, in order (at least two)
  std::vector<Vec3> pathPoints;               // their world positions, taken when created
  Ref<SceneObject> hand;                      // hidden while not tracing
  Ref<TrailRenderer> trail;                   // on the hand
  Ref<SceneObject> caption;                   // optional words shown with the hand
  Ref<SceneObject> prevTutor;                 // optional: a hint (TutorObservable) to wait for
  std::string tutorialKey;                    // optional lesson key: not shown once learnt

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetOnCompleteListener(std::function<void()> listener) override;
  bool IsCompleted() const override { return _completed; }

  void StartTutor();
  void StartVisualTutor();
  void CheckState();
  void OnPrevTutorCompleted();
  void OnDrawInput();
  // Gone for the rest of the level.
  void Hide();
  // One trace from the first path point to the last; EndTutor starts the next.
  void RebootTutor();
  void EndTutor();
  Routine StartEmiting();

  bool IsActive() const { return _active; }
  bool IsWaitingForPrevTutor() const { return _waitingForPrevTutor; }
  bool IsTracing() const { return _trace.IsActive(); }

 private:
  Ref<SessionData> _sessionData;
  void Complete();

  std::function<void()> _completionListener;
  LessonOnWin _lesson;
  Subscription _stateChanged, _drawInput, _drawEnded;
  Path _path;
  Tween _trace;
  bool _waitingForPrevTutor = false;
  bool _active = false;
  bool _visual = false;
  bool _completed = false;
};

}  // namespace cf
