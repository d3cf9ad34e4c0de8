#pragma once
// The small contracts between level mechanics and the objects they act on. A mechanic finds the
// contract on the object it touched (GetComponent<BombInteractable>() and the like) and talks to
// it through the operation alone, so a ball, a balk and a bomb can answer the same blast.
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class SceneObject;
class Transform;

// Hit by the blast of a bomb at `bombPosition` (world).
class BombInteractable {
 public:
  virtual ~BombInteractable() = default;
  virtual void OnBombExplosion(Vec2 bombPosition) = 0;
};

// Hit by the blast of a rocket at `rocketPosition` (world).
class RocketInteractable {
 public:
  virtual ~RocketInteractable() = default;
  virtual void OnRocketExplosion(Vec2 rocketPosition) = 0;
};

// Swallowed by a black hole at `holePosition` (world) pulling at `suctionSpeed` units per second.
class BlackHoleTrigger {
 public:
  virtual ~BlackHoleTrigger() = default;
  virtual void SetBlackHoleTrigger(Vec3 holePosition, float suctionSpeed) = 0;
};

// Counts hits on a breakable balk.
class BrokenBalkTrigger {
 public:
  virtual ~BrokenBalkTrigger() = default;
  virtual int GetPointsOnBalkHit() = 0;
};

// Marker: fans push it, and the reach rays of fans, tubes and flamethrowers pass through it.
class FanTrigger {
 public:
  virtual ~FanTrigger() = default;
};

// A bomb as the connectors and the cup see it: falling in with the balls, it is exploded, with or
// without damage, or kept from lighting.
class Explosive {
 public:
  virtual ~Explosive() = default;
  virtual bool IsExplosionTriggered() const = 0;
  virtual void BlockActivation() = 0;
  virtual void Explode(bool dealDamage) = 0;
};

// The explosive on `object` when the object is on the "Bomb" layer and carries one; else null.
Explosive* FindExplosive(const SceneObject* object);

// A drawn border as what cuts it sees it (a connector's dead zone cuts a line that hangs on no
// anchor): its outline in its own space, its transform, and a cut at a world point.
class CuttableBorder {
 public:
  virtual ~CuttableBorder() = default;
  virtual bool CheckingBorderWithoutAnchors() const = 0;
  virtual const std::vector<Vec2>& EdgePoints() const = 0;
  virtual const Transform& BorderTransform() const = 0;
  virtual void CutBorder(Vec2 cutPoint) = 0;
};

// Marker: a bomb explodes when it touches it.
class BombTrigger {
 public:
  virtual ~BombTrigger() = default;
};

// Switched off for good once play has moved on from its chunk (PostChunkDeactivator).
class Deactivatable {
 public:
  virtual ~Deactivatable() = default;
  virtual void Deactivate() = 0;
};

// A part that turns itself a quarter turn clockwise when a rotating mechanic turns the object it
// sits on (a tube keeps its ends lined up with what it connects).
class MechanicsRotatorInteraction {
 public:
  virtual ~MechanicsRotatorInteraction() = default;
  virtual void Rotate90R() = 0;
};

}  // namespace cf
