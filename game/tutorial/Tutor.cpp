/*
 * Runs a tracing hint on three flags: _active (drawing is due), _waitingForPrevTutor (another hint
 * comes first) and _visual (the hand is out). StartTutor subscribes to the session's state changes
 * and CheckState judges each one; tracing begins once drawing is due and nothing is waited for,
 * whether CheckState or OnPrevTutorCompleted notices it. From then on RebootTutor and EndTutor
 * call each other in a loop. The first draw input hides the hint, and the end of that same stroke
 * completes it and calls the listener.
 */
#include "game/tutorial/Tutor.h"

#include "engine/core/Log.h"
#include "engine/render/Lines.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "game/core/SessionData.h"
#include "game/tutorial/TutorObservable.h"
#include "game/tutorial/TutorialState.h"

namespace cf {

void Tutor::Describe(Fields<Tutor>& f) {
  f.Field("forLassoPart", &Tutor::forLassoPart)
      .Field("cicleTutorDuration", &Tutor::cicleTutorDuration)
      .AtLeast(0.05f)
      .Field("punctInterval", &Tutor::punctInterval)
      .AtLeast(0.01f)
      .Field("holdAtEnd", &Tutor::holdAtEnd)
      .AtLeast(0.0f)
      .Field("tutorPoints", &Tutor::tutorPoints)
      .Field("hand", &Tutor::hand)
      .Field("trail", &Tutor::trail)
      .Field("caption", &Tutor::caption)
      .Field("prevTutor", &Tutor::prevTutor)
      .Field("tutorialKey", &Tutor::tutorialKey);
}

// Positions are read once, so moving the point objects later does not change the path. Null
// references are skipped, and with fewer than two points left _path stays unset, which
// StartVisualTutor checks before tracing.
void Tutor::Awake() {
  if (TrailRenderer* t = trail.Get()) t->emitting = false;
  pathPoints.clear();
  for (const Ref<SceneObject>& p : tutorPoints)
    if (SceneObject* o = p.Get()) pathPoints.push_back(o->GetTransform().Position());
  if (pathPoints.size() >= 2) _path.Set(pathPoints, PathType::CatmullRom, false, kSamplesPerSegment);
}

void Tutor::Start() {
  StartTutor();
}

void Tutor::OnDestroy() {
  // The hint we wait for may outlive us (it is hidden, not destroyed): leave it no dangling call.
  if (_waitingForPrevTutor)
    if (TutorObservable* prev = FindTutorObservable(prevTutor.Get())) prev->SetOnCompleteListener(nullptr);
}

void Tutor::SetOnCompleteListener(std::function<void()> listener) {
  _completionListener = std::move(listener);
}

void Tutor::Complete() {
  _drawEnded.Reset();
  if (_completed) return;
  _completed = true;
  // Called through a copy, so a listener that replaces or clears _completionListener does not
  // destroy the function while it runs.
  if (std::function<void()> done = _completionListener) done();
}

void Tutor::StartTutor() {
  if (TutorialProgress::IsLearnt(tutorialKey)) {
    // Learnt in an earlier level: a hint chained behind this one goes on at once.
    Hide();
    // Works in either start order: a hint already waiting is called here, and one that starts
    // later finds IsCompleted() true and does not wait.
    Complete();
    return;
  }
  if (SceneObject* p = prevTutor.Get()) {
    if (TutorObservable* prev = FindTutorObservable(p)) {
      if (prev->IsCompleted()) {
        // learnt before: nothing to wait for
      } else {
        _waitingForPrevTutor = true;
        prev->SetOnCompleteListener([this] { OnPrevTutorCompleted(); });
      }
    } else {
      Log::Warning("Tutor \"" + GetObject()->Name() + "\": prevTutor \"" + p->Name() +
                   "\" is no hint that completes; not waiting for it");
    }
  }
  // Hidden before the CheckState below, which may show them again at once.
  if (SceneObject* h = hand.Get()) h->SetActive(false);
  if (SceneObject* c = caption.Get()) c->SetActive(false);
  _sessionData = RunningSession();
  if (!_sessionData) return;
  _stateChanged = _sessionData->OnStateChanged.Subscribe([this] { CheckState(); });
  CheckState();
}

void Tutor::CheckState() {
  SessionData* session = _sessionData.Get();
  if (!session) return;
  if (DrawingDueFor(*session, *GetObject(), forLassoPart)) {
    // Set even while waiting, because OnPrevTutorCompleted reads it to decide whether to start. If
    // the earlier hint completes before drawing is due, the next state change starts the trace
    // instead.
    _active = true;
    if (!_waitingForPrevTutor) StartVisualTutor();
  } else if (_active) {
    Hide();
  }
}

void Tutor::OnPrevTutorCompleted() {
  _waitingForPrevTutor = false;
  if (_active) StartVisualTutor();
}

void Tutor::StartVisualTutor() {
  // CheckState comes here on every state change while drawing is due; without this guard each one
  // would add another blinking routine and another trace.
  if (_visual) return;
  if (pathPoints.size() < 2) {
    Log::Warning("Tutor \"" + GetObject()->Name() + "\": fewer than 2 path points, nothing to trace");
    return;
  }
  _visual = true;
  // Reached only when there is a path to trace, so a hint that never appeared does not count as a
  // lesson shown.
  _lesson.Shown(tutorialKey);
  if (SessionData* session = _sessionData.Get())
    _drawInput = session->OnDrawInput.Subscribe([this] { OnDrawInput(); });
  if (SceneObject* h = hand.Get()) h->SetActive(true);
  if (SceneObject* c = caption.Get()) c->SetActive(true);
  StartRoutine(StartEmiting());
  RebootTutor();
}

Routine Tutor::StartEmiting() {
  // Runs until Hide stops the routines. At an interval of 0.1 s the trail is on for 0.1 s and off
  // for 0.1 s, so a 5 s trace leaves about 25 dashes.
  for (;;) {
    co_await WaitSeconds(punctInterval);
    if (TrailRenderer* t = trail.Get()) t->emitting = !t->emitting;
  }
}

void Tutor::RebootTutor() {
  SceneObject* h = hand.Get();
  if (h) {
    h->GetTransform().SetPosition(pathPoints.front());
    h->SetActive(true);
  }
  // Cleared after the jump back to the start, so that no stretch of trail spans it.
  if (TrailRenderer* t = trail.Get()) t->Clear();
  Ref<SceneObject> handRef = h;
  Sequence trace = Tweens::NewSequence();
  // Linear easing keeps f proportional to time: 2 s into a 5 s trace f is 0.4. The hand is looked
  // up through the Ref at each step, so a hand that is gone is skipped.
  trace.Append(Tweens::Value(0.0f, 1.0f, cicleTutorDuration, [this, handRef](float f) {
                 if (SceneObject* o = handRef.Get()) o->GetTransform().SetPosition(_path.PointAtFraction(f));
               }).SetEase(Ease::Linear));
  if (holdAtEnd > 0.0f) trace.AppendInterval(holdAtEnd);
  trace.OnComplete([this] { EndTutor(); }).SetLink(this);
  _trace = trace;
}

void Tutor::EndTutor() {
  if (SceneObject* h = hand.Get()) h->SetActive(false);
  if (TrailRenderer* t = trail.Get()) t->Clear();
  RebootTutor();
}

void Tutor::OnDrawInput() {
  // The stroke that removes the hand completes it when the finger lifts.
  if (SessionData* session = _sessionData.Get())
    _drawEnded = session->OnDrawInputEnded.Subscribe([this] { Complete(); });
  Hide();
}

void Tutor::Hide() {
  // Leaves _drawEnded subscribed on purpose: OnDrawInput sets it just before hiding, and the
  // lifted finger must still reach Complete. With _stateChanged reset, no later state change can
  // bring the hint back.
  _active = false;
  _visual = false;
  _drawInput.Reset();
  _stateChanged.Reset();
  _trace.Kill();
  StopAllRoutines();
  if (SceneObject* h = hand.Get()) h->SetActive(false);
  GetObject()->SetActive(false);
}

}  // namespace cf
