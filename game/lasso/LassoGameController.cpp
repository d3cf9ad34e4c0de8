/*
 * Carries one lasso from drawn loop to reported result. Init stores the run's objects and prepares
 * the draw controller; CreateLasso then builds the chain, sets up the lasso logic and announces
 * the squeeze. From there the logic or other callers end the lasso through the break and fail
 * methods, which do nothing outside Squeeze. The listener hears the outcome, while the chain and
 * the rope sound are driven from here.
 */
#include "game/lasso/LassoGameController.h"

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/LassoPhaseListener.h"
#include "game/core/SessionData.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "game/feedback/SoundsManager.h"
#include "game/lasso/LassoDrawController.h"
#include "game/lasso/LassoGenerator.h"
#include "game/lasso/LassoLogic.h"
#include "game/lasso/LassoObject.h"

namespace cf {

void LassoGameController::Describe(Fields<LassoGameController>& f) {
  f.Field("lassoGenerator", &LassoGameController::lassoGenerator)
      .Field("lassoLogic", &LassoGameController::lassoLogic)
      .Field("volumeLineRenderer", &LassoGameController::volumeLineRenderer)
      .Field("lassoAnchorPinTemplate", &LassoGameController::lassoAnchorPinTemplate)
      .Field("particleSystem", &LassoGameController::particleSystem);
}

void LassoGameController::Awake() {
  if (!lassoGenerator) lassoGenerator = GetComponentInChildren<LassoGenerator>(true);
  if (!lassoLogic) lassoLogic = GetComponentInChildren<LassoLogic>(true);
  if (!volumeLineRenderer) volumeLineRenderer = GetComponentInChildren<VolumeLineRenderer>(true);
}

void LassoGameController::Init(SessionData& session, LassoPhaseListener& listener,
                               LassoDrawController& drawController, SoundsManager* soundsManager) {
  _sessionData = &session;
  _listener = &listener;
  _drawController = &drawController;
  _soundsManager = soundsManager;
  ParticleSystem* effect = nullptr;
  if (const Template* t = particleSystem.IsSet() ? particleSystem.Get() : nullptr)
    if (SceneObject* obj = Instantiate(*GetScene(), *t, &GetTransform())) {
      effect = obj->GetComponentInChildren<ParticleSystem>(true);
      // Stopped and cleared, so the new copy shows no particles until something starts it.
      if (effect) effect->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    }
  drawController.Init(volumeLineRenderer.Get(), lassoAnchorPinTemplate, effect);
}

LassoPhaseListener* LassoGameController::Listener() const {
  return _listener.Get();
}

// Without a living listener this is false, which also turns the break, fail and min-length
// requests into no-ops.
bool LassoGameController::InSqueeze() const {
  // The session belongs to the listener's run.
  return Listener() && _sessionData && _sessionData->IsLassoPhaseState(LassoPhaseState::Squeeze);
}

void LassoGameController::CreateLasso(const std::vector<Vec2>& path) {
  if (_activeLasso) {
    Log::Warning("LassoGameController: a lasso was already made in this run; the new loop is ignored");
    return;
  }
  LassoGenerator* generator = lassoGenerator.Get();
  LassoObject* lasso = generator ? generator->Generate(path) : nullptr;
  if (!lasso) {
    Log::Error("LassoGameController: the lasso could not be built; the lasso fails");
    // Reported straight to the listener, because FailLassoWithoutBreak acts only in Squeeze and
    // the squeeze is announced only at the end of this method.
    if (LassoPhaseListener* l = Listener()) l->OnLassoFail();
    return;
  }
  _activeLasso = lasso;
  if (LassoLogic* logic = lassoLogic.Get()) {
    if (_sessionData && Listener()) logic->Init(*lasso, *_sessionData);
  } else {
    Log::Error("LassoGameController: no lasso logic; caught balls can only burst at the shortest chain");
  }
  if (SoundsManager* sounds = _soundsManager.Get()) sounds->StartTighten();
  // This comes last: LassoLogic::Init has already subscribed to the phase state, so it hears a
  // change to Squeeze that follows from this call.
  if (LassoPhaseListener* l = Listener()) l->OnLassoSqueeze();
}

void LassoGameController::OnLassoReachedMinSegments() {
  if (!InSqueeze()) return;
  if (LassoLogic* logic = lassoLogic.Get()) {
    logic->ProcessMinSegmentsReached();
  } else {
    FailLassoWithoutBreak();
  }
}

void LassoGameController::NoteHazardFailure() {
  // The lasso logic names its own failures before it reports them; the rest come from obstacles.
  if (_sessionData && _sessionData->GetFailReason() == LevelFailReason::Unknown)
    _sessionData->SetFailReason(LevelFailReason::LassoHitHazard);
}

void LassoGameController::BreakLasso(Vec2 criticalPoint) {
  if (!InSqueeze()) return;
  // The reason is settled before the listener hears of the failure, so it can be read from the
  // session during OnLassoFail.
  NoteHazardFailure();
  if (LassoObject* lasso = _activeLasso.Get()) lasso->Break(criticalPoint);
  if (SoundsManager* sounds = _soundsManager.Get()) {
    sounds->StopTighten();
    sounds->RipRope();
  }
  if (LassoPhaseListener* l = Listener()) l->OnLassoFail();
}

// Ends the lasso as failed but leaves the chain whole. LassoLogic takes this way when the chain is
// at its shortest with nothing caught, and it is also the fallback when there is no lasso logic.
void LassoGameController::FailLassoWithoutBreak() {
  if (!InSqueeze()) return;
  NoteHazardFailure();
  if (LassoPhaseListener* l = Listener()) l->OnLassoFail();
  if (SoundsManager* sounds = _soundsManager.Get()) {
    sounds->StopTighten();
    sounds->FailureState();
  }
}

// Ends the lasso after the caught balls have burst. Unlike the other two endings it sets no fail
// reason, so a caller passing false must set one first, as LassoLogic::OnExplosion does.
void LassoGameController::BreakLasso(bool success) {
  if (!InSqueeze()) return;
  if (SoundsManager* sounds = _soundsManager.Get()) sounds->StopTighten();
  if (LassoObject* lasso = _activeLasso.Get()) {
    lasso->Break();
    if (success) lasso->Retire();
  }
  LassoPhaseListener* l = Listener();
  if (!l) return;
  if (success)
    l->OnLassoSuccess();
  else
    l->OnLassoFail();
}

// Does not look at the phase and reports no result; it only passes the stop on to the chain. It
// can come twice for one lasso: with false when the burst starts, then with true when a ball turns
// out to be left outside.
void LassoGameController::StopSqueezeLasso(bool didLassoFail) {
  if (LassoObject* lasso = _activeLasso.Get()) lasso->StopSqueeze(didLassoFail);
}

}  // namespace cf
