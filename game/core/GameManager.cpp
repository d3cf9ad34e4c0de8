/*
 * Runs one play of a level inside the game scene, from building the level to reporting its win or
 * failure and reloading the scene. Start creates the session, fits the ball budget to the level,
 * prepares the managers and picks the starting chunk from the checkpoint kept in GameData. From
 * then on the On... handlers move the session through its lasso and border phases, store new
 * checkpoints and send analytics. Physics is stepped by hand in FixedUpdate, while Update polls
 * the result controllers. A restart reloads the scene and keeps the checkpoint, so the next Start
 * continues from the chunk reached.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BigBall.h"
#include "game/balls/BigInactiveBall.h"
#include "game/balls/InactiveBallsGroup.h"
#include "game/balls/SmallBall.h"
#include "game/core/BorderChunk.h"
#include "game/core/BorderChunkIntermediateResultController.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/ConnectorBallsCompressor.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameData.h"
#include "game/core/ILassoGameController.h"
#include "game/core/LassoChunk.h"
#include "game/core/LevelResultController.h"
#include "game/core/LevelsManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/drawing/BorderDrawController.h"
#include "game/drawing/CountLinesController.h"
#include "game/feedback/FadeManager.h"
#include "game/feedback/GameCameraController.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/lasso/LassoChanger.h"
#include "game/lasso/LassoStartPoint.h"
#include "game/mechanics/Obstacle.h"
#include "game/meta/ChestKeyLevelPostProcessor.h"
#include "game/meta/GameVisualData.h"
#include "game/meta/StarManager.h"
#include "game/meta/WinNavigationController.h"
#include "game/services/AdsService.h"
#include "game/services/AnalyticsService.h"
#include "game/ui/LevelEnd.h"
#include "game/ui/RateUsPanel.h"
#include "game/ui/UIManager.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

Ref<GameManager> g_instance;

// The budget is the total for the level, and its floor is applied before the total is divided
// among the big balls: a budget of 12 becomes 30, which is 10 small balls for each of 3 big ones.
constexpr int kBallBudget = 240;
constexpr int kMinBallBudget = 30;
// Start sets the higher count for the lasso part. It drops to kPositionIterations when the lasso
// succeeds or fails, or when the run begins at a border chunk.
constexpr int kFirstPartPositionIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kBallsFadeSeconds = 0.5f;
constexpr float kLassoSuccessCameraDelay = 1.0f;
// Without a lasso chunk the big balls are not counted, so this number takes the place of the count
// in the capacity and win amount sums.
constexpr int kBigBallsWithoutLasso = 3;

// Used when no border chunk lies before the entered one: the balls then come from the side on
// which the chunk has its own entry.
BorderChunkOutput OutputOfSameSide(BorderChunkInput input) {
  switch (input) {
    case BorderChunkInput::Left:
      return BorderChunkOutput::Left;
    case BorderChunkInput::Center:
      return BorderChunkOutput::Center;
    case BorderChunkInput::Right:
      return BorderChunkOutput::Right;
  }
  // Reached only when the enum holds a number outside the three cases, since each of them returns.
  throw std::out_of_range(fmt::format("input: {} is not an entry side", static_cast<int>(input)));
}

// Truncated toward zero and kept inside the integer range (a float cast outside it is undefined).
int TruncateToInt(double v) {
  // Only NaN differs from itself. It has to be caught here because clamp would pass it through to
  // the cast, where the result is undefined.
  if (!(v == v)) return 0;
  // Both bounds are exact in a double, so the cast stays in range: 95.9 gives 95, -2.7 gives -2
  // and 3e9 gives 2147483647.
  return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Float division truncated toward zero.
int DivideTruncated(int value, float divisor) {
  // A budget of 200 with a divisor of 1.5 gives 133.33 and so 133. The caller makes sure that the
  // divisor is positive.
  return TruncateToInt(static_cast<float>(value) / divisor);
}

}  // namespace

GameManager::GameManager() = default;
// Defined here because destroying the owned session and controllers needs their complete types,
// which the includes above supply.
GameManager::~GameManager() = default;

// Binds each scene reference to a name held as text, so renaming a member does not rename its
// entry. The calls made through these references below sit behind null tests, so a scene that
// lacks one of them loses that feature and the rest still runs.
void GameManager::Describe(Fields<GameManager>& f) {
  f.Field("countLinesController", &GameManager::countLinesController)
      .Field("uiManager", &GameManager::uiManager)
      .Field("soundsManager", &GameManager::soundsManager)
      .Field("camController", &GameManager::camController)
      .Field("lassoChanger", &GameManager::lassoChanger)
      .Field("borderDrawController", &GameManager::borderDrawController)
      .Field("ballsManager", &GameManager::ballsManager)
      .Field("finishCupsManager", &GameManager::finishCupsManager)
      .Field("levelsManager", &GameManager::levelsManager)
      .Field("hapticService", &GameManager::hapticService)
      .Field("starManager", &GameManager::starManager)
      .Field("fadeManager", &GameManager::fadeManager);
}

// Null until a manager has run Awake, and again once the current one has been destroyed.
GameManager* GameManager::Instance() {
  return g_instance.Get();
}

ChunkedLevel* GameManager::GetLevelInfo() const {
  return _currentLevel.Get();
}
UIManager* GameManager::GetUiManager() const {
  return uiManager.Get();
}
FinishCupsManager* GameManager::GetFinishCupsManager() const {
  return finishCupsManager.Get();
}
LevelsManager* GameManager::GetLevelsManager() const {
  return levelsManager.Get();
}
SoundsManager* GameManager::GetSoundManager() const {
  return soundsManager.Get();
}
BallsManager* GameManager::GetBallsManager() const {
  return ballsManager.Get();
}
// This method has the same name as its type, so inside the class the plain name means the method.
// That is why other methods here write cf::HapticService, and cf::StarManager for the same reason.
HapticService* GameManager::HapticService() const {
  return hapticService.Get();
}
// Hands out the sounds manager as its CupSounds base, so callers depend on that smaller type
// alone. The haptics and finish score getters below work the same way.
CupSounds* GameManager::GetCupSounds() const {
  return soundsManager.Get();
}
CupHaptics* GameManager::GetCupHaptics() const {
  return hapticService.Get();
}
FinishScore* GameManager::GetFinishScore() const {
  return starManager.Get();
}
StarManager* GameManager::StarManager() const {
  return starManager.Get();
}

void GameManager::Awake() {
  // Only one manager may exist at a time: a newer one removes the older at once and then takes its
  // place.
  if (GameManager* old = g_instance.Get(); old && old != this) DestroyImmediate(old->GetObject());
  g_instance = this;

  _gameVisualData = std::make_unique<GameVisualData>(GameData::Inst());
  // Only one finger is ever tracked: the engine's pointer input has multi-touch off.
  AdsService::ShowBanner();
  // The game steps physics itself, twice per fixed step (FixedUpdate).
  Physics2D::SetSimulationMode(SimulationMode::Script);
  Physics2D::SetGravity(Vec2(0.0f, -8.0f));
}

void GameManager::OnDestroy() {
  // The test matters when a newer manager has already registered itself: the old one's destruction
  // must not clear the new reference.
  if (g_instance.Get() == this) g_instance.Reset();
}

// The order matters. The session needs its level before the current chunk can be looked up, the
// ball capacity must be known before balls are spawned, and the checkpoint branch comes after the
// managers' Init calls because it may move the camera and change phases at once.
void GameManager::Start() {
  GameData& data = GameData::Inst();
  const PluvioGameConfig& config = PluvioGameConfig::Current();

  // The level index, and the rate-us panel once the player has come far enough.
  const int levelIndex = data.GetCurrentLevelIndex();
  // The panel shows only if it is offered at level start, the level index has reached the
  // configured one and the kit has not shown its own rating popup.
  if (RateUsPanel::OfferedAtLevelStart() && levelIndex >= config.showRateUsAtLevelIndex &&
      !Pluvio::IsRateAppPopupShown())
    if (UIManager* ui = uiManager.Get())
      if (RateUsPanel* panel = ui->GetRateUsPanel()) panel->Show();

  // The session (a fresh one is already in lasso Draw, so this raises nothing).
  _sessionData = std::make_unique<SessionData>();
  _sessionData->SetLevelIndex(levelIndex);
  _sessionData->SetLassoPhaseState(LassoPhaseState::Draw);

  // The level.
  LevelsManager* levels = levelsManager.Get();
  ChunkedLevel* level = nullptr;
  if (levels) {
    level = levels->InstantiateLevel(levelIndex);
  } else {
    Log::Error("GameManager: no levels manager in the scene; the level is empty");
    // An empty level stands in so that the rest of Start can use the pointer without testing it.
    level = GetScene()->CreateObject("ChunkedLevel")->AddComponent<ChunkedLevel>();
  }
  // Runs before the big balls are counted and the chunks prepared, so those steps work on the
  // level as this call leaves it.
  ChestKeyLevelPostProcessor::Process(level, levelIndex);
  _currentLevel = level;
  // The win amount, line count and result controller below find the current chunk through the
  // session, so the level has to be set first.
  _sessionData->SetCurrentLevel(level);

  // Ball capacity and the first win amount.
  ComputeBallCapacity();

  // Prepare the level.
  if (FinishTrigger* finish = level->GetFinishTrigger()) finish->Init(*_sessionData);
  for (const ChunkInfo& info : level->GetChunksInfo())
    if (BorderChunk* chunk = info.GetBorderChunk()) chunk->Init();

  // Lines of the current chunk, result controllers.
  SetBorderLinesCount();
  TryCreateIntermediateResultController();
  _levelResultController = std::make_unique<LevelResultController>(ballsManager.Get(), *_sessionData, level);

  // The scene's managers, in this order.
  if (GameCameraController* cam = camController.Get()) cam->Init(*_sessionData);
  if (BorderDrawController* draw = borderDrawController.Get()) draw->Init(*_sessionData);
  if (CountLinesController* lines = countLinesController.Get()) lines->Init(level, *_sessionData);
  if (UIManager* ui = uiManager.Get()) ui->Init(*_sessionData);
  if (cf::HapticService* haptic = hapticService.Get()) haptic->Initialize();

  // 10-11.
  Physics2D::SetPositionIterations(kFirstPartPositionIterations);
  AnalyticsService::Instance().TrackLevelStart(_sessionData->GetLevelNumberForAnalytics());
  TrackChunkStart();

  // Where the run starts: the checkpoint is the chunk index reached in an earlier run.
  int checkpoint = data.GetStageIndexToStartLevel();
  // Valid checkpoints run from 0 to the chunk count minus 1; in a level of 4 chunks, 4 is already
  // too far. The stored value is reset along with the local one, so the next reload does not meet
  // it again.
  if (checkpoint >= level->GetChunksAmount()) {
    Log::Error(
        fmt::format("GameManager: checkpoint {} is past the {} chunks of the level; starting from the top",
                    checkpoint, level->GetChunksAmount()));
    data.ResetStageIndexToStartLevel();
    checkpoint = 0;
  }
  // Without a lasso chunk every start is a border start. With one, 0 begins with drawing the
  // lasso, 1 goes past the lasso part in the way the config selects, and higher values go straight
  // to that border chunk.
  if (!level->HasLassoChunk()) {
    StartFromBorderChunk(std::max(0, checkpoint));
  } else if (checkpoint <= 0) {
    if (LassoChanger* changer = lassoChanger.Get()) {
      changer->Init(*_sessionData, *this);
      _lassoGameController = changer->CreateLassoGameController();
    } else {
      Log::Error("GameManager: no lasso changer in the scene; the lasso cannot be drawn");
    }
  } else if (checkpoint == 1) {
    if (config.IsImmediateTransferToSecondPart())
      StartFromBorderChunk(1);
    else
      SkipFirstPart();
  } else {
    StartFromBorderChunk(checkpoint);
  }

  // 13-14.
  if (!data.IsAppLoadedEventSent()) {
    // The flag keeps later runs of Start, which follow each scene reload, from sending the event
    // again.
    data.SetAppLoadedEventSent();
    Pluvio::trackApplicationLoaded();
  }
  if (cf::StarManager* stars = starManager.Get()) stars->Init();
  if (FadeManager* fade = fadeManager.Get()) fade->FadeOut(kBallsFadeSeconds);
}

// Works out how many small balls each big ball holds, and from that the first win amount. On the
// way it registers the balls placed in each border chunk with that chunk, which
// SetWinAmountForCurrentChunk reads later.
void GameManager::ComputeBallCapacity() {
  ChunkedLevel* level = _currentLevel.Get();
  SceneObject* root = level->GetObject();

  int bigBalls = kBigBallsWithoutLasso;
  if (level->HasLassoChunk()) {
    std::vector<BigBall*> found;
    root->GetComponentsInChildren<BigBall>(found);
    // At least 1, because the budget is divided by this number below.
    bigBalls = std::max(1, static_cast<int>(found.size()));
  }
  _sessionData->SetBigBallsOnStartAmount(bigBalls);

  // The balls placed in border chunks come out of the level's budget; a chunk that scales its
  // target scales the budget of everything above it too.
  int budget = kBallBudget;
  if (!level->IsSoloLassoChunkedLevel()) {
    const std::vector<ChunkInfo>& chunks = level->GetChunksInfo();
    std::vector<InactiveBallsGroup*> groups;
    std::vector<BigInactiveBall*> bigInactive;
    std::vector<SmallBall*> groupBalls;
    // Goes from the last chunk up to the first, so that a multiplier also divides what the chunks
    // below it have left. For example, 240 less 40 placed balls is 200, a multiplier of 2 makes it
    // 100, and a chunk above with 10 placed balls leaves 90.
    for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
      BorderChunk* chunk = it->GetBorderChunk();
      if (!chunk) continue;
      groups.clear();
      chunk->GetObject()->GetComponentsInChildren<InactiveBallsGroup>(groups);
      for (InactiveBallsGroup* g : groups) {
        groupBalls.clear();
        for (const Ref<SmallBall>& b : g->balls)
          if (SmallBall* ball = b.Get()) groupBalls.push_back(ball);
        budget -= static_cast<int>(groupBalls.size());
        chunk->AddInactiveBallsOnChunk(groupBalls);
      }
      bigInactive.clear();
      chunk->GetObject()->GetComponentsInChildren<BigInactiveBall>(bigInactive);
      for (BigInactiveBall* big : bigInactive) {
        budget -= big->ballsAmount;
        chunk->AddBigInactiveBallOnChunk(big);
      }
      if (chunk->IsBallsTargetMultiplierUsed()) {
        // The test keeps zero and negative values out of the division; the budget then passes on
        // unscaled.
        if (chunk->GetBallsTargetMultiplier() > 0.0f)
          budget = DivideTruncated(budget, chunk->GetBallsTargetMultiplier());
        else
          Log::Error(
              "GameManager: chunk \"" + chunk->GetObject()->Name() +
              "\" has a balls target multiplier that is not positive; it is ignored for the ball budget");
      }
    }
  }
  // A budget of 90 for 3 big balls gives 30 each, unless the default capacity is lower. The value
  // is static and so shared by all big balls, and each Start computes it anew.
  BigBall::SmallBallsCapacity =
      std::min(BigBall::DefaultBallsCapacity, std::max(budget, kMinBallBudget) / bigBalls);
  // The product is used instead of the budget because the division drops a remainder and the
  // capacity is capped: 100 over 3 big balls gives 33 each and 99 in all.
  SetWinAmountForCurrentChunk(bigBalls * BigBall::SmallBallsCapacity);
}

// Adds the balls placed in the chunk to the multiplied starting balls and takes the first star's
// share. With 10 placed, 90 at the start, a multiplier of 2 and a share of 0.5, the target is (10
// + 180) * 0.5 = 95. When the current chunk is not a border chunk, nothing is added and the
// multiplier is 1.
void GameManager::SetWinAmountForCurrentChunk(int ballsOnChunkStart) {
  float multiplier = 1.0f;
  int inactive = 0;
  if (const ChunkInfo* info = _sessionData->GetCurrentChunkInfo())
    if (BorderChunk* chunk = info->GetBorderChunk()) {
      if (chunk->IsBallsTargetMultiplierUsed()) multiplier = chunk->GetBallsTargetMultiplier();
      inactive = chunk->GetInactiveBallsAmountOnChunk();
    }
  const float amount = (static_cast<float>(inactive) + multiplier * static_cast<float>(ballsOnChunkStart)) *
                       PluvioGameConfig::Current().firstStarCoeff;
  _sessionData->SetBallsToWinAmount(TruncateToInt(amount));
}

// A border chunk counts as having at least one line. For other chunks the session keeps the number
// it had.
void GameManager::SetBorderLinesCount() {
  if (const ChunkInfo* info = _sessionData->GetCurrentChunkInfo())
    if (BorderChunk* chunk = info->GetBorderChunk())
      _sessionData->SetLevelLinesCount(std::max(1, chunk->GetLinesAmount()));
}

// Makes a controller only for a border chunk that is not the last one. On an early return the
// previous controller stays in place and Update goes on calling it.
void GameManager::TryCreateIntermediateResultController() {
  if (_sessionData->IsLastChunk()) return;
  const ChunkInfo* info = _sessionData->GetCurrentChunkInfo();
  if (!info || !info->GetBorderChunk()) return;
  _activeChunkResultController = std::make_unique<BorderChunkIntermediateResultController>(
      *_sessionData, *info, _sessionData->GetCurrentChunkIndex());
}

// Begins the run at border chunk c as if the earlier ones had been played: it spawns the balls,
// reports the earlier stages as complete, retires the first part and jumps ahead. With c = 2 and a
// stage number of 1, stages 1 and 2 are reported and the number ends at 3.
void GameManager::StartFromBorderChunk(int c) {
  ChunkedLevel* level = _currentLevel.Get();
  const ChunkInfo* info = level->GetChunkInfo(c);
  BorderChunk* chunk = info ? info->GetBorderChunk() : nullptr;
  // Leaves before any ball is spawned or stage reported, so a wrong index changes nothing in the
  // session.
  if (!chunk) {
    Log::Error(fmt::format("GameManager: chunk {} is not a border chunk; the run cannot start there", c));
    return;
  }

  // The side the balls come from.
  BorderChunkOutput previousOutput = BorderChunkOutput::Center;
  bool midLevel = false;
  // The first border chunk of a level has no border chunk before it, so its own entry side
  // decides. Later chunks take the side from the exit of the chunk before them.
  if (c == 0 || (c == 1 && level->HasLassoChunk())) {
    previousOutput = OutputOfSameSide(chunk->input);
  } else {
    const ChunkInfo* previous = level->GetChunkInfo(c - 1);
    BorderChunk* previousChunk = previous ? previous->GetBorderChunk() : nullptr;
    previousOutput = previousChunk ? previousChunk->output : OutputOfSameSide(chunk->input);
    midLevel = true;
  }

  // The balls.
  const int ballsAmount = _sessionData->GetBigBallsOnStartAmount() * BigBall::SmallBallsCapacity;
  // Stays empty when there is no balls manager; the jump below still runs, with a count of 0 for
  // the connector.
  std::vector<SmallBall*> balls;
  if (BallsManager* manager = ballsManager.Get())
    balls = manager->InstantiateBallsForBorderPart(ballsAmount, &level->GetTransform(), chunk, previousOutput,
                                                   midLevel);

  // The stages before c count as completed.
  while (_sessionData->GetStageNumber() <= c) TrackChunkComplete(true);

  // The first part is over.
  MakeFirstPartObstaclesNotCollideWithBalls();
  HideLassoDrawObject();
  Physics2D::SetPositionIterations(kPositionIterations);

  // Jump to the chunk.
  if (c != 0) {
    // The index is set one chunk short because TranslationToNextBorderStageFinished, called below,
    // raises it to c as it does after a played stage.
    _sessionData->SetCurrentChunkIndex(c - 1);
    if (GameCameraController* cam = camController.Get()) cam->TranslateToNextBorderStageImmediately();
    if (ChunkConnector* connector = info->ConnectorIn.Get()) {
      // Set before the transition is finished, because that step reads a connector's collected
      // count to work out the new chunk's win amount.
      connector->SetBallsCollected(static_cast<int>(balls.size()));
      connector->ActivateSafeTopColliders();
    }
    TranslationToNextBorderStageFinished();
  } else {
    // Chunk 0 needs no transition, so it is enough to open the drawing phase.
    _sessionData->SetBorderPhaseState(BorderPhaseState::Draw);
  }

  // The spawned balls sit in the incoming connector and leave it at normal size.
  const ChunkInfo* current = _sessionData->GetCurrentChunkInfo();
  // Looked up again because the transition above may have changed the current chunk.
  if (ChunkConnector* connector = current ? current->ConnectorIn.Get() : nullptr) {
    _connectorBallsCompressor = std::make_unique<ConnectorBallsCompressor>(connector);
    _connectorBallsCompressor->SetActive(true);
    _connectorBallsCompressor->RegisterCompressedBalls(balls);
  }
}

// Passes the lasso part without drawing: the big balls burst, the start point and draw object are
// hidden, and OnLassoSuccess then takes the same path as a played success, including the delayed
// camera move.
void GameManager::SkipFirstPart() {
  ChunkedLevel* level = _currentLevel.Get();
  std::vector<BigBall*> bigBalls;
  level->GetObject()->GetComponentsInChildren<BigBall>(bigBalls);
  for (BigBall* ball : bigBalls) ball->Explode(nullptr);
  if (LassoChunk* lasso = level->GetLassoChunk())
    if (auto* start = lasso->GetObject()->GetComponentInChildren<LassoStartPoint>(true))
      start->GetObject()->SetActive(false);
  HideLassoDrawObject();
  MakeFirstPartObstaclesNotCollideWithBalls();
  OnLassoSuccess();
}

void GameManager::HideLassoDrawObject() {
  if (LassoChanger* changer = lassoChanger.Get())
    if (SceneObject* drawObject = changer->LassoDrawObject()) drawObject->SetActive(false);
}

// Moves the obstacles under the level to another physics layer. If that layer is not defined they
// keep their own, since a negative index is no layer to assign.
void GameManager::MakeFirstPartObstaclesNotCollideWithBalls() {
  ChunkedLevel* level = _currentLevel.Get();
  if (!level) return;
  const int layer = Layers::NameToLayer("ObstacleNotActive");
  if (layer < 0) {
    Log::Error(
        "GameManager: there is no physics layer \"ObstacleNotActive\"; the first part's obstacles keep "
        "theirs");
    return;
  }
  std::vector<Obstacle*> obstacles;
  level->GetObject()->GetComponentsInChildren<Obstacle>(obstacles, true);
  for (Obstacle* o : obstacles) o->GetObject()->SetLayer(layer);
}

void GameManager::OnLassoSqueeze() {
  _sessionData->SetLassoPhaseState(LassoPhaseState::Squeeze);
}

// Ends the run in the lasso part. The checkpoint is left alone, so a restart begins where this run
// did.
void GameManager::OnLassoFail() {
  if (cf::HapticService* haptic = hapticService.Get()) haptic->MakeLight();
  _sessionData->SetLassoPhaseState(LassoPhaseState::Fail);
  if (UIManager* ui = uiManager.Get()) ui->ShowFailPanel();
  TrackChunkFail();
  TrackLevelFail();
  Physics2D::SetPositionIterations(kPositionIterations);
}

// Closes the lasso part. On a solo level the stage number stays as it is and no checkpoint is set,
// because no chunk follows.
void GameManager::OnLassoSuccess() {
  ChunkedLevel* level = _currentLevel.Get();
  const bool solo = level && level->IsSoloLassoChunkedLevel();
  TrackChunkComplete(!solo);
  _sessionData->SetLassoPhaseState(LassoPhaseState::Success);
  Physics2D::SetPositionIterations(kPositionIterations);
  if (solo) return;  // the level result controller ends the level
  // Stored before the camera moves, so a restart during the move already begins at the next chunk:
  // from lasso chunk 0 the checkpoint becomes 1.
  GameData::Inst().SetStageIndexToStartLevel(_sessionData->GetCurrentChunkIndex() + 1);
  if (GameCameraController* cam = camController.Get())
    cam->TranslateToNextBorderStage(kLassoSuccessCameraDelay);
}

// Opens the only phase in which the win and fail handlers below accept a result.
void GameManager::OnLatchRemoval() {
  if (GameCameraController* cam = camController.Get()) cam->TranslateToChunkFinish();
  _sessionData->SetBorderPhaseState(BorderPhaseState::BallsFalling);
}

void GameManager::OnBorderChunkWinConditionReached() {
  // The first result decides the stage: it changes the phase, so a repeated win or a late failure
  // ends here.
  if (!_sessionData->IsBorderPhaseState(BorderPhaseState::BallsFalling)) return;
  _sessionData->SetBorderPhaseState(BorderPhaseState::Success);
  if (_sessionData->IsLastStage()) {
    // The stage number is not raised, as there is no next stage to count.
    TrackChunkComplete(false);
    LevelEnd::Report(LevelEnd::Outcome::Win);
    cf::StarManager* stars = starManager.Get();
    WinNavigationController::OnLevelCompleted(*this, stars ? stars->CurrentLevelStarCount() : 0);
    return;
  }
  TrackChunkComplete(true);
  // Only the checkpoint moves on here. The session's chunk index follows in
  // TranslationToNextBorderStageFinished.
  GameData::Inst().SetStageIndexToStartLevel(_sessionData->GetCurrentChunkIndex() + 1);
  if (GameCameraController* cam = camController.Get()) cam->TranslateToNextBorderStage(false, 0.0f);
}

// Reports no completed chunk, since OnLassoSuccess does that, and passes a fixed 3 stars instead
// of asking the star manager.
void GameManager::OnSoloLassoChunkWinConditionReached() {
  LevelEnd::Report(LevelEnd::Outcome::Win);
  WinNavigationController::OnLevelCompleted(*this, 3);
}

// Accepts a failure only while the balls fall, so one that arrives after a win has no effect. The
// checkpoint stays, and a restart tries the same chunk again.
void GameManager::OnBorderFailConditionReached() {
  if (!_sessionData->IsBorderPhaseState(BorderPhaseState::BallsFalling)) return;
  _sessionData->SetBorderPhaseState(BorderPhaseState::Fail);
  if (UIManager* ui = uiManager.Get()) ui->ShowFailPanel();
  TrackChunkFail();
  TrackLevelFail();
}

// Makes the next chunk current once the camera has arrived. Line count, win amount and result
// controller are renewed before the Draw phase is set, so whatever reacts to the phase finds the
// new chunk's values.
void GameManager::TranslationToNextBorderStageFinished() {
  const ChunkInfo* leftInfo = _sessionData->GetCurrentChunkInfo();
  if (!leftInfo) return;
  // Copied because the index moves on in the next step while the connector of the chunk left
  // behind is still needed.
  const ChunkInfo left = *leftInfo;
  _sessionData->IncCurrentChunkIndex();
  SetBorderLinesCount();

  // After the lasso chunk, the full content of the big balls counts as the start. After a border
  // chunk only the balls collected in its outgoing connector count, or 0 if it has none.
  int ballsOnChunkStart = _sessionData->GetBigBallsOnStartAmount() * BigBall::SmallBallsCapacity;
  if (left.IsBorder()) {
    ChunkConnector* out = left.ConnectorOut.Get();
    ballsOnChunkStart = out ? out->GetBallsCollected() : 0;
  }
  SetWinAmountForCurrentChunk(ballsOnChunkStart);
  TryCreateIntermediateResultController();
  _sessionData->SetBorderPhaseState(BorderPhaseState::Draw);
  TrackChunkStart();
}

// Each call makes two equal physics steps. With a fixed step of 0.02 s and a rate of 1, the
// simulation advances 0.04 s. Nothing moves before Start has made the session.
void GameManager::FixedUpdate() {
  if (!_sessionData) return;
  const float dt = Time::FixedDeltaTime() * _sessionData->GetPhysicsDeltaTimeRate();
  Physics2D::Simulate(dt);
  Physics2D::Simulate(dt);
}

void GameManager::Update() {
  if (_levelResultController) _levelResultController->Update();
  if (_activeChunkResultController) _activeChunkResultController->Update();
}

// Running tweens are killed before the fade begins, so the kill cannot cut off the fade whose end
// triggers the reload. Without a fade manager the scene reloads at once.
void GameManager::Restart(bool sendRestartEvent) {
  Tweens::KillAll();
  if (sendRestartEvent)
    AnalyticsService::Instance().TrackLevelRestart(_sessionData->GetLevelNumberForAnalytics());
  Ref<GameManager> self(this);
  auto reload = [self] {
    // The callback runs later, so the manager is looked up again and the reload is dropped if it
    // is gone.
    if (GameManager* gm = self.Get()) gm->ReloadScene();
  };
  if (FadeManager* fade = fadeManager.Get())
    fade->FadeIn(reload, 0.0f, kBallsFadeSeconds);
  else
    reload();
}

void GameManager::RestartWithInterstitial(const std::string& placement, bool sendRestartEvent) {
  Ref<GameManager> self(this);
  AdsService::ShowInterstitial(placement, [self, sendRestartEvent] {
    if (GameManager* gm = self.Get()) gm->Restart(sendRestartEvent);
  });
}

void GameManager::SkipLevel() {
  AnalyticsService::Instance().TrackLevelSkip(_sessionData->GetLevelNumberForAnalytics());
  // Raising the index also resets the checkpoint, so the next level starts from its beginning and
  // not from the chunk reached in this one.
  GameData::Inst().IncCurrentLevelIndex();
  Restart(true);
}

void GameManager::ReloadScene() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return;
  Scene* scene = GetScene();
  // A negative build index cannot be used for loading, so the scene is then loaded by its name.
  if (scene->BuildIndex() >= 0)
    runtime->LoadScene(scene->BuildIndex());
  else
    runtime->LoadScene(scene->Name());
}

void GameManager::TrackChunkStart() {
  // Level number 12 and stage 3 give the name "12_3".
  const std::string name =
      fmt::format("{0}_{1}", _sessionData->GetLevelNumberForAnalytics(), _sessionData->GetStageNumber());
  AnalyticsService::Instance().TrackLevelChunkStart(name, _sessionData->GetStageNumber());
}

// The completion is sent before the number is raised, so it carries the stage just finished.
// Callers pass false when no stage follows.
void GameManager::TrackChunkComplete(bool incrementStage) {
  AnalyticsService::Instance().TrackLevelChunkComplete(_sessionData->GetStageNumber());
  if (incrementStage) _sessionData->IncStageNumber();
}

void GameManager::TrackChunkFail() {
  AnalyticsService::Instance().TrackLevelChunkFail(_sessionData->GetStageNumber());
}

void GameManager::TrackLevelFail() {
  AnalyticsService::Instance().TrackLevelFail(_sessionData->GetLevelNumberForAnalytics());
}

}  // namespace cf
