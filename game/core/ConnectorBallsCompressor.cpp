/*
 * Shrinks balls between a connector's intake and outlet, and keeps the ids of those inside. An
 * intake hit leads through BallOf to Add, and only a newly added ball raises OnBallEntered; an
 * outlet hit takes the ball off the list and restores its radius. The active switch gates the
 * intake alone, so balls already inside still leave at normal size.
 */
#include "game/core/ConnectorBallsCompressor.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/core/ChunkConnector.h"
#include "game/core/CollisionDetector.h"

namespace cf {
namespace {

// Enough for every ball of a level, so that the set never grows during play.
constexpr std::size_t kReservedBalls = 256;

// The ball behind a collider: the collider's own object, or the object of the body it belongs to.
SmallBall* BallOf(Collider2D* collider, bool& onBallLayer) {
  onBallLayer = false;
  if (!collider) return nullptr;
  SceneObject* obj = collider->GetObject();
  SceneObject* bodyObj = collider->BodyObject();
  onBallLayer = BallLayersUtil::HasBallLayer(*obj) || (bodyObj && BallLayersUtil::HasBallLayer(*bodyObj));
  if (!onBallLayer) return nullptr;
  if (SmallBall* b = obj->GetComponent<SmallBall>()) return b;
  return bodyObj ? bodyObj->GetComponent<SmallBall>() : nullptr;
}

}  // namespace

ConnectorBallsCompressor::ConnectorBallsCompressor(ChunkConnector* connector) : _connector(connector) {
  _ballsInConnector.reserve(kReservedBalls);
  if (!connector) return;
  // The handlers capture this, which stays valid when the owning unique_ptr is moved to the
  // connector.
  if (CollisionDetector* intake = connector->entranceDetector.Get())
    _intake = intake->SetTriggerListeners([this](Collider2D* c) { OnIntakeEnter(c); }, nullptr);
  if (CollisionDetector* outlet = connector->exitDetector.Get())
    _outlet = outlet->SetTriggerListeners([this](Collider2D* c) { OnOutletEnter(c); }, nullptr);
}

ConnectorBallsCompressor::~ConnectorBallsCompressor() = default;

bool ConnectorBallsCompressor::IsCompressed(const SmallBall* ball) const {
  return ball &&
         std::find(_ballsInConnector.begin(), _ballsInConnector.end(), ball->Id()) != _ballsInConnector.end();
}

bool ConnectorBallsCompressor::Add(SmallBall* ball) {
  // A ball already inside is refused, so a second hit neither shrinks it again nor counts it
  // twice.
  if (IsCompressed(ball)) return false;
  _ballsInConnector.push_back(ball->Id());
  ball->ScaleColliderRadius(CompressRate);
  return true;
}

bool ConnectorBallsCompressor::Remove(const SmallBall* ball) {
  auto it = std::find(_ballsInConnector.begin(), _ballsInConnector.end(), ball->Id());
  if (it == _ballsInConnector.end()) return false;
  *it = _ballsInConnector.back();
  // The last id has filled the gap, as order does not matter: taking 4 from 4, 7, 9 leaves 9, 7.
  _ballsInConnector.pop_back();
  return true;
}

// Raises no OnBallEntered, so these balls add nothing to the collected count here, and works while
// the compressor is inactive.
void ConnectorBallsCompressor::RegisterCompressedBalls(const std::vector<SmallBall*>& balls) {
  for (SmallBall* b : balls)
    if (b) Add(b);
}

void ConnectorBallsCompressor::OnIntakeEnter(Collider2D* other) {
  if (!_active || !other) return;
  bool onBallLayer = false;
  SmallBall* ball = BallOf(other, onBallLayer);
  if (onBallLayer) {
    // A ball-layer body without a small ball (a bubble's sphere) is neither a ball nor a stranger.
    if (ball && Add(ball)) OnBallEntered.Raise(ball);
    return;
  }
  OnNonBallEntered.Raise(other);
}

void ConnectorBallsCompressor::OnOutletEnter(Collider2D* other) {
  bool onBallLayer = false;
  SmallBall* ball = BallOf(other, onBallLayer);
  // Only balls in the list are reset; others pass the outlet unchanged.
  if (ball && Remove(ball)) ball->ResetColliderRadius();
}

}  // namespace cf
