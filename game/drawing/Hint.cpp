/*
 * Runs a looping demonstration: a timed wait starts a trace, the trace moves the hand along a
 * smoothed path, and its completion starts the next one. The path is built once on waking, so
 * later moves of the tutor points do not alter it. The first draw input breaks the loop by killing
 * the trace and the pending wait, then deactivating the whole object.
 */
#include "game/drawing/Hint.h"

#include "engine/core/Log.h"
#include "engine/render/Lines.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf {

void Hint::Describe(Fields<Hint>& f) {
  f.Field("timeToHint", &Hint::timeToHint)
      .Field("cicleTutorDuration", &Hint::cicleTutorDuration)
      .Field("tutorPoints", &Hint::tutorPoints)
      .Field("hand", &Hint::hand)
      .Field("trail", &Hint::trail);
}

void Hint::Awake() {
  pathPoints.clear();
  // Empty references are skipped, so the path can hold fewer points than tutorPoints lists.
  for (const Ref<SceneObject>& p : tutorPoints)
    if (SceneObject* o = p.Get()) pathPoints.push_back(o->GetTransform().Position());
  _path.Set(pathPoints, PathType::CatmullRom, false, kSamplesPerSegment);
  if (SceneObject* h = hand.Get()) h->SetActive(false);
}

void Hint::Start() {
  if (GameManager* gm = GameManager::Instance()) _sessionData = gm->GetSessionData();
  if (_sessionData) _drawInput = _sessionData->OnDrawInput.Subscribe([this] { OnDrawInput(); });
  StartRoutine(TimeToHitCounter());
}

Routine Hint::TimeToHitCounter() {
  co_await WaitSecondsRealtime(timeToHint);
  RebootHint();
}

void Hint::RebootHint() {
  // Returning before a trace exists also ends the loop, since EndTutor is reached only from a
  // trace's completion.
  if (pathPoints.size() < 2) {
    Log::Warning("Hint \"" + GetObject()->Name() + "\": fewer than 2 path points, nothing to trace");
    return;
  }
  SceneObject* h = hand.Get();
  if (TrailRenderer* t = trail.Get()) t->Clear();
  if (h) {
    h->GetTransform().SetPosition(pathPoints.front());
    h->SetActive(true);
  }
  // A trace that ends on the frame it was placed would lay one trail point on the jump back.
  if (TrailRenderer* t = trail.Get()) t->Clear();
  // The callback tests this reference on every step, because the hand may be gone while the trace
  // still runs.
  Ref<SceneObject> handRef = h;
  _trace = Tweens::Value(0.0f, 1.0f, cicleTutorDuration,
                         [this, handRef](float f) {
                           if (SceneObject* o = handRef.Get())
                             o->GetTransform().SetPosition(_path.PointAtFraction(f));
                         })
               .SetEase(Ease::Linear)
               .OnComplete([this] { EndTutor(); })
               .SetLink(this);
}

void Hint::EndTutor() {
  if (SceneObject* h = hand.Get()) h->SetActive(false);
  if (TrailRenderer* t = trail.Get()) t->Clear();
  RebootHint();
}

void Hint::OnDrawInput() {
  // Dropping the subscription first makes this a one-time reaction.
  _drawInput.Reset();
  Hide();
}

void Hint::Hide() {
  _trace.Kill();
  StopAllRoutines();
  if (SceneObject* h = hand.Get()) h->SetActive(false);
  GetObject()->SetActive(false);
}

}  // namespace cf
