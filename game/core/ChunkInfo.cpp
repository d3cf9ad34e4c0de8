/*
 * Builds play order entries and gives back their chunk by type. The factories store the chunk as a
 * Component handle beside its type tag, and the getters cast from that handle, so one field serves
 * both kinds.
 */
#include "game/core/ChunkInfo.h"

#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/FinishTrigger.h"
#include "game/core/LassoChunk.h"

namespace cf {

ChunkInfo ChunkInfo::Lasso(LassoChunk* chunk) {
  ChunkInfo info;
  info._chunk = static_cast<Component*>(chunk);
  info._type = ChunkType::Lasso;
  return info;
}

ChunkInfo ChunkInfo::Lasso(LassoChunk* chunk, cf::FinishTrigger* finishTrigger) {
  ChunkInfo info = Lasso(chunk);
  info.FinishTrigger = finishTrigger;
  return info;
}

ChunkInfo ChunkInfo::Border(BorderChunk* chunk, ChunkConnector* connectorIn,
                            cf::FinishTrigger* finishTrigger) {
  // ConnectorOut stays unset, as the finish trigger ends this chunk.
  ChunkInfo info;
  info._chunk = static_cast<Component*>(chunk);
  info._type = ChunkType::Border;
  info.ConnectorIn = connectorIn;
  info.FinishTrigger = finishTrigger;
  return info;
}

ChunkInfo ChunkInfo::Border(BorderChunk* chunk, ChunkConnector* connectorIn, ChunkConnector* connectorOut) {
  ChunkInfo info;
  info._chunk = static_cast<Component*>(chunk);
  info._type = ChunkType::Border;
  info.ConnectorIn = connectorIn;
  info.ConnectorOut = connectorOut;
  return info;
}

Chunk* ChunkInfo::GetChunk() const {
  // Chunk and Component are separate bases, so it takes a dynamic_cast to get from one to the
  // other.
  return dynamic_cast<Chunk*>(_chunk.Get());
}

BorderChunk* ChunkInfo::GetBorderChunk() const {
  return dynamic_cast<BorderChunk*>(_chunk.Get());
}

LassoChunk* ChunkInfo::GetLassoChunk() const {
  return dynamic_cast<LassoChunk*>(_chunk.Get());
}

void ChunkInfo::RemoveBallLatch() const {
  // A second call does nothing, as RemoveLatch drops its handle the first time.
  if (ChunkConnector* c = ConnectorIn.Get()) c->RemoveLatch();
}

}  // namespace cf
