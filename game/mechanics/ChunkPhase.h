#pragma once
// How a mechanic follows the run it is part of: the session of the live game manager (reached
// through it each time, never kept), a callback after every accepted state change, and whether
// the mechanic lies in the chunk being played.
#include <functional>

#include "engine/events/Event.h"
#include "engine/scene/Object.h"

namespace cf {

class GameManager;
class SceneObject;
class SessionData;
enum class BorderPhaseState;

class SessionWatch {
 public:
  SessionWatch() = default;
  SessionWatch(const SessionWatch&) = delete;
  SessionWatch& operator=(const SessionWatch&) = delete;
  ~SessionWatch() { Stop(); }

  // Calls `onStateChanged` after every accepted lasso or border state change of the running
  // session (a second Start replaces the first). False, with nothing subscribed, when no game
  // manager runs a session.
  bool Start(std::function<void()> onStateChanged);
  void Stop();
  bool Watching() const { return _subscription.Connected(); }
  // The running session, or null once its game manager is gone.
  SessionData* Session() const;

 private:
  Ref<GameManager> _gameManager;
  Subscription _subscription;
};

// Whether `object` lies inside the scene object of the session's current chunk.
bool InCurrentChunk(const SessionData& session, const SceneObject& object);
// The session is in the border phase with state `state` and `object` lies in its current chunk.
bool InCurrentChunkWithState(const SessionData& session, const SceneObject& object, BorderPhaseState state);

}  // namespace cf
