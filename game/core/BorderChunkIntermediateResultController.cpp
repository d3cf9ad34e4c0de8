#include "game/core/BorderChunkIntermediateResultController.h"

namespace cf {

BorderChunkIntermediateResultController::BorderChunkIntermediateResultController(SessionData& session,
                                                                                 const ChunkInfo& chunkInfo,
                                                                                 int chunkIndex)
    : _sessionData(session), _chunkInfo(chunkInfo), _chunkIndex(chunkIndex) {}

}  // namespace cf
