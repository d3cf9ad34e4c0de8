/*
 * Waits grey until a small ball hits it, then swells, takes on that ball's colour and bursts.
 * Start applies the inactive material, OnCollisionEnter2D checks the contact and starts
 * BurstRoutine, and one tween there drives scale, collider, colour and sound. When the tween ends,
 * the routine makes the splashes, raises OnExplosion and uses the helpers shared with BigBall to
 * create and push the small balls.
 */
#include "game/balls/BigInactiveBall.h"

#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenWait.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/BigBall.h"
#include "game/balls/SmallBall.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/GameManager.h"
#include "game/feedback/SoundsManager.h"

namespace cf {

void BigInactiveBall::Describe(Fields<BigInactiveBall>& f) {
  // At most a thousand balls a burst: the level budget is some hundreds, and the level result adds
  // these counts up.
  f.Field("ballsAmount", &BigInactiveBall::ballsAmount)
      .Range(0, 1000)
      .Field("collider", &BigInactiveBall::collider)
      .Field("meshRenderer", &BigInactiveBall::meshRenderer)
      .Field("splashTemplate0", &BigInactiveBall::splashTemplate0)
      .Field("splashTemplate1", &BigInactiveBall::splashTemplate1);
}

void BigInactiveBall::Awake() {
  if (!collider) collider = GetComponent<CircleCollider2D>();
  if (!meshRenderer) meshRenderer = GetComponentInChildren<MeshRenderer>(true);
}

void BigInactiveBall::Start() {
  if (GameManager* gm = GameManager::Instance()) _soundsManager = gm->GetSoundManager();
  // Grey like every waiting ball until it bursts.
  if (BallsMaterialManager* looks = BallsMaterialManager::Inst(); looks && looks->GetInactiveMaterial())
    if (MeshRenderer* r = meshRenderer.Get(); r && !_activated)
      r->SetSharedMaterial(looks->GetInactiveMaterial());
}

void BigInactiveBall::OnCollisionEnter2D(const Collision2D& collision) {
  if (_activated) return;
  SceneObject* other = collision.GetObject();
  if (!other || !BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* ball = other->GetComponent<SmallBall>();
  if (!ball) return;
  // Set before the routine starts, so several balls touching in the same step still cause a single
  // burst.
  _activated = true;
  const SmallBallStyle* style = ball->GetStyle();
  // A ball without a style turns the big ball white.
  StartRoutine(BurstRoutine(style ? style->ObtainColorForEffects() : Color::White()));
}

Routine BigInactiveBall::BurstRoutine(Color targetColor) {
  Transform& t = GetTransform();
  const float s = t.LocalScale().x;
  const float e = 2.0f * s;
  const int lightColor = BallsMaterialManager::LightColor();
  // This grey is the fallback for when there is no inactive material to read the colour from.
  Color startColor = Color(0.7f, 0.7f, 0.7f, 1.0f);
  if (BallsMaterialManager* looks = BallsMaterialManager::Inst(); looks && looks->GetInactiveMaterial())
    startColor = looks->GetInactiveMaterial()->GetColor(lightColor);
  MeshRenderer* r = meshRenderer.Get();
  Material* material = r ? r->GetMaterial() : nullptr;
  Ref<BigInactiveBall> self(this);
  // The closure gets its own copy of this flag and changes that one, which is why the lambda is
  // mutable.
  bool soundPlayed = false;
  Tween swell =
      Tweens::Value(
          s, e, SwellDuration,
          [self, s, e, material, startColor, targetColor, lightColor, soundPlayed](float v) mutable {
            BigInactiveBall* b = self.Get();
            if (!b) return;
            b->GetTransform().SetLocalScale(Vec3(v));
            if (CircleCollider2D* c = b->collider.Get()) c->SetRadius(0.5f / (v / s));
            // Progress follows the scale and not the clock. From s = 1 to e = 2 the sound starts
            // once the scale passes 1.7, and the factor 1.3 below completes the colour change
            // early, at p of about 0.77.
            const float p = (v - s) / (e - s);
            if (p > 0.7f && !soundPlayed) {
              soundPlayed = true;
              if (SoundsManager* sounds = b->_soundsManager.Get()) sounds->BurstBalls(true);
            }
            if (material)
              material->SetColor(lightColor, Color::Lerp(startColor, targetColor, math::Clamp01(p * 1.3f)));
          })
          .SetEase(Ease::InCirc)
          .SetLink(this);
  co_await WaitFor(swell);

  const Vec3 position = t.Position();
  const Color color = material ? material->GetColor(lightColor) : targetColor;
  CreateBurstSplashes(*GetScene(), splashTemplate0, splashTemplate1, position, color);

  // Raised before the Destroy below, so listeners still get a live ball and can read its
  // ballsAmount.
  OnExplosion.Raise(this);

  BurstIntoSmallBalls(*GetScene(), t.Parent(), position, ballsAmount, "BigInactiveBall");
  Destroy(GetObject());
}

}  // namespace cf
