/*
 * Places the level camera and moves it between stages by changing only its y. Init has to come
 * first, since NextBorderStageY reads the session and level it stores. A stage move either jumps
 * or starts a glide whose end raises the event and then tells the game manager. The glide and the
 * end-of-chunk drift move the same transform, so a stage move kills both before it starts.
 */
#include "game/feedback/GameCameraController.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf {

void GameCameraController::Describe(Fields<GameCameraController>& f) {
  f.Field("cam", &GameCameraController::cam);
}

Transform& GameCameraController::CameraTransform() const {
  if (Camera* c = cam.Get()) return c->GetTransform();
  return GetTransform();
}

void GameCameraController::Init(SessionData& session) {
  _sessionData = &session;
  _level = session.GetCurrentLevel();
  const ChunkedLevel* level = _level.Get();
  Transform& t = CameraTransform();
  Vec3 p = t.Position();
  // This is a world height, while the stage moves below work on the local y.
  p.y = level && level->HasLassoChunk() ? LassoCameraY : BorderOnlyCameraY;
  t.SetPosition(p);
}

float GameCameraController::NextBorderStageY() const {
  const ChunkedLevel* level = _level.Get();
  const int lasso = level && level->HasLassoChunk() ? 1 : 0;
  const int index = _sessionData ? _sessionData->GetCurrentChunkIndex() : 0;
  // With a lasso chunk, index 2 adds the lasso offset and two border offsets; without one it adds
  // three border offsets, because the camera already starts on a border chunk.
  return (lasso == 1 ? ChunkedLevel::OffsetBetweenLassoAndBorderChunksY : 0.0f) +
         static_cast<float>(index + (1 - lasso)) * ChunkedLevel::OffsetBetweenBorderChunksY +
         ChunkedLevel::FirstPartCameraY + YBannerOffset;
}

void GameCameraController::TranslateToNextBorderStage(bool immediate, float delay) {
  // Whatever moved the camera before stops here, a glide included: left running it would fight
  // the jump and later report an arrival for a stage change the caller has already made.
  _finishTranslation.Kill();
  _stageTranslation.Kill();
  Transform& t = CameraTransform();
  // Worked out now, not after the delay, so a chunk index that changes during the wait does not
  // shift the target.
  const float target = NextBorderStageY();
  if (immediate) {
    Vec3 p = t.LocalPosition();
    p.y = target;
    t.SetLocalPosition(p);
    return;
  }
  // The callback holds a Ref instead of `this`; if the controller is gone by then, neither the
  // listeners nor the game manager are told.
  Ref<GameCameraController> self(this);
  Sequence s = Tweens::NewSequence();
  s.AppendInterval(delay).Append(Tweens::LocalMoveY(t, target, StageMoveSeconds).SetEase(Ease::InOutSine));
  s.OnComplete([self] {
    GameCameraController* c = self.Get();
    if (!c) return;
    c->OnTranslationToNextBorderStageFinished.Raise();
    if (GameManager* gm = GameManager::Instance()) gm->TranslationToNextBorderStageFinished();
  });
  s.SetLink(this);
  _stageTranslation = s;
}

void GameCameraController::TranslateToChunkFinish() {
  // The move is relative, so an earlier drift must stop first or both would push the camera down
  // at once.
  _finishTranslation.Kill();
  Sequence s = Tweens::NewSequence();
  s.AppendInterval(ChunkFinishDelay)
      .Append(
          Tweens::LocalMoveY(CameraTransform(), ChunkedLevel::ChunkFinishCameraOffsetY, ChunkFinishSeconds)
              .SetRelative(true)
              .SetEase(Ease::InOutSine));
  s.SetLink(this);
  _finishTranslation = s;
}

}  // namespace cf
