#pragma once
// The conductor of one played level. The game scene holds exactly one; every restart, retry, skip
// and move to the next level reloads the scene, so each run starts with a fresh manager and a
// fresh SessionData. It decides where the run starts (the lasso chunk, the first border chunk, or
// the chunk the player last reached), how many balls each big ball holds and how many must arrive,
// what a won or lost chunk leads to, and it steps the physics itself (twice per fixed step).
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/LassoPhaseListener.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class ChunkedLevel;
class ChunkInfo;
class LevelsManager;
class BallsManager;
class FinishCupsManager;
class CountLinesController;
class BorderDrawController;
class UIManager;
class SoundsManager;
class GameCameraController;
class LassoChanger;
class HapticService;
class StarManager;
class FadeManager;
class GameVisualData;
class LevelResultController;
class BorderChunkIntermediateResultController;
class ConnectorBallsCompressor;
class ILassoGameController;
class CupSounds;
class CupHaptics;
class FinishScore;
class SmallBall;

class GameManager : public Component, public LassoPhaseListener {
 public:
  GameManager();
  ~GameManager() override;
  static void Describe(Fields<GameManager>& f);

  // The live manager of the game scene, or null.
  static GameManager* Instance();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  SessionData* GetSessionData() const { return _sessionData.get(); }
  GameVisualData* GetGameVisualData() const { return _gameVisualData.get(); }
  ChunkedLevel* GetLevelInfo() const;
  UIManager* GetUiManager() const;
  FinishCupsManager* GetFinishCupsManager() const;
  LevelsManager* GetLevelsManager() const;
  ILassoGameController* GetLassoGameController() const { return _lassoGameController.Get(); }
  SoundsManager* GetSoundManager() const;
  BallsManager* GetBallsManager() const;
  cf::HapticService* HapticService() const;
  // The sounds and haptics as the finish cup sees them.
  CupSounds* GetCupSounds() const;
  CupHaptics* GetCupHaptics() const;
  FinishScore* GetFinishScore() const;
  cf::StarManager* StarManager() const;

  // From the lasso.
  void OnLassoSqueeze() override;
  void OnLassoFail() override;
  void OnLassoSuccess() override;
  // The last allowed line of a border chunk was drawn.
  void OnLatchRemoval();
  // From the result controllers and the finish. Reports outside BorderPhase/BallsFalling are
  // ignored, so a chunk is won or lost once.
  void OnSoloLassoChunkWinConditionReached();
  void OnBorderChunkWinConditionReached();
  void OnBorderFailConditionReached();
  // The camera reached the next border stage (or a mid-level start skips the move).
  void TranslationToNextBorderStageFinished();
  void MakeFirstPartObstaclesNotCollideWithBalls();

  // Reloads the game scene behind a fade; the checkpoint survives, so a retry starts at the chunk
  // reached.
  void Restart(bool sendRestartEvent);
  void RestartWithInterstitial(const std::string& placement, bool sendRestartEvent);
  void SkipLevel();

  // Scene references.
  Ref<CountLinesController> countLinesController;
  Ref<UIManager> uiManager;
  Ref<SoundsManager> soundsManager;
  Ref<GameCameraController> camController;
  Ref<LassoChanger> lassoChanger;
  Ref<BorderDrawController> borderDrawController;
  Ref<BallsManager> ballsManager;
  Ref<FinishCupsManager> finishCupsManager;
  Ref<LevelsManager> levelsManager;
  Ref<cf::HapticService> hapticService;
  Ref<cf::StarManager> starManager;
  Ref<FadeManager> fadeManager;

 private:
  void ComputeBallCapacity();
  void SetWinAmountForCurrentChunk(int ballsOnChunkStart);
  void SetBorderLinesCount();
  void TryCreateIntermediateResultController();
  void StartFromBorderChunk(int chunkIndex);
  void SkipFirstPart();
  void HideLassoDrawObject();
  void TrackChunkStart();
  void TrackChunkComplete(bool incrementStage);
  void TrackChunkFail();
  void TrackLevelFail();
  void ReloadScene();

  std::unique_ptr<LevelResultController> _levelResultController;
  std::unique_ptr<BorderChunkIntermediateResultController> _activeChunkResultController;
  std::unique_ptr<ConnectorBallsCompressor> _connectorBallsCompressor;
  Ref<ChunkedLevel> _currentLevel;
  std::unique_ptr<GameVisualData> _gameVisualData;
  std::unique_ptr<SessionData> _sessionData;
  InterfaceRef<ILassoGameController> _lassoGameController;  // the lasso template's controller
};

}  // namespace cf
