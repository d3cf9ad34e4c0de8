#pragma once
// The success test of a lasso. While the lasso squeezes, every frame: do the caught big balls touch
// each other in one group that reaches the anchor? Then they burst. A chain squeezed to its
// shortest with a ball caught bursts too; with none caught the lasso fails. Around balls that
// cannot move, the shortest is where the chain starts to cut into them.
//
// Reach: the anchor counts as touching a ball whose centre is closer than 1.875 plus the ball's
// scale; two balls touch when their centres are closer than the scale of the one tested (a ball's
// scale is its diameter).
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

class BigBall;
class LassoObject;
class SessionData;

class LassoLogic : public Component {
 public:
  static constexpr float AnchorReach = 1.875f;
  static constexpr int AnchorId = -1;
  static constexpr float OutsideFlashDelay = 0.5f;
  static constexpr float SuccessBounceDelay = 0.5f;

  // Which centres each caught ball touches: entry b lists the centres (AnchorId or a ball index)
  // that ball b was found within reach of.
  using Connections = std::vector<std::vector<int>>;

  void Update() override;

  // Splits the lasso chunk's big balls into caught and left outside, remembers the anchor, and
  // follows the lasso state: the test runs exactly while the lasso squeezes.
  void Init(LassoObject& lasso, SessionData& session);
  Vec3 GetAnchor() const { return anchor; }

  void ProcessMinSegmentsReached();
  // True when a link of the chain has cut into a caught ball up to its centre line: the balls
  // cannot be pressed any further (they are fixed, or held by walls), so the chain is as short as
  // it can get around them. Squeezing on would only drag it through them.
  bool ChainCutsIntoCaughtBall() const;
  void FinishWithBallsExplosion();
  // Called by each caught ball when its swell ends; the first call ends the lasso.
  void OnExplosion();

  // True when every ball and the anchor are linked through touching balls, growing from ball 0.
  bool CheckAllBallsAndAnchorAreConnected(const std::vector<Ref<BigBall>>& balls, Connections& connections);
  void AddConnections(std::vector<char>& linkedBalls, const Connections& connections, int ballId);
  static void AddBallConnection(Connections& connections, int ballId, int connectedBallId);

  const std::vector<Ref<BigBall>>& BallsInsideLasso() const { return _ballsInsideLasso; }
  const std::vector<Ref<BigBall>>& BallsOutsideLasso() const { return _ballsOutsideLasso; }
  bool IsActive() const { return _active; }
  bool IsExplosionHandled() const { return _explosionHandled; }
  bool IsFinished() const { return _finished; }

  Vec3 anchor{0.0f};  // the anchor pin's world position when the lasso was made

 private:
  class ILassoGameController* Controller() const;
  // The lasso is still squeezing: no outcome has been reported yet.
  bool InSqueeze() const;

  std::vector<Ref<BigBall>> _ballsInsideLasso;
  std::vector<Ref<BigBall>> _ballsOutsideLasso;
  Ref<LassoObject> _lasso;
  bool _explosionHandled = false;
  bool _finished = false;  // the burst was started
  Ref<SessionData> _sessionData;
  bool _active = false;
  // Reused every frame: the connection table, the linked set (index 0 is the anchor, then the
  // balls) and the search stack.
  Connections _connections;
  std::vector<char> _linked;
  std::vector<int> _stack;
  Subscription _phaseChanged;
};

}  // namespace cf
