#pragma once
// The lasso chunk at the top of a level: the big balls the player catches with the lasso.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/Chunk.h"

namespace cf {

template <class T>
class Fields;
class BigBall;
class LassoStartPoint;

class LassoChunk : public Component, public Chunk {
 public:
  static void Describe(Fields<LassoChunk>& f);

  ChunkType GetChunkType() const override { return ChunkType::Lasso; }
  Component* GetBehaviour() override { return this; }
  void Awake() override;

  // The fixed point every lasso starts from, or null when the chunk has none.
  LassoStartPoint* GetStartPoint() const { return _startPoint.Get(); }
  // The big balls that registered themselves when they started.
  const std::vector<Ref<BigBall>>& GetBigBalls() const { return _bigBalls; }
  void RegisterBigBall(BigBall* ball);

  float height = 0.0f;  // carried by templates; not read by the game

 private:
  std::vector<Ref<BigBall>> _bigBalls;
  Ref<LassoStartPoint> _startPoint;
};

}  // namespace cf
