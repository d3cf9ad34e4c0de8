#pragma once
// Decides when a middle border chunk is won or lost from the balls that pass its outgoing
// connector. The decisions come with the finish feature; so far it keeps what it is built with.
#include "game/core/ChunkInfo.h"

namespace cf {

class SessionData;

class BorderChunkIntermediateResultController {
 public:
  BorderChunkIntermediateResultController(SessionData& session, const ChunkInfo& chunkInfo, int chunkIndex);
  // Called by the game manager every frame.
  void Update() {}
  int GetChunkIndex() const { return _chunkIndex; }

 private:
  SessionData& _sessionData;
  ChunkInfo _chunkInfo;
  int _chunkIndex;
};

}  // namespace cf
