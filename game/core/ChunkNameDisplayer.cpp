/*
 * Writes the current chunk's object name into a text, once in Init and again when the session's
 * chunk index changes.
 */
#include "game/core/ChunkNameDisplayer.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "game/core/ChunkInfo.h"
#include "game/core/SessionData.h"

namespace cf {

void ChunkNameDisplayer::Describe(Fields<ChunkNameDisplayer>& f) {
  f.Field("levelName", &ChunkNameDisplayer::levelName);
}

void ChunkNameDisplayer::Init(SessionData& session) {
  _sessionData = &session;
  _chunkChanged = session.OnChunkIndexChanged.Subscribe([this] { RefreshChunkName(); });
  // No event comes for the chunk that is already current.
  RefreshChunkName();
}

void ChunkNameDisplayer::RefreshChunkName() {
  Text* text = levelName.Get();
  if (!text || !_sessionData) return;
  const ChunkInfo* info = _sessionData->GetCurrentChunkInfo();
  Chunk* chunk = info ? info->GetChunk() : nullptr;
  Component* behaviour = chunk ? chunk->GetBehaviour() : nullptr;
  // Without a current chunk the text is emptied, so no old name stays on it.
  text->SetText(behaviour ? behaviour->GetObject()->Name() : std::string());
}

}  // namespace cf
