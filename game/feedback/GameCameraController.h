#pragma once
// Parks the level camera on the current chunk and glides it to the next one. The camera moves
// come with the camera feature; so far it keeps the session and level it is started with.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

class SessionData;
class ChunkedLevel;

class GameCameraController : public Component {
 public:
  void Init(SessionData& session);
  void TranslateToNextBorderStage(float delay) { TranslateToNextBorderStage(false, delay); }
  // When the move (not the immediate jump) ends, the game manager is told the stage is reached.
  void TranslateToNextBorderStage(bool immediate, float delay);
  void TranslateToNextBorderStageImmediately() { TranslateToNextBorderStage(true, 0.0f); }
  // The short drift toward the chunk's finish once its balls fall.
  void TranslateToChunkFinish();

 private:
  SessionData* _sessionData = nullptr;
  Ref<ChunkedLevel> _level;
};

}  // namespace cf
