/*
 * Turns one finger stroke into the lasso loop. After Init, the pointer handlers convert touches to
 * world points and feed them to LassoFreeDrawLogic, which collects the path, while Update draws
 * that path as a preview. When the logic accepts the stroke on release, FinishDraw passes the path
 * to the lasso game controller and deactivates this object. _drawing marks a stroke in progress,
 * and _finished blocks further strokes once a loop has been accepted.
 */
#include "game/lasso/LassoDrawController.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "game/lasso/ILassoGameController.h"
#include "game/lasso/LassoBalls.h"
#include "game/lasso/LassoFreeDrawLogic.h"
#include "game/lasso/LassoGameController.h"
#include "game/lasso/LassoStartPoint.h"

namespace cf {
namespace {
// The pin stands behind the loop's plane, pointing away from the camera.
constexpr float kPinZ = 1.62f;
const Vec3 kPinEuler(90.0f, 0.0f, 0.0f);
}  // namespace

// Constructor and destructor are defined here, where LassoFreeDrawLogic is a complete type, as
// destroying the owned _drawLogic requires.
LassoDrawController::LassoDrawController() = default;
LassoDrawController::~LassoDrawController() = default;

void LassoDrawController::OnEnable() {
  _gestures.Subscribe(
      *this, [this](const PointerEventData& e) { OnPointerDown(e); },
      [this](const PointerEventData& e) { OnDrag(e); },
      [this](const PointerEventData& e) { OnPointerUp(e); });
}

void LassoDrawController::OnDisable() {
  _gestures.Unsubscribe();
  // Drops a stroke cut short by disabling. After the object is enabled again, drag and release
  // events are ignored until a new press.
  _drawing = false;
}

void LassoDrawController::Init(VolumeLineRenderer* tempLassoRenderer,
                               const TemplateRef& lassoAnchorPinTemplate, ParticleSystem* particleSystem) {
  _tempLassoRenderer = tempLassoRenderer;
  _lassoAnchorPinTemplate = lassoAnchorPinTemplate;
  _particleSystem = particleSystem;
  _cam = Camera::Main();
  // Distance from the camera to the plane z = 0 for a camera looking along z: a camera at z = -10
  // gives 10. ConvertToWorldPoint passes it as the depth, so touches land on that plane.
  if (Camera* cam = _cam.Get()) _targetZ = -cam->GetTransform().Position().z;
  GameManager* gm = GameManager::Instance();
  _drawLogic = std::make_unique<LassoFreeDrawLogic>(*this, gm ? gm->HapticService() : nullptr);
  _gameManager = gm;
  _lassoStartPointEnabled = PluvioGameConfig::Current().IsLassoStartPointEnabled();
  _startPoint = LassoBalls::StartPointOf(*GetScene());
  if (!_lassoStartPointEnabled) {
    if (LassoStartPoint* start = _startPoint.Get()) start->GetObject()->SetActive(false);
  } else if (!_startPoint) {
    Log::Warning(
        "LassoDrawController: the start point is switched on but the lasso chunk has none; loops start "
        "where the finger lands");
    // From here on the flag alone decides: presses take the branch without a start point, and the
    // look calls return at once.
    _lassoStartPointEnabled = false;
  }
}

SessionData* LassoDrawController::Session() const {
  GameManager* gm = _gameManager.Get();
  return gm ? gm->GetSessionData() : nullptr;
}

Vec2 LassoDrawController::ConvertToWorldPoint(const PointerEventData& e) const {
  Camera* cam = _cam.Get();
  if (!cam) cam = Camera::Main();
  // Without a camera the screen position is used unchanged as the world point.
  if (!cam) return e.position;
  const Vec3 w = cam->ScreenToWorldPoint(Vec3(e.position, _targetZ));
  return Vec2(w.x, w.y);
}

void LassoDrawController::OnPointerDown(const PointerEventData& e) {
  if (!_drawLogic || _finished) return;
  SessionData* session = Session();
  // When Init found a game manager, a stroke needs a session in the Draw phase. A scene without a
  // manager has no phases and can be drawn in freely.
  if (_gameManager.Id().IsSet() && (!session || !session->IsLassoPhaseState(LassoPhaseState::Draw))) return;
  if (!_cam && !Camera::Main() && !_reportedNoCamera) {
    _reportedNoCamera = true;
    Log::Error("LassoDrawController: no camera; touches are taken as world points");
  }
  // Removes the preview and pin that an interrupted stroke may have left, before the new one
  // begins.
  ClearTempRenderer();
  _drawing = true;
  _previewPoints = 0;
  if (session) session->SendInputEvent();
  const Vec2 w = ConvertToWorldPoint(e);
  LassoStartPoint* start = _lassoStartPointEnabled ? _startPoint.Get() : nullptr;
  if (start) {
    const Vec3 s = start->GetPosition();
    // The logic gets both the start point's position and the finger's, so the loop can be tied to
    // the start point. No pin is created in this case.
    _drawLogic->OnPointerDown(Vec2(s.x, s.y), w);
  } else {
    _drawLogic->OnPointerDown(w);
    if (const Template* pin = _lassoAnchorPinTemplate.IsSet() ? _lassoAnchorPinTemplate.Get() : nullptr) {
      Transform* parent = nullptr;
      // Placed beside the preview line under the same parent, or without a parent when there is no
      // preview.
      if (VolumeLineRenderer* preview = _tempLassoRenderer.Get()) parent = preview->GetTransform().Parent();
      _lassoAnchor = Instantiate(*GetScene(), *pin, Vec3(w, kPinZ), math::Euler(kPinEuler), parent);
    }
  }
  if (ParticleSystem* effect = _particleSystem.Get()) {
    const Vec3 p = effect->GetTransform().Position();
    // Only x and y follow the finger; the effect keeps its own depth.
    effect->GetTransform().SetPosition(Vec3(w, p.z));
    effect->Play();
  }
  TrySetLookTarget(w);
}

void LassoDrawController::OnDrag(const PointerEventData& e) {
  // Ignores drags whose press was refused, for example outside the Draw phase.
  if (!_drawing || !_drawLogic) return;
  const Vec2 w = ConvertToWorldPoint(e);
  _drawLogic->OnPointerDrag(w);
  if (ParticleSystem* effect = _particleSystem.Get()) {
    const Vec3 p = effect->GetTransform().Position();
    effect->GetTransform().SetPosition(Vec3(w, p.z));
  }
  TrySetLookTarget(w);
}

void LassoDrawController::OnPointerUp(const PointerEventData& e) {
  if (!_drawing || !_drawLogic) return;
  // Cleared before the stroke is evaluated, so a repeated release does nothing.
  _drawing = false;
  const Vec2 w = ConvertToWorldPoint(e);
  // A rejected stroke only loses its preview and pin; _finished stays false, so the player can
  // draw again.
  if (_drawLogic->OnPointerUp(w))
    FinishDraw();
  else
    ClearTempRenderer();
  if (ParticleSystem* effect = _particleSystem.Get()) effect->Stop();
  // Also reached after an accepted loop, when FinishDraw has already deactivated this object, so
  // the effect still stops and the session still hears that input ended.
  if (SessionData* session = Session()) session->SendInputEndEvent();
  TrySetLookDirection(Vec2(0.0f));
}

void LassoDrawController::ProcessPoint(Vec2 worldPoint) {
  if (_drawLogic) _drawLogic->ProcessPoint(worldPoint);
}

void LassoDrawController::TrySetLookTarget(Vec2 target) {
  if (!_lassoStartPointEnabled) return;
  if (LassoStartPoint* start = _startPoint.Get()) {
    const Vec3 s = start->GetPosition();
    // The direction is the finger's offset from the start point: with the start at (1, 2) and the
    // finger at (4, 6) it is (3, 4).
    start->LookOn(target - Vec2(s.x, s.y), true);
  }
}

void LassoDrawController::TrySetLookDirection(Vec2 direction) {
  if (!_lassoStartPointEnabled) return;
  if (LassoStartPoint* start = _startPoint.Get()) start->LookOn(direction, false);
}

void LassoDrawController::ClearTempRenderer() {
  if (VolumeLineRenderer* preview = _tempLassoRenderer.Get()) preview->Clear();
  // Reset together with the mesh; otherwise a new path that reached the old point count would look
  // unchanged to Update and not be drawn.
  _previewPoints = 0;
  if (SceneObject* pin = _lassoAnchor.Get()) Destroy(pin);
  _lassoAnchor.Reset();
}

void LassoDrawController::Update() {
  if (!_drawLogic || !_drawing) return;
  const std::vector<Vec2>& path = _drawLogic->GetPath();
  // The preview only changes when the path gains points.
  if (path.size() <= 2 || path.size() == _previewPoints) return;
  _previewPoints = path.size();
  if (VolumeLineRenderer* preview = _tempLassoRenderer.Get()) preview->UpdateMesh(path, 0, 0);
}

void LassoDrawController::FinishDraw() {
  if (_finished || !_drawLogic) return;
  // Set before the lasso is created, so a nested or later call cannot create a second one. It also
  // stays set when no controller is found.
  _finished = true;
  ILassoGameController* controller = nullptr;
  if (GameManager* gm = GameManager::Instance()) controller = gm->GetLassoGameController();
  // Covers a scene whose game manager is absent or has no lasso controller to offer.
  if (!controller) controller = GetScene()->FindComponentOfType<LassoGameController>(true);
  if (controller) {
    controller->CreateLasso(_drawLogic->GetPath());
  } else {
    Log::Error("LassoDrawController: no lasso game controller; the loop is dropped");
  }
  ClearTempRenderer();
  if (VolumeLineRenderer* preview = _tempLassoRenderer.Get()) preview->GetObject()->SetActive(false);
  // Comes last, after the path has been handed over and the preview cleared, because it switches
  // off the object this component sits on.
  GetObject()->SetActive(false);
}

}  // namespace cf
