/*
 * Counts a brick's hits and shows them: a small ball's collision pushes the ball back, plays the
 * sound and goes to CountHit, which picks Flash or Remove. Both work on fadeMaterial, origColor
 * and the two tweens, so Remove kills the tweens before it restores the colour. _destroyPending
 * marks the short shrink at the end: balls still bounce off then, but the brick neither flashes
 * nor starts its removal again.
 */
#include "game/mechanics/BrickElement.h"

#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallUtils.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {

void BrickMaterialGroup::Describe(Fields<BrickMaterialGroup>& f) {
  f.Field("simpleMaterial", &BrickMaterialGroup::simpleMaterial)
      .Field("transparentMaterial", &BrickMaterialGroup::transparentMaterial);
}

void BrickElement::Describe(Fields<BrickElement>& f) {
  f.Field("collisionCount", &BrickElement::collisionCount)
      .AtLeast(1)
      .Field("force", &BrickElement::force)
      .Field("scaleFrameTime", &BrickElement::scaleFrameTime)
      .AtLeast(0.0f)
      .Field("elementMesh", &BrickElement::elementMesh)
      .Field("collisionMesh", &BrickElement::collisionMesh)
      .Field("elementRenderer", &BrickElement::elementRenderer)
      .Field("collisionRenderer", &BrickElement::collisionRenderer)
      .Field("brickMaterialGroups", &BrickElement::brickMaterialGroups)
      .Field("defaultMaterial", &BrickElement::defaultMaterial)
      .Field("explosion", &BrickElement::explosion);
}

void BrickElement::Awake() {
  _shaderPropColor = Shader::PropertyToID("_LightColor");
  if (!brickMaterialGroups.empty()) {
    // The upper bound is exclusive, so size() fits as it is: three groups give index 0, 1 or 2.
    const BrickMaterialGroup& g = brickMaterialGroups[static_cast<std::size_t>(
        Random::Range(0, static_cast<int>(brickMaterialGroups.size())))];
    if (Renderer* r = elementRenderer.Get(); r && g.simpleMaterial) r->SetSharedMaterial(g.simpleMaterial);
    if (Renderer* r = collisionRenderer.Get(); r && g.transparentMaterial)
      r->SetSharedMaterial(g.transparentMaterial);
  }
  // Must follow the material swap above: this fetches the renderer's own copy, and taken earlier
  // it would be a copy of the old material. origColor then holds the drawn group's colour, which
  // the flash returns to and the burst uses.
  if (Renderer* r = collisionRenderer.Get()) fadeMaterial = r->GetMaterial();
  if (fadeMaterial) origColor = fadeMaterial->GetColor(_shaderPropColor);
  if (SceneObject* fx = explosion ? explosion->GetObject() : nullptr) fx->SetActive(false);
}

void BrickElement::Start() {
  if (GameManager* gm = GameManager::Instance()) _soundsManager = gm->GetSoundManager();
}

void BrickElement::OnCollisionEnter2D(const Collision2D& collision) {
  SceneObject* other = collision.GetObject();
  if (!other || other->IsDestroying() || !BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* ball = hazards::FindOnCollider<SmallBall>(collision.collider);
  if (!ball) return;
  ball->TemporaryDisableCollisionWithBalls();
  // The normal points from the ball into the brick, hence the minus: for a ball landing on top it
  // is (0, -1), and a force of 15 gives the impulse (0, 15). Without a contact there is no normal
  // to read, so the push is skipped.
  if (Body2D* body = ball->GetBody(); body && collision.contactCount > 0)
    body->AddForce(-force * collision.contacts[0].normal, ForceMode2D::Impulse);
  if (SoundsManager* sounds = _soundsManager.Get()) sounds->PlayBrick();
  CountHit();
}

// With a count of 3, two hits leave 2 and 1 and flash; the third leaves 0 and removes the brick.
// Hits during the shrink take the count below zero, but _destroyPending sends them to Flash, which
// returns at once, so Remove runs once.
void BrickElement::CountHit() {
  --collisionCount;
  if (collisionCount > 0 || _destroyPending) {
    Flash();
    return;
  }
  isCollisionCountEmpty = true;
  Remove();
}

void BrickElement::Flash() {
  // One flash at a time: a second one starting in mid-swell would take the enlarged scale for the
  // resting one and leave the mesh too big.
  if (_scaleTween.IsActive() || _destroyPending) return;
  SceneObject* meshObj = collisionMesh.Get();
  if (!meshObj) return;
  Transform* mesh = &meshObj->GetTransform();
  const Vec3 scale = mesh->LocalScale();
  Ref<BrickElement> self(this);
  if (fadeMaterial) {
    Color clear = origColor;
    clear.a = 0.0f;
    const int prop = _shaderPropColor;
    Material* m = fadeMaterial;
    // The lambdas hold the material as a raw pointer, so the link is needed to end the tween
    // together with the brick.
    _colorTween = Tweens::To([m, prop] { return m->GetColor(prop); },
                             [m, prop](Color c) { m->SetColor(prop, c); }, clear, scaleFrameTime)
                      .SetEase(ease)
                      .SetLink(this);
  }
  // The mesh swells while its colour fades out over the same time; at the end both snap back in
  // one step, ready for the next flash.
  _scaleTween = Tweens::Scale(*mesh, scale * Vec3(1.4f, 1.8f, 1.4f), scaleFrameTime)
                    .SetEase(ease)
                    .OnComplete([self, scale] {
                      BrickElement* b = self.Get();
                      if (!b) return;
                      if (b->fadeMaterial) b->fadeMaterial->SetColor(b->_shaderPropColor, b->origColor);
                      if (SceneObject* m = b->collisionMesh.Get()) m->GetTransform().SetLocalScale(scale);
                    });
}

void BrickElement::Remove() {
  _destroyPending = true;
  _scaleTween.Kill();
  _colorTween.Kill();
  if (ParticleSystem* fx = explosion.Get()) {
    // Uses the stored colour, since the material itself may be half faded by a flash at this
    // moment.
    BallUtils::ColorizeParticleSystem(*fx, origColor);
    SceneObject* o = fx->GetObject();
    o->GetTransform().SetParent(nullptr, true);
    o->SetActive(true);
    fx->Play();
    // A particle born at the very end of the emission still needs its full lifetime: a duration of
    // 1 s and a lifetime of up to 0.5 s give 1.6 s.
    Destroy(o, fx->duration + fx->startLifetime.max + 0.1f);
  }
  // Killing the colour tween skips its reset and can leave the material partly transparent, so the
  // colour is put back by hand.
  if (fadeMaterial) fadeMaterial->SetColor(_shaderPropColor, origColor);
  Ref<SceneObject> obj(GetObject());
  if (SceneObject* mesh = elementMesh.Get()) {
    Tweens::Scale(mesh->GetTransform(), 0.0f, RemoveSeconds).OnComplete([obj] {
      if (SceneObject* o = obj.Get()) Destroy(o);
    });
  }
  // Also without a mesh to shrink, and should the shrink lose its target first.
  Destroy(GetObject(), RemoveSeconds + 0.05f);
}

}  // namespace cf
