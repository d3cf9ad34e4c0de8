#pragma once
// A border chunk: a part of the level where the player draws a limited number of lines.
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/Chunk.h"

namespace cf {

template <class T>
class Fields;
class FinishTrigger;
class SmallBall;
class BigInactiveBall;

class BorderChunk : public Component, public Chunk {
 public:
  static void Describe(Fields<BorderChunk>& f);

  ChunkType GetChunkType() const override { return ChunkType::Border; }
  Component* GetBehaviour() override { return this; }

  // Called once per chunk when the level is prepared: from then on, balls that wake up and big
  // inactive balls that burst are no longer counted as waiting in this chunk.
  void Init();
  void AddInactiveBallsOnChunk(const std::vector<SmallBall*>& balls);
  void AddBigInactiveBallOnChunk(BigInactiveBall* ball);
  // Balls the chunk can still add to the count: waiting small balls plus the contents of big
  // inactive balls that have not burst.
  int GetInactiveBallsAmountOnChunk() const;

  int GetLinesAmount() const { return linesCount; }
  bool IsBallsTargetMultiplierUsed() const { return useBallsTargetMultiplier; }
  float GetBallsTargetMultiplier() const { return ballsTargetMultiplier; }
  FinishTrigger* GetFinishTrigger() const { return finishTrigger.Get(); }
  void SetFinishTrigger(FinishTrigger* trigger);

  float height = 0.0f;  // carried by templates for the editors; not read by the game
  BorderChunkInput input = BorderChunkInput::Center;
  BorderChunkOutput output = BorderChunkOutput::Center;
  Ref<FinishTrigger> finishTrigger;  // kept only on the last chunk of a level
  int linesCount = 1;                // the game allows at least 1
  bool useBallsTargetMultiplier = false;
  float ballsTargetMultiplier = 1.0f;

 private:
  void OnBallBecameActive(SmallBall* ball);
  void OnBigBallExploded(BigInactiveBall* ball);

  std::vector<Ref<SmallBall>> _inactiveBalls;
  std::vector<Ref<BigInactiveBall>> _bigInactiveBalls;
  Subscription _ballBecameActive;
  std::vector<Subscription> _bigBallExplosions;
};

}  // namespace cf
