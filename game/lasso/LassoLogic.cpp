/*
 * Decides how a squeezing lasso ends. Init sorts the big balls into caught and outside and follows
 * the phase; Update then looks each frame for a chain cutting into a ball or for one touching
 * group that includes the anchor. Either starts the burst, and the first ball to finish its swell
 * reports the result through the lasso game controller. Two flags, one for the burst started and
 * one for the explosion handled, keep each step from running twice.
 */
#include "game/lasso/LassoLogic.h"

#include "engine/physics/Body2D.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BigBall.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/lasso/ILassoGameController.h"
#include "game/lasso/LassoBalls.h"
#include "game/lasso/LassoElement.h"
#include "game/lasso/LassoGameController.h"
#include "game/lasso/LassoObject.h"
#include "game/lasso/LassoStartPoint.h"

namespace cf {

// The game manager's controller comes first; the one on this object serves when there is no
// manager or it has none.
ILassoGameController* LassoLogic::Controller() const {
  if (GameManager* gm = GameManager::Instance())
    if (ILassoGameController* c = gm->GetLassoGameController()) return c;
  return GetComponent<LassoGameController>();
}

void LassoLogic::Init(LassoObject& lasso, SessionData& session) {
  _lasso = &lasso;
  _sessionData = &session;
  anchor = lasso.anchorPin ? lasso.anchorPin->GetTransform().Position() : lasso.GetTransform().Position();
  std::vector<BigBall*> balls;
  LassoBalls::OfLassoChunk(*GetScene(), balls);
  _ballsInsideLasso.clear();
  _ballsOutsideLasso.clear();
  // The split is made once, here. OnExplosion later judges success by whether the outside list is
  // empty.
  for (BigBall* b : balls) (b->IsInsideLasso() ? _ballsInsideLasso : _ballsOutsideLasso).emplace_back(b);

  const std::size_t m = _ballsInsideLasso.size();
  _connections.assign(m, {});
  // A ball can list at most the anchor and the m - 1 other balls, so filling the table each frame
  // does not reallocate.
  for (std::vector<int>& list : _connections) list.reserve(m + 1);
  _linked.assign(m + 1, 0);
  _stack.reserve(m + 1);

  // The subscription below reports only later changes, so a squeeze already under way has to be
  // picked up by hand.
  _active = session.GetGameState() == GameState::LassoPhase &&
            session.GetLassoPhaseState() == LassoPhaseState::Squeeze;
  _phaseChanged = session.OnLassoPhaseStateChanged.Subscribe([this](LassoPhaseState s) {
    // Once the burst has started, a phase change can no longer switch the test back on.
    if (!_finished) _active = s == LassoPhaseState::Squeeze;
  });
}

void LassoLogic::Update() {
  if (!_active || _ballsInsideLasso.empty()) return;
  const int m = static_cast<int>(_ballsInsideLasso.size());
  for (const Ref<BigBall>& b : _ballsInsideLasso)
    if (!b) return;  // a ball that left the level cannot be pressed into the group
  if (ChainCutsIntoCaughtBall()) {
    ProcessMinSegmentsReached();
    return;
  }
  for (std::vector<int>& list : _connections) list.clear();

  // The anchor first, then every caught ball, except that a single ball only needs the anchor.
  const int lastCentre = m == 1 ? AnchorId : m - 1;
  // With one ball, centre 0 would have no other ball to compare with, `any` would stay false and
  // the burst would never come; so the loop then stops after the anchor.
  for (int centre = AnchorId; centre <= lastCentre; ++centre) {
    const Vec3 at = centre == AnchorId
                        ? anchor
                        : _ballsInsideLasso[static_cast<std::size_t>(centre)]->GetTransform().Position();
    const float reach = centre == AnchorId ? AnchorReach : 0.0f;
    bool any = false;
    for (int b = 0; b < m; ++b) {
      if (b == centre) continue;
      const Transform& t = _ballsInsideLasso[static_cast<std::size_t>(b)]->GetTransform();
      // The scale used is that of ball b, so contact can be one-way. With scales 2 and 3 and
      // centres 2.5 apart, the larger ball lists the smaller (2.5 < 3) but not the reverse. A ball
      // of scale 2 touches the anchor below 3.875.
      if (glm::length(at - t.Position()) < reach + t.LocalScale().x) {
        AddBallConnection(_connections, b, centre);
        any = true;
      }
    }
    // A centre that no ball reaches rules out the burst for this frame. This is stricter than the
    // search below, which takes ball 0 as linked from the start.
    if (!any) return;
  }
  if (CheckAllBallsAndAnchorAreConnected(_ballsInsideLasso, _connections)) FinishWithBallsExplosion();
}

bool LassoLogic::ChainCutsIntoCaughtBall() const {
  const LassoObject* lasso = _lasso.Get();
  if (!lasso) return false;
  const int links = lasso->ElementCount();
  for (const Ref<BigBall>& ref : _ballsInsideLasso) {
    const BigBall* ball = ref.Get();
    if (!ball) continue;
    const Transform& t = ball->GetTransform();
    const Vec3 c = t.Position();
    // A ball's scale is its diameter. A link lying on a ball has its centre line half the chain's
    // thickness off the surface; free balls pressed by the squeeze stay near that.
    const float radius = 0.5f * t.LocalScale().x;
    for (int i = 0; i < links; ++i) {
      const LassoElement* link = lasso->GetElement(i);
      if (!link) continue;
      const Vec3 p = link->GetTransform().Position();
      const float dx = p.x - c.x, dy = p.y - c.y;
      // Squared lengths save a root, and z is ignored. For a ball of scale 2 the radius is 1: a
      // link offset by (0.6, 0.6) gives 0.72 and cuts in, one at (0.8, 0.7) gives 1.13 and does
      // not.
      if (dx * dx + dy * dy < radius * radius) return true;
    }
  }
  return false;
}

void LassoLogic::AddBallConnection(Connections& connections, int ballId, int connectedBallId) {
  if (ballId < 0 || ballId >= static_cast<int>(connections.size())) return;
  connections[static_cast<std::size_t>(ballId)].push_back(connectedBallId);
}

// Depth-first search with its own stack, from a ball to the centres it lists. Marking before
// pushing means a ball is pushed at most once, so rings of touching balls end. The anchor is
// marked but not pushed, as it has no list of its own. `linkedBalls` needs one entry more than
// there are balls.
void LassoLogic::AddConnections(std::vector<char>& linkedBalls, const Connections& connections, int ballId) {
  // linkedBalls[0] is the anchor, linkedBalls[1 + i] ball i.
  _stack.clear();
  if (!linkedBalls[static_cast<std::size_t>(ballId + 1)]) {
    linkedBalls[static_cast<std::size_t>(ballId + 1)] = 1;
    _stack.push_back(ballId);
  }
  while (!_stack.empty()) {
    const int ball = _stack.back();
    _stack.pop_back();
    if (ball < 0 || ball >= static_cast<int>(connections.size())) continue;
    for (int centre : connections[static_cast<std::size_t>(ball)]) {
      char& in = linkedBalls[static_cast<std::size_t>(centre + 1)];
      if (in) continue;
      in = 1;
      if (centre != AnchorId) _stack.push_back(centre);
    }
  }
}

bool LassoLogic::CheckAllBallsAndAnchorAreConnected(const std::vector<Ref<BigBall>>& balls,
                                                    Connections& connections) {
  if (balls.empty()) return false;
  _linked.assign(balls.size() + 1, 0);
  // With lists 0: {anchor, 1} and 1: {0}, ball 0 marks the anchor and ball 1, all three entries
  // are set and the test passes. If neither listed the anchor, entry 0 would stay clear and it
  // would fail.
  AddConnections(_linked, connections, 0);
  for (char in : _linked)
    if (!in) return false;
  return true;
}

void LassoLogic::FinishWithBallsExplosion() {
  if (_finished) return;
  // Set before the balls are told to explode, so a min-length report during the swell cannot start
  // a second burst.
  _finished = true;
  // The callbacks run when a swell ends, by which time this component may be gone; the reference
  // lets them check.
  Ref<LassoLogic> self(this);
  for (const Ref<BigBall>& b : _ballsInsideLasso)
    if (BigBall* ball = b.Get())
      ball->Explode([self] {
        if (LassoLogic* logic = self.Get()) logic->OnExplosion();
      });
  if (ILassoGameController* c = Controller()) c->StopSqueezeLasso(false);
  if (GameManager* gm = GameManager::Instance())
    if (cf::HapticService* haptic = gm->HapticService()) haptic->MakeBallsBurst();
  _active = false;
  if (LassoObject* lasso = _lasso.Get())
    if (LassoStartPoint* face = lasso->ObtainLassoStartPoint()) face->SetSuccessState(SuccessBounceDelay);
}

void LassoLogic::OnExplosion() {
  if (_explosionHandled) return;
  _explosionHandled = true;
  const bool success = _ballsOutsideLasso.empty();
  ILassoGameController* c = Controller();
  // The burst looked like a success: the player must see that the loop missed a ball. The chain
  // flashes red and the run says why, unless an obstacle has already failed the lasso.
  if (!success && c && InSqueeze()) {
    // Set before BreakLasso(false), which reports the failure without naming a reason. InSqueeze
    // has already made sure that the session is there.
    _sessionData->SetFailReason(LevelFailReason::BigBallLeftOutside);
    c->StopSqueezeLasso(true);
  }
  if (c) c->BreakLasso(success);
  for (const Ref<BigBall>& b : _ballsOutsideLasso)
    if (BigBall* ball = b.Get()) ball->ShowFailureState(OutsideFlashDelay);
}

void LassoLogic::ProcessMinSegmentsReached() {
  if (_finished) return;
  if (!_ballsInsideLasso.empty()) {
    FinishWithBallsExplosion();
    return;
  }
  for (const Ref<BigBall>& b : _ballsOutsideLasso)
    if (BigBall* ball = b.Get()) ball->ShowFailureState(OutsideFlashDelay);
  // Named before the controller is called, because it fills in the hazard reason when the session
  // still says Unknown.
  if (InSqueeze()) _sessionData->SetFailReason(LevelFailReason::NothingCaught);
  if (ILassoGameController* c = Controller()) c->FailLassoWithoutBreak();
}

bool LassoLogic::InSqueeze() const {
  return _sessionData && _sessionData->IsLassoPhaseState(LassoPhaseState::Squeeze);
}

}  // namespace cf
