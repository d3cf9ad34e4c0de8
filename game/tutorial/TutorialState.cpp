/*
 * Answers what a hint asks of the running level: which session is live, whether drawing is due,
 * and which partner component an object carries.
 */
#include "game/tutorial/TutorialState.h"

#include "engine/scene/SceneObject.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/core/TapObservable.h"
#include "game/mechanics/ChunkPhase.h"
#include "game/tutorial/TutorObservable.h"

namespace cf {

SessionData* RunningSession() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetSessionData() : nullptr;
}

// For a lasso part the phase alone decides and `object` plays no role.
bool DrawingDueFor(const SessionData& session, const SceneObject& object, bool forLassoPart) {
  if (forLassoPart) return session.IsLassoPhaseState(LassoPhaseState::Draw);
  return InCurrentChunkWithState(session, object, BorderPhaseState::Draw);
}

namespace {
// Takes the first match in component order and passes over components being destroyed, so a hint
// does not bind to a vanishing partner.
template <class I>
I* Find(const SceneObject* object) {
  if (!object) return nullptr;
  for (const auto& c : object->Components())
    if (auto* p = dynamic_cast<I*>(c.get()); p && !c->IsDestroying()) return p;
  return nullptr;
}
}  // namespace

TutorObservable* FindTutorObservable(const SceneObject* object) {
  return Find<TutorObservable>(object);
}
TapObservable* FindTapObservable(const SceneObject* object) {
  return Find<TapObservable>(object);
}

}  // namespace cf
