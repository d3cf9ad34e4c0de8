#pragma once
// Ties a mechanic to the phase of its chunk.
//
// DelayPhysicsActivatorCallbacks tells the mechanics on its object when the balls of their chunk
// start falling (ActivatePhysicsEvent, once) and when the chunk is won after that
// (DeactivatePhysicsEvent, once; then it stops watching). Subscribers: obstacle movers, button
// movers, interactive pins, and the tubes, beams, lasers and saws to come.
//
// DelayPhysicsActivator holds its object's body static until the balls of its chunk fall, makes
// it dynamic then, and static again once the chunk is won.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/mechanics/ChunkPhase.h"

namespace cf {

class Body2D;

class DelayPhysicsActivatorCallbacks : public Component {
 public:
  Event<> ActivatePhysicsEvent;
  Event<> DeactivatePhysicsEvent;

  void Start() override;

  bool IsActivated() const { return _activated; }
  bool IsDeactivated() const { return _isDeactivated; }
  // Looks at the session now (also run after every state change).
  void Check();

 private:
  SessionWatch _sessionData;
  bool _activated = false;
  bool _isDeactivated = false;
};

class DelayPhysicsActivator : public Component {
 public:
  void Awake() override;
  void Start() override;

  bool IsActivated() const { return _activated; }

 private:
  void Check();

  Ref<Body2D> _body;
  SessionWatch _sessionData;
  bool _activated = false;
};

}  // namespace cf
