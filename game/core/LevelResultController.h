#pragma once
// Decides when the last chunk of the level is won or lost. The decisions come with the finish
// feature; so far the controller keeps what it is built with.
#include "engine/scene/Object.h"

namespace cf {

class BallsManager;
class SessionData;
class ChunkedLevel;

class LevelResultController {
 public:
  LevelResultController(BallsManager* ballsManager, SessionData& session, ChunkedLevel* level);
  // Called by the game manager every frame.
  void Update() {}

 private:
  Ref<BallsManager> _ballsManager;
  SessionData& _sessionData;
  Ref<ChunkedLevel> _level;
};

}  // namespace cf
