#pragma once
// What every tutorial hint asks of the running level: the session of the live game manager,
// whether the player may draw now where the hint stands, and the partners a hint names by object
// in the level data.
namespace cf {

class SceneObject;
class SessionData;
class TapObservable;
class TutorObservable;

// The session of the live game manager, or null (a hint placed outside a level does nothing).
SessionData* RunningSession();
// The player may draw now: in the lasso phase (forLassoPart), or in the border chunk that holds
// `object`.
bool DrawingDueFor(const SessionData& session, const SceneObject& object, bool forLassoPart);
// The first component of `object` that is such a partner, or null.
TutorObservable* FindTutorObservable(const SceneObject* object);
TapObservable* FindTapObservable(const SceneObject* object);

}  // namespace cf
