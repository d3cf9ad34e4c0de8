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

class LassoChunk : public Component, public Chunk {
 public:
  static void Describe(Fields<LassoChunk>& f);

  ChunkType GetChunkType() const override { return ChunkType::Lasso; }
  Component* GetBehaviour() override { return this; }

  // The big balls that registered themselves when they started. (The lasso finds the chunk's start
  // point among its children itself.)
  const std::vector<Ref<BigBall>>& GetBigBalls() const { return _bigBalls; }
  void RegisterBigBall(Ref<BigBall> ball);

  float height = 0.0f;  // carried by templates; not read by the game

 private:
  std::vector<Ref<BigBall>> _bigBalls;
};

}  // namespace cf
