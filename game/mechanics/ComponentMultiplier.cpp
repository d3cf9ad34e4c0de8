/*
 * Multiplies balls that enter the gate's area. OnAreaEnter filters the collider, puts the ball on
 * cooldown and queues a snapshot of it; Update then has AddBalls work through the queue within a
 * budget per frame, making each ball in SpawnOne. New balls go on cooldown too, or the gate that
 * made them would multiply them again. FixedUpdate runs the cooldowns down. The cooldown list and
 * its index of ids describe the same balls and must change together.
 */
#include "game/mechanics/ComponentMultiplier.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/ObjectsSizeSettings.h"
#include "game/balls/SmallBall.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/GameManager.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/CollisionDetector.h"
#include "game/mechanics/MechanicEffects.h"

namespace cf {
namespace {

BallsManager* Balls() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetBallsManager() : nullptr;
}

// Looks at direct children only and returns the first match, or null.
SceneObject* FindChild(SceneObject& obj, const char* name) {
  for (Transform* c : obj.GetTransform().Children())
    if (c->GetObject()->Name() == name) return c->GetObject();
  return nullptr;
}

// A new ball passes through what it touches for a moment, held where it was put, then falls.
Routine Materialise(Ref<SmallBall> ball) {
  co_await WaitSeconds(ComponentMultiplier::SpawnGhostSeconds);
  // The ball may have been destroyed during the wait, so it is looked up again through its Ref.
  SmallBall* b = ball.Get();
  if (!b) co_return;
  if (CircleCollider2D* c = b->Collider()) c->SetTrigger(false);
  if (Body2D* body = b->GetBody()) body->SetBodyType(BodyType2D::Dynamic);
}

}  // namespace

ComponentMultiplier::BallCooldown::BallCooldown(SmallBall* ball, float cooldown)
    : Ball(ball), TimeLeft(cooldown) {}

void ComponentMultiplier::Describe(Fields<ComponentMultiplier>& f) {
  f.Field("multiplier", &ComponentMultiplier::multiplier)
      .Field("collisionDetector", &ComponentMultiplier::collisionDetector)
      .Field("label", &ComponentMultiplier::label)
      .Field("particleSystem", &ComponentMultiplier::particleSystem)
      .Field("affectBallOnlyOnce", &ComponentMultiplier::affectBallOnlyOnce)
      .Field("spawnLimit", &ComponentMultiplier::spawnLimit)
      .Field("spawnSound", &ComponentMultiplier::spawnSound);
}

void ComponentMultiplier::Awake() {
  if (!collisionDetector) collisionDetector = GetComponentInChildren<CollisionDetectorOnlyEnter>(true);
  if (TextMesh* text = label.Get()) {
    text->SetText("X" + std::to_string(multiplier));
    // The resting size is noted before any pulse, so each pulse can start from it rather than from
    // a label caught half grown. The x scale stands for all axes.
    _labelOriginalScale = text->GetTransform().LocalScale().x;
  }
  // The listener holds a bare `this`, which is why OnDestroy must remove it: the area may still
  // report contacts after the gate is gone.
  if (CollisionDetectorOnlyEnter* area = collisionDetector.Get())
    area->SetTriggerListener([this](Collider2D* other) { OnAreaEnter(other); });
  _multiplierPanel = FindChild(*GetObject(), PanelName);
  // Room set aside to avoid regrowth when many balls pass, not a limit on their number.
  _ballsInCooldown.reserve(256);
  _ballsInCooldownIndex.reserve(256);
}

void ComponentMultiplier::Start() {
  // The camera has settled on the level by now.
  SceneObject* panel = _multiplierPanel.Get();
  _placement.Take(panel ? &panel->GetTransform() : &GetTransform());
}

void ComponentMultiplier::OnDestroy() {
  if (CollisionDetectorOnlyEnter* area = collisionDetector.Get()) area->RemoveTriggerListener();
  _labelTween.Kill();
}

bool ComponentMultiplier::IsInCooldown(const SmallBall& ball) const {
  return _ballsInCooldownIndex.count(Key(ball.Id())) != 0;
}

void ComponentMultiplier::AddToCooldown(SmallBall& ball) {
  // A ball already listed keeps its running time; adding it again does not extend the cooldown.
  if (!_ballsInCooldownIndex.insert(Key(ball.Id())).second) return;
  _ballsInCooldown.emplace_back(&ball, Cooldown);
}

