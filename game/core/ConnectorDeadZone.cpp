#include "game/core/ConnectorDeadZone.h"

#include <limits>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/core/MechanicContracts.h"

namespace cf {
namespace {

// A collider's body object carries the ball or border component when the collider sits on a child.
SceneObject* OwnerOf(Collider2D* c) {
  if (!c) return nullptr;
  SceneObject* body = c->BodyObject();
  return body ? body : c->GetObject();
}

}  // namespace

void ConnectorDeadZone::Awake() {
  _borderLayer = Layers::NameToLayer(LayerNames::Border);
}

void ConnectorDeadZone::OnTriggerEnter2D(Collider2D* other) {
  HandleEnter(OwnerOf(other));
}

void ConnectorDeadZone::OnTriggerStay2D(Collider2D* other) {
  HandleStay(OwnerOf(other));
}

void ConnectorDeadZone::HandleEnter(SceneObject* other) {
  if (!other || other->IsDestroying()) return;
  if (BallLayersUtil::HasBallLayer(*other)) {
    if (SmallBall* ball = other->GetComponent<SmallBall>()) {
      const Vec3 from = GetTransform().Position();
      const Vec3 to = other->GetTransform().Position();
      ball->Pop(Vec2(to.x - from.x, to.y - from.y));
    }
    return;
  }
  Explosive* bomb = FindExplosive(other);
  if (bomb && !bomb->IsExplosionTriggered()) {
    bomb->BlockActivation();
    bomb->Explode(false);
  }
}

void ConnectorDeadZone::HandleStay(SceneObject* other) {
  if (!other || other->IsDestroying() || _borderLayer < 0 || other->Layer() != _borderLayer) return;
  CuttableBorder* border = other->GetComponent<CuttableBorder>();
  if (!border || !border->CheckingBorderWithoutAnchors()) return;
  // Cut at the line's point nearest the zone. (Cutting at the first vertex of the outline would
  // land on the line's tip and remove nothing, so a falling line would plug the connector.)
  const Vec3 zone = GetTransform().Position();
  const Transform& bt = border->BorderTransform();
  Vec2 cut(0.0f);
  float best = std::numeric_limits<float>::max();
  for (const Vec2& p : border->EdgePoints()) {
    const Vec3 w = bt.TransformPoint(Vec3(p, 0.0f));
    const float d = (w.x - zone.x) * (w.x - zone.x) + (w.y - zone.y) * (w.y - zone.y);
    if (d < best) {
      best = d;
      cut = Vec2(w.x, w.y);
    }
  }
  border->CutBorder(cut);
}

}  // namespace cf
