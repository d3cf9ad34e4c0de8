#pragma once
// The lasso of one run: builds the chain from the drawn loop, reports squeeze, success and failure
// to the level flow, and drives the rope sound. Break, fail and min-length requests act only
// while the lasso phase is in Squeeze, so a lasso ends once.
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "game/lasso/ILassoGameController.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class LassoPhaseListener;
class LassoDrawController;
class LassoGenerator;
class LassoLogic;
class LassoObject;
class SoundsManager;
class VolumeLineRenderer;

class LassoGameController : public Component, public ILassoGameController {
 public:
  static void Describe(Fields<LassoGameController>& f);

  // Designer fields.
  Ref<LassoGenerator> lassoGenerator;          // defaults to the one on this object
  Ref<LassoLogic> lassoLogic;                  // defaults to the one on this object
  Ref<VolumeLineRenderer> volumeLineRenderer;  // the preview line of the stroke being drawn
  TemplateRef lassoAnchorPinTemplate;          // pin at the loop's first point without a start point
  TemplateRef particleSystem;                  // effect that follows the finger

  void Awake() override;

  // Stores the references and initialises the draw controller with the preview line, the pin
  // template and a fresh copy of the finger effect.
  void Init(SessionData& session, LassoPhaseListener& listener, LassoDrawController& drawController,
            SoundsManager* soundsManager);

  void CreateLasso(const std::vector<Vec2>& path) override;
  void OnLassoReachedMinSegments() override;
  void BreakLasso(Vec2 criticalPoint) override;
  void FailLassoWithoutBreak() override;
  void BreakLasso(bool success) override;
  LassoLogic* GetLassoLogic() override { return lassoLogic.Get(); }
  void StopSqueezeLasso(bool didLassoFail) override;

  LassoObject* GetActiveLasso() const { return _activeLasso.Get(); }
  LassoDrawController* GetDrawController() const { return _drawController.Get(); }

 private:
  bool InSqueeze() const;
  void NoteHazardFailure();
  // The listener, while it lives: a level flow that is gone hears nothing (nor is its session read).
  LassoPhaseListener* Listener() const;

  Ref<LassoObject> _activeLasso;
  Ref<LassoDrawController> _drawController;
  InterfaceRef<LassoPhaseListener> _listener;
  Ref<SessionData> _sessionData;
  Ref<SoundsManager> _soundsManager;
};

}  // namespace cf
