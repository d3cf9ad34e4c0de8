#pragma once
// Sets up the lasso of a run that starts in the lasso chunk: copies the lasso template (its game
// controller with generator, logic and preview line) and gives the drawing object the input
// component that turns a finger stroke into the loop.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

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
  // The controller of this run's lasso, or null (logged) when the lasso template cannot be made.
  // Call once, after Init.
  ILassoGameController* CreateLassoGameController();
  // The object that receives the drawing touches.
  SceneObject* LassoDrawObject() const { return lassoDrawObject.Get(); }

  TemplateRef lassoTemplate;  // holds a LassoGameController
  Ref<SceneObject> lassoDrawObject;

 private:
  Ref<SessionData> _sessionData;
  InterfaceRef<LassoPhaseListener> _lassoPhaseListener;
};

}  // namespace cf
