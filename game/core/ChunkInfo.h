#pragma once
// One entry of a level's play order: the chunk, the connectors above and below it, and, on the
// last entry only, the finish trigger that ends the level.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/Chunk.h"

namespace cf {

class ChunkConnector;
class FinishTrigger;
class BorderChunk;
class LassoChunk;

class ChunkInfo {
 public:
  ChunkInfo() = default;

  static ChunkInfo Lasso(LassoChunk* chunk);
  static ChunkInfo Lasso(LassoChunk* chunk, cf::FinishTrigger* finishTrigger);
  // The last chunk of a level.
  static ChunkInfo Border(BorderChunk* chunk, ChunkConnector* connectorIn, cf::FinishTrigger* finishTrigger);
  // A chunk with another chunk below it.
  static ChunkInfo Border(BorderChunk* chunk, ChunkConnector* connectorIn, ChunkConnector* connectorOut);

  // Null once the chunk is gone.
  Chunk* GetChunk() const;
  ChunkType GetChunkType() const { return _type; }
  bool IsBorder() const { return _type == ChunkType::Border; }
  // The chunk as its component type, or null for the other kind.
  BorderChunk* GetBorderChunk() const;
  LassoChunk* GetLassoChunk() const;

  // Opens the latch of the incoming connector, if there is one.
  void RemoveBallLatch() const;

  Ref<ChunkConnector> ConnectorIn;
  Ref<ChunkConnector> ConnectorOut;
  Ref<cf::FinishTrigger> FinishTrigger;

 private:
  Ref<Component> _chunk;
  ChunkType _type = ChunkType::Border;
};

}  // namespace cf
