#pragma once
// Switches a mechanic off once play has moved on from its chunk: the first state change after its
// chunk stopped being the current one calls Deactivate() on the object's Deactivatable, once. A
// mechanic in a chunk that is never reached is never touched.
#include "engine/scene/Component.h"
#include "game/mechanics/ChunkPhase.h"

namespace cf {

class PostChunkDeactivator : public Component {
 public:
  void Start() override;

  bool IsActivated() const { return _activated; }
  bool IsDeactivated() const { return _deactivated; }

 private:
  void Check();

  SessionWatch _sessionData;
  bool _activated = false;
  bool _deactivated = false;
};

}  // namespace cf
