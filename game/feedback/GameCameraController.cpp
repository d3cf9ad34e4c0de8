#include "game/feedback/GameCameraController.h"

#include "engine/core/Log.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/SessionData.h"

namespace cf {

void GameCameraController::Init(SessionData& session) {
  _sessionData = &session;
  _level = session.GetCurrentLevel();
}

void GameCameraController::TranslateToNextBorderStage(bool immediate, float) {
  if (!immediate)
    Log::Warning("GameCameraController: camera moves are not built yet; the next stage is not reached");
}

void GameCameraController::TranslateToChunkFinish() {}

}  // namespace cf
