#pragma once
// The lasso's drawing input, added at run time to the lasso changer's drawing object. It takes the
// gestures no UI element took, while the lasso phase is in Draw, turns them into world points on
// the plane z = 0, shows the preview line and the finger effect, and hands an accepted loop to the
// lasso game controller. After that the drawing object is hidden: one lasso per run.
#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "engine/ui/WorldGestures.h"

namespace cf {

class Camera;
class GameManager;
class LassoFreeDrawLogic;
class LassoStartPoint;
class ParticleSystem;
class SessionData;
class VolumeLineRenderer;
struct PointerEventData;

class LassoDrawController : public Component {
 public:
  LassoDrawController();
  ~LassoDrawController() override;

  // Spacing of the path's points, world units.
  float minDistBetweenPoints = 1.0f;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Called by the lasso game controller when it is set up.
  void Init(VolumeLineRenderer* tempLassoRenderer, const TemplateRef& lassoAnchorPinTemplate,
            ParticleSystem* particleSystem);

  void OnPointerDown(const PointerEventData& e);
  void OnDrag(const PointerEventData& e);
  void OnPointerUp(const PointerEventData& e);

  void ProcessPoint(Vec2 worldPoint);
  void TrySetLookTarget(Vec2 target);
  void TrySetLookDirection(Vec2 direction);
  void ClearTempRenderer();
  void FinishDraw();
  Vec2 ConvertToWorldPoint(const PointerEventData& e) const;

  LassoFreeDrawLogic* GetDrawLogic() const { return _drawLogic.get(); }
  SceneObject* GetLassoAnchor() const { return _lassoAnchor.Get(); }
  bool IsStartPointEnabled() const { return _lassoStartPointEnabled; }
  bool IsDrawing() const { return _drawing; }

 private:
  Ref<VolumeLineRenderer> _tempLassoRenderer;
  Ref<Camera> _cam;
  float _targetZ = 10.0f;
  // The session is read through its game manager, which may go before this component does.
  Ref<GameManager> _gameManager;
  SessionData* Session() const;
  std::unique_ptr<LassoFreeDrawLogic> _drawLogic;
  TemplateRef _lassoAnchorPinTemplate;
  Ref<SceneObject> _lassoAnchor;
  Ref<ParticleSystem> _particleSystem;
  bool _lassoStartPointEnabled = false;
  Ref<LassoStartPoint> _startPoint;
  bool _drawing = false;   // this gesture is ours
  bool _finished = false;  // a loop was handed on
  bool _reportedNoCamera = false;
  std::size_t _previewPoints = 0;
  WorldGestures _gestures;
};

}  // namespace cf
