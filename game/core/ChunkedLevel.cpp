/*
 * Answers lookups in the play order and passes big balls on to the lasso chunk.
 */
#include "game/core/ChunkedLevel.h"

#include <utility>

#include "game/core/FinishTrigger.h"
#include "game/core/LassoChunk.h"

namespace cf {

const ChunkInfo* ChunkedLevel::GetChunkInfo(int index) const {
  // With 3 chunks, 0 to 2 pass; -1 and 3 give null.
  if (index < 0 || index >= static_cast<int>(_chunks.size())) return nullptr;
  return &_chunks[static_cast<std::size_t>(index)];
}

FinishTrigger* ChunkedLevel::GetFinishTrigger() const {
  return _chunks.empty() ? nullptr : _chunks.back().FinishTrigger.Get();
}

void ChunkedLevel::SetLassoChunk(LassoChunk* chunk) {
  _lassoChunk = chunk;
}

void ChunkedLevel::RegisterBigBall(Ref<BigBall> ball) {
  // Without a lasso chunk the handle is dropped.
  if (LassoChunk* lasso = _lassoChunk.Get()) lasso->RegisterBigBall(std::move(ball));
}

}  // namespace cf
