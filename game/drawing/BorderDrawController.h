#pragma once
// Turns finger strokes in border chunks into lines; comes with the drawing feature. So far it
// keeps the session it is started with.
#include "engine/scene/Component.h"

namespace cf {

class SessionData;

class BorderDrawController : public Component {
 public:
  void Init(SessionData& session) { _sessionData = &session; }

 private:
  SessionData* _sessionData = nullptr;
};

}  // namespace cf
