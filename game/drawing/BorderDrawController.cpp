/*
 * Gates pointer gestures for the draw logic. A press is accepted only in the draw phase and raises
 * _processTouches; drags and the release are passed on only while that flag is up. The session
 * hears of the start before the logic sees the press, and of the end after the logic has finished
 * the line. Init must supply the session first, since presses are ignored without one.
 */
#include "game/drawing/BorderDrawController.h"

#include "engine/templates/Fields.h"
#include "engine/ui/EventSystem.h"
#include "game/core/SessionData.h"
#include "game/drawing/BorderDrawLogic.h"

namespace cf {

void BorderDrawController::Describe(Fields<BorderDrawController>& f) {
  f.Field("drawLogic", &BorderDrawController::drawLogic);
}

void BorderDrawController::Awake() {
  if (!drawLogic) drawLogic = GetComponent<BorderDrawLogic>();
}

void BorderDrawController::OnEnable() {
  _gestures.Subscribe(
      *this, [this](const PointerEventData& e) { OnPointerDown(e); },
      [this](const PointerEventData& e) { OnDrag(e); },
      [this](const PointerEventData& e) { OnPointerUp(e); });
}

void BorderDrawController::OnDisable() {
  _gestures.Unsubscribe();
  // A gesture cut short by deactivation ends like a lifted finger. When the whole scene goes, the
  // session may already have gone with its game manager, and there is no line left to finish.
  if (_processTouches) {
    // Lowered before the session check, so the early return does not leave a gesture open for the
    // next activation.
    _processTouches = false;
    if (!_sessionData) return;
    if (BorderDrawLogic* logic = drawLogic.Get()) logic->OnPointerUp();
    _sessionData->SendInputEndEvent();
  }
}

void BorderDrawController::Init(SessionData& session) {
  _sessionData = &session;
  // Repeats the lookup from Awake, so Init also works when it is called first.
  if (!drawLogic) drawLogic = GetComponent<BorderDrawLogic>();
  if (BorderDrawLogic* logic = drawLogic.Get()) logic->Init(session);
}

void BorderDrawController::OnPointerDown(const PointerEventData& e) {
  if (!_sessionData || !_sessionData->IsBorderPhaseState(BorderPhaseState::Draw)) return;
  BorderDrawLogic* logic = drawLogic.Get();
  if (!logic) return;
  _sessionData->SendInputEvent();
  // Stays up even if the logic starts no line, so the release still sends the end event that
  // matches this start event.
  _processTouches = true;
  logic->OnPointerDown(e);
}

void BorderDrawController::OnDrag(const PointerEventData& e) {
  if (!_processTouches) return;
  if (BorderDrawLogic* logic = drawLogic.Get()) logic->OnDrag(e);
}

void BorderDrawController::OnPointerUp(const PointerEventData&) {
  if (!_processTouches) return;
  if (BorderDrawLogic* logic = drawLogic.Get()) logic->OnPointerUp();
  _processTouches = false;
  if (_sessionData) _sessionData->SendInputEndEvent();
}

}  // namespace cf
