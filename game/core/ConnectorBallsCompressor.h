#pragma once
// Squeezes the balls inside a connector so that a crowd passes the narrow funnel, and reports the
// balls that pass its intake. A ball that enters the intake while the compressor is active joins
// the squeezed set (its collider radius scaled by CompressRate) and is reported once; it leaves
// the set, back at normal size, through the outlet, whether the compressor is active or not.
//
// The compressor takes over the intake and outlet relays of its connector: the one created last
// on a connector owns them. It is a plain object; once it is destroyed the relays it set are
// removed.
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Object.h"

namespace cf {

class ChunkConnector;
class SmallBall;
class Collider2D;

class ConnectorBallsCompressor {
 public:
  static constexpr float CompressRate = 0.6f;

  explicit ConnectorBallsCompressor(ChunkConnector* connector);
  ~ConnectorBallsCompressor();
  ConnectorBallsCompressor(const ConnectorBallsCompressor&) = delete;
  ConnectorBallsCompressor& operator=(const ConnectorBallsCompressor&) = delete;

  void SetActive(bool active) { _active = active; }
  bool IsActive() const { return _active; }
  // Balls spawned inside the connector (a run that starts mid-level): squeezed at once, and not
  // reported, so that they leave through the outlet at normal size without being counted.
  void RegisterCompressedBalls(const std::vector<SmallBall*>& balls);
  bool IsCompressed(const SmallBall* ball) const;
  std::size_t CompressedBallsCount() const { return _ballsInConnector.size(); }

  // A small ball passed the intake (once per stay in the set).
  Event<SmallBall*> OnBallEntered;
  // Something that is not a small ball passed the intake (bombs, lines, mechanics).
  Event<Collider2D*> OnNonBallEntered;

  // The relays' entry points (public for tests that drive a connector without physics).
  void OnIntakeEnter(Collider2D* other);
  void OnOutletEnter(Collider2D* other);

 private:
  bool Add(SmallBall* ball);
  bool Remove(const SmallBall* ball);

  Ref<ChunkConnector> _connector;
  // Squeezed balls by identity: an id never names another object, so a ball destroyed inside
  // the connector cannot be mistaken for a new one at the same address.
  std::vector<ObjectId> _ballsInConnector;
  bool _active = false;
  // The relays' listeners, set on the connector's detectors while this compressor lives.
  Subscription _intake;
  Subscription _outlet;
};

}  // namespace cf
