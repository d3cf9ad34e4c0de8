#pragma once
// The root of a built level: the lasso chunk (if any) and the play order of every chunk.
//
// Layout, in world units with y up: chunks are stacked 50 apart; the stage height of a chunk is
// the camera height while it is played. Over the lasso chunk the camera sits at 17; the first
// border chunk's stage is 43 below it (or at 17 - 5 = 12 in a level without a lasso chunk); each
// border chunk is placed 4.7 + 5 below its stage and its incoming connector 27.2 above it.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/ChunkInfo.h"

namespace cf {

class LassoChunk;
class BigBall;
class FinishTrigger;

class ChunkedLevel : public Component {
 public:
  static constexpr float FirstPartCameraY = 17.0f;
  static constexpr float OffsetBetweenLassoAndBorderChunksY = -43.0f;
  static constexpr float OffsetBetweenBorderChunksY = -50.0f;
  static constexpr float BallsOffsetFromBorderChunk = 42.0f;
  static constexpr float ChunkFinishCameraOffsetY = -1.0f;
  static constexpr float BorderPartOffsetY = -4.7f;
  static constexpr float BorderConnectorOffsetY = -5.0f;
  static constexpr float ConnectorOffsetY = 27.2f;

  // Null outside [0, chunk count).
  const ChunkInfo* GetChunkInfo(int index) const;
  const std::vector<ChunkInfo>& GetChunksInfo() const { return _chunks; }
  const ChunkInfo* GetLastChunkInfo() const { return _chunks.empty() ? nullptr : &_chunks.back(); }
  int GetChunksAmount() const { return static_cast<int>(_chunks.size()); }
  LassoChunk* GetLassoChunk() const { return _lassoChunk.Get(); }
  bool HasLassoChunk() const { return _lassoChunk.Get() != nullptr; }
  bool IsSoloLassoChunkedLevel() const { return HasLassoChunk() && _chunks.size() == 1; }
  // The finish trigger of the last entry.
  FinishTrigger* GetFinishTrigger() const;
  // Called by each big ball when it starts.
  void RegisterBigBall(Ref<BigBall> ball);

  // Used while the level is built.
  void SetLassoChunk(LassoChunk* chunk);
  void AddChunkInfo(const ChunkInfo& info) { _chunks.push_back(info); }

 private:
  Ref<LassoChunk> _lassoChunk;
  std::vector<ChunkInfo> _chunks;
};

}  // namespace cf
