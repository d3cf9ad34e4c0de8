#pragma once
// The goal of a level's last chunk. Counting balls into the cup comes with the finish feature; so
// far the trigger keeps the session it is started with.
#include "engine/scene/Component.h"

namespace cf {

class SessionData;

class FinishTrigger : public Component {
 public:
  // Called once when the level is prepared.
  void Init(SessionData& session);
  int GetCollectedCount() const { return _collectedBalls; }

 private:
  SessionData* _session = nullptr;  // lives as long as the run, which outlives this level
  int _collectedBalls = 0;
};

}  // namespace cf
