#include "game/core/LevelResultController.h"

#include "game/balls/BallsManager.h"
#include "game/core/ChunkedLevel.h"

namespace cf {

LevelResultController::LevelResultController(BallsManager* ballsManager, SessionData& session, ChunkedLevel* level)
    : _ballsManager(ballsManager), _sessionData(session), _level(level) {}

}  // namespace cf
