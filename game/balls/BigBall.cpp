/*
 * Runs a big ball from its first look to its burst, and holds the burst helpers that the grey big
 * ball calls too. Start picks the material and registers the ball with the level, and then the
 * ball waits for outside calls. ShowFailureState only flashes it, while Explode starts a routine
 * that swells it, makes the splashes, calls the listener, releases the small balls and destroys
 * the object. BurstIntoSmallBalls finds a manager, has it create the balls and hands them to
 * ReleaseSmallBalls.
 */
#include "game/balls/BigBall.h"

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenWait.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/BallUtils.h"
#include "game/balls/BallsManager.h"
#include "game/balls/ObjectsSizeSettings.h"
#include "game/balls/SmallBall.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/feedback/SoundsManager.h"

namespace cf {

int BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;

namespace {
constexpr float kReleaseImpulse = 9.0f;
constexpr float kGrowDuration = 0.8f;
}  // namespace

void CreateBurstSplashes(Scene& scene, const TemplateRef& a, const TemplateRef& b, Vec3 position,
                         const Color& color) {
  for (const TemplateRef* ref : {&a, &b}) {
    if (!ref->IsSet()) continue;
    const Template* t = ref->Get();
    if (!t) continue;
    SceneObject* obj = Instantiate(scene, *t, position, Quat(1, 0, 0, 0), nullptr);
    if (!obj) continue;
    std::vector<ParticleSystem*> systems;
    obj->GetComponentsInChildren<ParticleSystem>(systems, true);
    // The object must outlast its slowest particles, so the longest sum of delay, duration and
    // lifetime wins. Two systems with 0.1 + 1 + 0.5 and 0 + 0.5 + 2 give 1.6 and 2.5, so it goes
    // after 2.5 seconds.
    float life = 0.0f;
    for (ParticleSystem* s : systems) {
      BallUtils::ColorizeParticleSystem(*s, color);
      life = std::max(life, s->startDelay.max + s->duration + s->startLifetime.max);
    }
    // Without particle systems life stays 0 and the object is kept for two seconds.
    Destroy(obj, life > 0.0f ? life : 2.0f);
  }
}

void ReleaseSmallBalls(const std::vector<SmallBall*>& balls, Vec3 bigBallPosition) {
  const ObjectsSizeSettings& sizes = *ObjectsSizeSettings::Current;
  for (SmallBall* ball : balls) {
    ball->SetBallScale(sizes.SmallBallSpawnScale);
    const float target = Random::Range(sizes.SmallBallMinScale, sizes.SmallBallMaxScale);
    // The tween holds a Ref, not the raw pointer, because a ball can be popped or removed while it
    // is still growing.
    Ref<SmallBall> ref(ball);
    Tweens::Value(sizes.SmallBallSpawnScale, target, kGrowDuration,
                  [ref](float v) {
                    if (SmallBall* b = ref.Get()) b->SetBallScale(v);
                  })
        .SetEase(Ease::OutCirc)
        .SetLink(ball);
    if (Body2D* body = ball->GetBody()) {
      const Vec3 p = ball->GetTransform().Position();
      // The offset is not normalised, so the push grows with distance: a ball 0.5 to the right
      // gets an impulse of 4.5, and one exactly at the centre gets none.
      body->AddForce(kReleaseImpulse * Vec2(p.x - bigBallPosition.x, p.y - bigBallPosition.y),
                     ForceMode2D::Impulse);
    }
  }
}

void BurstIntoSmallBalls(Scene& scene, Transform* parent, Vec3 position, int count, const char* who) {
  GameManager* gm = GameManager::Instance();
  BallsManager* manager = gm ? gm->GetBallsManager() : nullptr;
  if (!manager) manager = scene.FindComponentOfType<BallsManager>();
  if (!manager) {
    Log::Error(std::string(who) + ": no balls manager in the scene; the burst releases no balls");
    return;
  }
  const std::vector<SmallBall*> balls = manager->CreateBallsOnBigBallExplosion(
      parent, position, count, BallsManager::ObtainSelectedBallStyles());
  ReleaseSmallBalls(balls, position);
}

void BigBall::Describe(Fields<BigBall>& f) {
  f.Field("collider", &BigBall::collider)
      .Field("meshRenderer", &BigBall::meshRenderer)
      .Field("splashTemplate0", &BigBall::splashTemplate0)
      .Field("splashTemplate1", &BigBall::splashTemplate1);
}

BigBall::BigBall() : _shaderPropColor(BallsMaterialManager::LightColor()) {}

void BigBall::Awake() {
  if (!collider) collider = GetComponent<CircleCollider2D>();
  if (!meshRenderer) meshRenderer = GetComponentInChildren<MeshRenderer>(true);
}

void BigBall::Start() {
  Transform& t = GetTransform();
  const Vec3 p = t.LocalPosition();
  t.SetLocalPosition(Vec3(p.x, p.y, 0.5f));
  if (BallsMaterialManager* looks = BallsMaterialManager::Inst()) {
    _material = looks->ObtainBigBallMaterial();
    if (_material.Material)
      if (MeshRenderer* r = meshRenderer.Get()) r->SetSharedMaterial(_material.Material);
  }
  // Without a material from the manager the renderer's own becomes the reference, so the failure
  // flash still has a normal colour to return to.
  if (!_material.Material)
    if (MeshRenderer* r = meshRenderer.Get()) _material.Material = r->SharedMaterial();
  if (GameManager* gm = GameManager::Instance()) {
    _soundsManager = gm->GetSoundManager();
    if (ChunkedLevel* level = gm->GetLevelInfo()) level->RegisterBigBall(this);
  }
}

void BigBall::SetInsideLasso() {
  _insideLasso = true;
  OnInsideLassoEvent.Raise();
}

// The flash is two red pulses in four steps of 0.175 seconds, so with a delay of 1 second it ends,
// and the sound plays, at 1.7 seconds. Without a renderer or material only the event is raised.
void BigBall::ShowFailureState(float delay) {
  OnFailureStateEvent.Raise();
  MeshRenderer* r = meshRenderer.Get();
  Material* m = r ? r->GetMaterial() : nullptr;
  if (!m) return;
  const int prop = _shaderPropColor;
  const Color red(1, 0, 0, 1);
  // Read from the shared material and not from the instance being tinted, so a flash that starts
  // during another one still ends on the normal colour.
  const Color normal = _material.Material ? _material.Material->GetColor(prop) : m->GetColor(prop);
  // The material instance lives as long as the renderer, and the tweens are linked to it.
  auto get = [m, prop] { return m->GetColor(prop); };
  auto set = [m, prop](Color c) { m->SetColor(prop, c); };
  Ref<SoundsManager> sounds = _soundsManager;
  Sequence seq = Tweens::NewSequence();
  seq.AppendInterval(delay)
      .Append(Tweens::To(get, set, red, FlashStepDuration))
      .Append(Tweens::To(get, set, normal, FlashStepDuration))
      .Append(Tweens::To(get, set, red, FlashStepDuration))
      .Append(Tweens::To(get, set, normal, FlashStepDuration).SetEase(Ease::OutCirc));
  seq.SetLink(r).OnComplete([sounds] {
    if (SoundsManager* s = sounds.Get()) s->FailureState();
  });
}

void BigBall::Explode(std::function<void()> listener) {
  // A ball bursts once, even when the lasso and a skipped chunk both ask.
  if (_exploding) return;
  // Set before the routine starts. A later call returns above, and its listener is dropped without
  // being called.
  _exploding = true;
  _listener = std::move(listener);
  StartRoutine(ExplodeRoutine());
}

Routine BigBall::ExplodeRoutine() {
  Transform& t = GetTransform();
  const float s = t.LocalScale().x;
  Ref<BigBall> self(this);
  Tween swell = Tweens::Value(s, 2.0f * s, SwellDuration,
                              [self, s](float v) {
                                BigBall* b = self.Get();
                                if (!b) return;
                                b->GetTransform().SetLocalScale(Vec3(v));
                                // The radius is local, so it shrinks as the scale grows: with s =
                                // 1 and v = 2 it is 0.25, which the scale turns back into 0.5 in
                                // the world. This relies on a resting radius of 0.5 and a starting
                                // scale other than zero.
                                if (CircleCollider2D* c = b->collider.Get()) c->SetRadius(0.5f / (v / s));
                              })
                    .SetEase(Ease::InCirc)
                    .SetLink(this);
  OnFinalEvent.Raise();
  co_await WaitFor(swell);

  const Vec3 position = t.Position();
  Color color = Color::White();
  if (MeshRenderer* r = meshRenderer.Get())
    if (Material* m = r->GetMaterial()) color = m->GetColor(_shaderPropColor);
  CreateBurstSplashes(*GetScene(), splashTemplate0, splashTemplate1, position, color);
  if (SoundsManager* sounds = _soundsManager.Get()) sounds->BurstBalls(false);

  if (_listener) {
    // Moved out first, so the member is already empty while the listener runs and its captures are
    // released right after the call.
    auto listener = std::move(_listener);
    _listener = nullptr;
    listener();
  }

  // The small balls go under this ball's parent and not under the ball itself, so the Destroy
  // below does not take them with it.
  BurstIntoSmallBalls(*GetScene(), t.Parent(), position, SmallBallsCapacity, "BigBall");
  Destroy(GetObject());
}

}  // namespace cf
