/*
 * Builds the lasso of a run in one call. Init stores the session and the phase listener;
 * CreateLassoGameController then checks them, copies the template, finds the controller in the
 * copy, adds the touch input component to the drawing object and connects them all. Failures are
 * logged and return null before the drawing object is touched.
 */
#include "game/lasso/LassoChanger.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/lasso/LassoDrawController.h"
#include "game/lasso/LassoGameController.h"

namespace cf {

void LassoChanger::Describe(Fields<LassoChanger>& f) {
  f.Field("lassoTemplate", &LassoChanger::lassoTemplate)
      .Field("lassoDrawObject", &LassoChanger::lassoDrawObject);
}

void LassoChanger::Init(SessionData& session, LassoPhaseListener& listener) {
  _sessionData = &session;
  _lassoPhaseListener = &listener;
}

ILassoGameController* LassoChanger::CreateLassoGameController() {
  // Both belong to the run that called Init; a run that is gone gets no lasso.
  SessionData* session = _sessionData.Get();
  LassoPhaseListener* listener = _lassoPhaseListener.Get();
  if (!session || !listener) {
    Log::Error("LassoChanger: CreateLassoGameController before Init; there is no lasso in this run");
    return nullptr;
  }
  const Template* t = lassoTemplate.IsSet() ? lassoTemplate.Get() : nullptr;
  if (!t) {
    Log::Error("LassoChanger: no lasso template (lassoTemplate \"" + lassoTemplate.Path() +
               "\"); the lasso cannot be drawn");
    return nullptr;
  }
  SceneObject* obj = Instantiate(*GetScene(), *t);
  LassoGameController* controller = obj ? obj->GetComponentInChildren<LassoGameController>(true) : nullptr;
  if (!controller) {
    Log::Error(t->File() + ": no LassoGameController in the lasso template; the lasso cannot be drawn");
    // Removes the useless copy, so a failed setup leaves no stray lasso object in the scene.
    if (obj) Destroy(obj);
    return nullptr;
  }
  SceneObject* drawObject = lassoDrawObject.Get();
  if (!drawObject) {
    // A scene without a drawing object still plays: touches anywhere draw the loop.
    Log::Warning("LassoChanger: no lassoDrawObject; making one");
    drawObject = GetScene()->CreateObject("LassoDrawObject", &GetTransform());
    // Stored so that LassoDrawObject() also returns an object made here.
    lassoDrawObject = drawObject;
  }
  // Added on every call, which is why this method must run once per run: a second call would put a
  // second input component on the same object.
  auto* drawController = drawObject->AddComponent<LassoDrawController>();
  GameManager* gm = GameManager::Instance();
  // Without a game manager the lasso is set up with a null sound manager.
  controller->Init(*session, *listener, *drawController, gm ? gm->GetSoundManager() : nullptr);
  return controller;
}

}  // namespace cf
