/*
 * Shows a pressing hand over a mechanic while drawing is due and waits for the mechanic's tap.
 * State changes go through CheckState to StartTutor or Hide, while a tap goes to OnRotatorTouched,
 * which completes the hint and then hides it. The end of drawing only hides it; the completion
 * listener is called for a tap or an already learnt key.
 */
#include "game/tutorial/TutorRotator.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "game/core/SessionData.h"
#include "game/core/TapObservable.h"
#include "game/tutorial/TutorialState.h"

namespace cf {

void TutorRotator::Describe(Fields<TutorRotator>& f) {
  f.Field("handHolder", &TutorRotator::handHolder)
      .Field("tapObservable", &TutorRotator::tapObservable)
      .Field("tutorialKey", &TutorRotator::tutorialKey);
}

void TutorRotator::Start() {
  if (TutorialProgress::IsLearnt(tutorialKey)) {
    Hide();
    Complete();
    return;
  }
  _sessionData = RunningSession();
  if (_sessionData) _stateChanged = _sessionData->OnStateChanged.Subscribe([this] { CheckState(); });
  if (TapObservable* tap = FindTapObservable(tapObservable.Get())) {
    // Registered whatever the current state, so a tap made before the hand appears also completes
    // the hint, and the hand then never shows.
    tap->SetOnTapListener([this] { OnRotatorTouched(); });
    _listening = true;
  } else {
    Log::Warning("TutorRotator \"" + GetObject()->Name() +
                 "\": tapObservable is no mechanic that reports taps");
  }
  if (SceneObject* h = handHolder.Get()) h->SetActive(false);
  CheckState();
}

void TutorRotator::OnDestroy() {
  ClearTapListener();
}

void TutorRotator::SetOnCompleteListener(std::function<void()> listener) {
  _completionListener = std::move(listener);
}

void TutorRotator::CheckState() {
  SessionData* s = _sessionData.Get();
  if (!s) return;
  if (DrawingDueFor(*s, *GetObject(), false)) {
    if (!_active) StartTutor();
  } else if (_active) {
    Hide();
  }
}

void TutorRotator::StartTutor() {
  SceneObject* h = handHolder.Get();
  _active = true;
  _lesson.Shown(tutorialKey);
  if (!h) return;
  h->SetActive(true);
  Transform& t = h->GetTransform();
  t.SetLocalScale(Vec3(1.0f));
  // One loop lasts 0.5 + 0.3 + 0.3 + 1.0 = 2.1 s, with the scale going from 1 to 0.5 and back. The
  // scale is set to 1 beforehand so that the first press starts at full size.
  _sequence = Tweens::NewSequence();
  _sequence.AppendInterval(kPressWait)
      .Append(Tweens::Scale(t, kPressScale, kPressHalf).SetEase(Ease::OutCubic))
      .Append(Tweens::Scale(t, 1.0f, kPressHalf).SetEase(Ease::OutCubic))
      .AppendInterval(kPressRest);
  _sequence.SetLoops(-1).SetLink(h);
}

void TutorRotator::Complete() {
  if (_completed) return;
  _completed = true;
  // The copy keeps the function alive if the listener replaces itself during the call.
  if (std::function<void()> done = _completionListener) done();
}

void TutorRotator::OnRotatorTouched() {
  Complete();
  Hide();
}

void TutorRotator::ClearTapListener() {
  // Hide and OnDestroy both come here. The flag makes the second call do nothing, so it cannot
  // wipe a listener that something else has set on the mechanic since.
  if (!_listening) return;
  _listening = false;
  if (TapObservable* tap = FindTapObservable(tapObservable.Get())) tap->SetOnTapListener(nullptr);
}

void TutorRotator::Hide() {
  _active = false;
  _sequence.Kill();
  ClearTapListener();
  _stateChanged.Reset();
  GetObject()->SetActive(false);
}

}  // namespace cf