void ComponentMultiplier::ForgetCooldownAt(std::size_t i) {
  // The id must be erased while slot i still holds this ball, because the last entry then moves
  // into the slot. FixedUpdate also calls this for destroyed balls, so the Ref has to go on giving
  // the id after its ball is gone.
  _ballsInCooldownIndex.erase(Key(_ballsInCooldown[i].Ball.Id()));
  _ballsInCooldown[i] = _ballsInCooldown.back();
  _ballsInCooldown.pop_back();
}

void ComponentMultiplier::OnAreaEnter(Collider2D* other) {
  SceneObject* obj = other ? other->GetObject() : nullptr;
  if (!obj || obj->IsDestroying() || !obj->ActiveInHierarchy() || !BallLayersUtil::HasBallLayer(*obj)) return;
  SmallBall* ball = obj->GetComponent<SmallBall>();
  if (!ball || IsInCooldown(*ball)) return;
  AddToCooldown(*ball);

  // At a multiplier of 1 nothing is queued, but the ball and the label still pulse.
  if (multiplier > 1) {
    // A copy of the ball's state at entry: its balls may be made some frames later, when it has
    // moved on or been destroyed.
    QueuedBall q;
    q.style = ball->GetStyle();
    q.layer = ball->GetDefaultLayer();
    const Vec3 p = ball->GetTransform().Position();
    q.position = Vec2(p.x, p.y);
    q.z = p.z;
    if (Body2D* body = ball->GetBody()) q.velocity = body->Velocity();
    if (Transform* parent = ball->GetTransform().Parent()) q.parent = parent->GetObject();
    // The entering ball counts as one of the total, so an X5 gate queues 4.
    q.left = multiplier - 1;
    ballsInQueue.push_back(q);
  }

  // The ball itself swells and settles back (its trail follows through SetBallScale).
  const float s = ball->GetTransform().LocalScale().x;
  // A ball of scale 1 that draws 1.2 swells to 1.2 and returns to 1.
  const float r = Random::Range(1.1f, 1.3f);
  Ref<SmallBall> ref(ball);
  auto setScale = [ref](float v) {
    if (SmallBall* b = ref.Get()) b->SetBallScale(v);
  };
  Sequence pulse = Tweens::NewSequence();
  pulse.Append(Tweens::Value(s, s * r, EnterPulseSeconds, setScale).SetEase(Ease::OutCirc))
      .Append(Tweens::Value(s * r, s, EnterPulseSeconds, setScale).SetEase(Ease::OutCirc));
  pulse.SetLink(ball);

  if (TextMesh* text = label.Get())
    _labelTween = MathObjectsUtil::RestartLabelScale(_labelTween, text->GetTransform(), _labelOriginalScale,
                                                     _labelOriginalScale * MathObjectsUtil::ScaleTarget);
  MathObjectsUtil::Vibrate();
  const float now = Time::TimeSinceStart();
  // Balls arriving in a quick stream share one sound. The time is noted only when a sound is
  // really played, so muted entries do not hold the next one back.
  if (now - _lastSoundTime >= MathObjectsUtil::VibrateMinInterval && SoundsManager::IsSound())
    if (AudioSource* source = spawnSound.Get()) {
      _lastSoundTime = now;
      source->Play();
    }
}

// Counts the balls still to be made, not the entries: two entries with 4 and 2 left give 6.
int ComponentMultiplier::QueuedBalls() const {
  int n = 0;
  for (const QueuedBall& q : ballsInQueue) n += q.left;
  return n;
}

void ComponentMultiplier::Update() {
  if (TextMesh* text = label.Get()) _placement.Place(text->GetTransform());
  if (!ballsInQueue.empty()) AddBalls(0);
}

// A limit of 0 or less means the gate's own spawnLimit. With a budget of 5 and two entries of 4,
// one call finishes the first and takes 1 from the second, leaving 3 for the next frame. The
// result counts only the balls really made.
int ComponentMultiplier::AddBalls(int limit) {
  int budget = limit > 0 ? limit : spawnLimit;
  if (budget <= 0) budget = 1;  // a gate that makes nothing a frame would never empty its queue
  int made = 0;
  while (budget > 0 && !ballsInQueue.empty()) {
    QueuedBall& q = ballsInQueue.front();
    const int n = std::min(q.left, budget);
    if (n > 0)
      if (GameManager* gm = GameManager::Instance())
        if (HapticService* haptic = gm->HapticService()) haptic->MakeMultiplyBalls();
    for (int i = 0; i < n; ++i)
      if (SpawnOne(q)) ++made;
    // Every ball the batch was meant to make counts, made or not: a ball that cannot be made
    // (no balls manager) must not keep the queue from emptying.
    q.left -= n;
    budget -= n;
    if (q.left <= 0) ballsInQueue.pop_front();
  }
  return made;
}

