/*
 * Watches the session and turns two phases of the object's own chunk, balls falling and then
 * success, into events or a change of body type. Both components start their watch in Start and
 * then call Check directly, so a phase already reached is not missed. Success is looked for only
 * after activation, and reaching it stops the watch.
 */
#include "game/mechanics/DelayPhysicsActivator.h"

#include "engine/physics/Body2D.h"
#include "engine/scene/SceneObject.h"
#include "game/core/SessionData.h"

namespace cf {

void DelayPhysicsActivatorCallbacks::Start() {
  if (!_sessionData.Start([this] { Check(); })) return;
  Check();
}

void DelayPhysicsActivatorCallbacks::Check() {
  const SessionData* session = _sessionData.Session();
  if (!session || _isDeactivated) return;
  if (_activated) {
    if (!InCurrentChunkWithState(*session, *GetObject(), BorderPhaseState::Success)) return;
    // The flag is set and the watch stopped before the event goes out, so a subscriber that calls
    // Check again changes nothing.
    _isDeactivated = true;
    _sessionData.Stop();
    DeactivatePhysicsEvent.Raise();
    return;
  }
  // Once: a mechanic that starts moving when its chunk's balls fall must not be started again by
  // every later state change of the same chunk.
  if (!InCurrentChunkWithState(*session, *GetObject(), BorderPhaseState::BallsFalling)) return;
  _activated = true;
  ActivatePhysicsEvent.Raise();
}

void DelayPhysicsActivator::Awake() {
  _body = GetComponent<Body2D>();
  if (Body2D* body = _body.Get()) body->SetBodyType(BodyType2D::Static);
}

void DelayPhysicsActivator::Start() {
  if (!_sessionData.Start([this] { Check(); })) return;
  Check();
}

void DelayPhysicsActivator::Check() {
  const SessionData* session = _sessionData.Session();
  Body2D* body = _body.Get();
  if (!session || !body) return;
  if (_activated) {
    if (!InCurrentChunkWithState(*session, *GetObject(), BorderPhaseState::Success)) return;
    body->SetBodyType(BodyType2D::Static);
    // IsActivated turns false again after the win; stopping the watch keeps a later state change
    // from waking the body.
    _activated = false;
    _sessionData.Stop();
    return;
  }
  if (InCurrentChunkWithState(*session, *GetObject(), BorderPhaseState::BallsFalling)) {
    body->SetBodyType(BodyType2D::Dynamic);
    _activated = true;
  }
}

}  // namespace cf
