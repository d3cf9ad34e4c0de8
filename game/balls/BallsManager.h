#pragma once
// Owner of every small ball of the level. So far only the calls the level flow makes; creating,
// counting and destroying balls come with the balls feature.
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"

namespace cf {

class SmallBall;
class BorderChunk;
class Transform;
enum class BorderChunkOutput;

class BallsManager : public Component {
 public:
  // Raised once per ball when it leaves the inactive state.
  Event<SmallBall*> OnBallBecameActive;

  // The balls that start a run directly in a border chunk, entering through `prevOutput`.
  std::vector<SmallBall*> InstantiateBallsForBorderPart(int ballsAmount, Transform* root, BorderChunk* borderChunk,
                                                        BorderChunkOutput prevOutput, bool startFromMidPart);
};

}  // namespace cf
