#include "game/drawing/CountLinesController.h"

#include "game/core/ChunkedLevel.h"

namespace cf {

void CountLinesController::Init(ChunkedLevel* level, SessionData& session) {
  _level = level;
  _sessionData = &session;
}

}  // namespace cf
