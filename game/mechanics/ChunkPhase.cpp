/*
 * Connects a mechanic to the running session: SessionWatch subscribes to its state changes, and
 * two free functions test whether an object sits in the chunk being played.
 */
#include "game/mechanics/ChunkPhase.h"

#include "engine/scene/SceneObject.h"
#include "game/core/Chunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf {

bool SessionWatch::Start(std::function<void()> onStateChanged) {
  // Comes first, so a Start that finds no session also leaves no earlier callback behind.
  Stop();
  GameManager* gm = GameManager::Instance();
  SessionData* session = gm ? gm->GetSessionData() : nullptr;
  if (!session) return false;
  _gameManager = gm;
  _subscription = session->OnStateChanged.Subscribe(std::move(onStateChanged));
  return true;
}

void SessionWatch::Stop() {
  _subscription.Reset();
}

SessionData* SessionWatch::Session() const {
  GameManager* gm = _gameManager.Get();
  return gm ? gm->GetSessionData() : nullptr;
}

bool InCurrentChunk(const SessionData& session, const SceneObject& object) {
  const ChunkInfo* info = session.GetCurrentChunkInfo();
  Chunk* chunk = info ? info->GetChunk() : nullptr;
  // A gap anywhere between chunk info and behaviour gives null, and the answer is then that the
  // object is outside.
  Component* behaviour = chunk ? chunk->GetBehaviour() : nullptr;
  return behaviour && object.GetTransform().IsChildOf(&behaviour->GetTransform());
}

bool InCurrentChunkWithState(const SessionData& session, const SceneObject& object, BorderPhaseState state) {
  return session.IsBorderPhaseState(state) && InCurrentChunk(session, object);
}

}  // namespace cf
