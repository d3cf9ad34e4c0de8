#pragma once
// Parks the level camera on the current chunk and glides it down to the next one when a chunk is
// won; it never follows balls. Stage heights (camera local y): with a lasso chunk on top the
// border stages sit at -31, -81, -131 ...; without one at -38, -88, -138 ... for the chunk indices
// 0, 1, 2 ... that are left.
#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class ChunkedLevel;
class Camera;
class Transform;

class GameCameraController : public Component {
 public:
  // The banner takes the bottom of the screen: stages are framed this much lower.
  static constexpr float YBannerOffset = -5.0f;
  static constexpr float LassoCameraY = 17.0f;
  static constexpr float BorderOnlyCameraY = 12.0f;
  static constexpr float StageMoveSeconds = 2.0f;
  static constexpr float ChunkFinishDelay = 0.8f;
  static constexpr float ChunkFinishSeconds = 3.0f;

  static void Describe(Fields<GameCameraController>& f);

  // Level start: the camera over the lasso chunk (y 17) or the first border chunk (y 12).
  void Init(SessionData& session);
  void TranslateToNextBorderStage(float delay) { TranslateToNextBorderStage(false, delay); }
  // Stops the end-of-chunk drift and a running glide. Immediate: jumps to the next stage and
  // nothing else happens.
  // Otherwise waits `delay` s, glides there in 2 s and then tells the game manager that the next
  // border stage is reached (and raises OnTranslationToNextBorderStageFinished).
  void TranslateToNextBorderStage(bool immediate, float delay);
  void TranslateToNextBorderStageImmediately() { TranslateToNextBorderStage(true, 0.0f); }
  // The short drift toward the chunk's finish once its balls fall: 1 unit down over 3 s, after
  // 0.8 s.
  void TranslateToChunkFinish();

  // Camera local y of the stage after the current chunk.
  float NextBorderStageY() const;
  bool IsMoving() const { return _stageTranslation.IsActive(); }
  bool IsDrifting() const { return _finishTranslation.IsActive(); }
  // The transform that moves: the camera's, or this object's when no camera is set.
  Transform& CameraTransform() const;

  Event<> OnTranslationToNextBorderStageFinished;

  Ref<Camera> cam;

 private:
  Ref<SessionData> _sessionData;
  Ref<ChunkedLevel> _level;
  Tween _finishTranslation;
  Tween _stageTranslation;
};

}  // namespace cf
