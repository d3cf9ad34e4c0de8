#pragma once
// Sets up the lasso of a run that starts in the lasso chunk. The lasso itself (drawing, chain,
// squeeze) comes with the lasso feature; so far this keeps what it is given.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class LassoPhaseListener;
class ILassoGameController;
class SceneObject;

class LassoChanger : public Component {
 public:
  static void Describe(Fields<LassoChanger>& f);

  void Init(SessionData& session, LassoPhaseListener& listener);
  // The controller of the lasso for this run; null until the lasso feature is built.
  ILassoGameController* CreateLassoGameController();
  // The object that receives the drawing touches.
  SceneObject* LassoDrawObject() const { return lassoDrawObject.Get(); }

  Ref<SceneObject> lassoDrawObject;

 private:
  SessionData* _sessionData = nullptr;
  LassoPhaseListener* _lassoPhaseListener = nullptr;
};

}  // namespace cf
