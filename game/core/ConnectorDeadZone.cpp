#include "game/core/ConnectorDeadZone.h"

#include "engine/physics/Collider2D.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/drawing/BorderObject.h"
#include "game/mechanics/Bomb.h"
#include "game/meta/GameUtils.h"

namespace cf {
namespace {

// A collider's body object carries the ball or border component when the collider sits on a child.
SceneObject* OwnerOf(Collider2D* c) {
  if (!c) return nullptr;
  SceneObject* body = c->BodyObject();
  return body ? body : c->GetObject();
}

}  // namespace

void ConnectorDeadZone::Awake() { _borderLayer = Layers::NameToLayer(LayerNames::Border); }

void ConnectorDeadZone::OnTriggerEnter2D(Collider2D* other) { HandleEnter(OwnerOf(other)); }

void ConnectorDeadZone::OnTriggerStay2D(Collider2D* other) { HandleStay(OwnerOf(other)); }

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
  Bomb* bomb = nullptr;
  if (GameUtils::IsBomb(other, bomb) && !bomb->IsExplosionTriggered()) {
    bomb->BlockActivation();
    bomb->Explode(false);
  }
}

void ConnectorDeadZone::HandleStay(SceneObject* other) {
  if (!other || other->IsDestroying() || _borderLayer < 0 || other->Layer() != _borderLayer) return;
  BorderObject* border = other->GetComponent<BorderObject>();
  if (!border || !border->CheckingBorderWithoutAnchors()) return;
  const Vec3 p = border->GetPolyColliderPoint();
  border->CutBorder(Vec2(p.x, p.y));
}

}  // namespace cf