SmallBall* ComponentMultiplier::SpawnOne(const QueuedBall& q) {
  BallsManager* manager = Balls();
  if (!manager) return nullptr;
  SceneObject* parentObj = q.parent.Get();
  // A random offset within SpawnRadius, so that a batch does not pile up on a single point.
  const Vec2 p = q.position + Random::InsideUnitCircle() * SpawnRadius;
  SmallBall* ball = manager->CreateBall(parentObj ? &parentObj->GetTransform() : nullptr);
  if (!ball) return nullptr;
  SceneObject* obj = ball->GetObject();
  obj->SetLayer(q.layer);
  obj->GetTransform().SetPosition(Vec3(p, q.z));
  ball->Init(q.style);
  ApplyStartAnimation(*ball);

  Color tint = Color::White();
  if (q.style) tint = q.style->ObtainColorForEffects();
  mechanics::SpawnEffect(*GetScene(), particleSystem, Vec3(p, q.z), tint, 1);

  // Each new ball gets a fifth of the entering ball's speed (never a fifth of a fifth).
  if (Body2D* body = ball->GetBody()) {
    // A kinematic body ignores gravity but keeps its velocity, so the new ball drifts slowly until
    // Materialise makes it dynamic.
    body->SetBodyType(BodyType2D::Kinematic);
    body->SetVelocity(q.velocity * SpawnSpeedFactor);
  }
  if (CircleCollider2D* c = ball->Collider()) c->SetTrigger(true);
  // The ball finishes its start on its own: a gate destroyed in the meantime leaves no ball stuck
  // as a ghost.
  ball->StartRoutine(Materialise(Ref<SmallBall>(ball)));
  // The new ball appears near the point of entry, so its own contact with the area must already
  // find it listed.
  AddToCooldown(*ball);
  // Raised last, so subscribers receive a ball that already has its style, place, speed and
  // cooldown.
  OnBallSpawned.Raise(ball);
  return ball;
}

// Starts the ball small, lets it overshoot by 30 percent and settles it at a random size t.
// Without size settings and with t = 1 the scale goes from 0.4 to 1.3 and back to 1.
void ComponentMultiplier::ApplyStartAnimation(SmallBall& ball) {
  const ObjectsSizeSettings* sizes = ObjectsSizeSettings::Current;
  const float spawn = sizes ? sizes->SmallBallSpawnScale : 0.4f;
  const float lo = sizes ? sizes->SmallBallMinScale : 0.78f;
  const float hi = sizes ? sizes->SmallBallMaxScale : 1.3f;
  const float t = Random::Range(lo, hi);
  ball.SetBallScale(spawn);
  Transform& tr = ball.GetTransform();
  Sequence grow = Tweens::NewSequence();
  grow.Append(Tweens::Scale(tr, 1.3f * t, SpawnGrowSeconds)).Append(Tweens::Scale(tr, t, SpawnGrowSeconds));
}

void ComponentMultiplier::FixedUpdate() {
  const float dt = Time::FixedDeltaTime();
  // From the end, so that removing an entry (moving the last into its place) skips nothing.
  for (std::size_t i = _ballsInCooldown.size(); i-- > 0;) {
    // This reference must not be used after ForgetCooldownAt, which puts another entry in the slot
    // or removes it.
    BallCooldown& c = _ballsInCooldown[i];
    // A destroyed ball can never come back: the gate forgets it, whatever the cooldown.
    if (!c.Ball) {
      ForgetCooldownAt(i);
      continue;
    }
    // Such a gate never counts down, so a ball stays listed for as long as it lives. The test
    // comes after the one for destroyed balls, so the list can still shrink.
    if (affectBallOnlyOnce) continue;
    c.TimeLeft -= dt;
    if (c.TimeLeft <= 0.0f) ForgetCooldownAt(i);
  }
}

}  // namespace cf
