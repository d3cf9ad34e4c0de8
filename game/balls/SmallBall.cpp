/*
 * Carries one small ball through styling, waking, contacts and removal. A placed ball waits as a
 * kinematic body until an active ball touches it; ProcessCollision then calls Activate, and after
 * a delay ActivationRoutine makes the ball active and dynamic and wakes the waiting balls it
 * touches. SetState reports each change to the balls manager, and removal goes through that
 * manager when there is one. The field defaultLayer links Init, the temporary collision switch and
 * Update, which puts the ball back on that layer.
 */
#include "game/balls/SmallBall.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameManager.h"
#include "game/core/PhysicsUtils.h"
#include "game/core/SessionData.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"

namespace cf {
namespace {

// Tags set on level objects by the level data. Kept as strings so a contact compares without
// building a temporary.
const std::string& IgnoreBallCollisionSoundTag() {
  static const std::string tag = "IgnoreBallCollisionSound";
  return tag;
}
const std::string& ProduceBallCollisionHapticTag() {
  static const std::string tag = "ProduceBallCollisionHaptic";
  return tag;
}

// The finish cup has had its first ball once its trigger counted one; after that, hits on
// haptic-tagged objects no longer tick.
bool CupHasFirstBall(const GameManager& gm) {
  const ChunkedLevel* level = gm.GetLevelInfo();
  // A missing level or finish trigger counts as a cup without balls, so the haptic ticks go on.
  const FinishTrigger* finish = level ? level->GetFinishTrigger() : nullptr;
  return finish && finish->GetCollectedCount() > 0;
}

HapticService* Haptics() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->HapticService() : nullptr;
}

}  // namespace

const std::vector<std::pair<std::string, int>>& EnumNames<SmallBall::BallState>::List() {
  static const std::vector<std::pair<std::string, int>> names = {
      {"Active", 0}, {"Activating", 1}, {"Inactive", 2}};
  return names;
}

void SmallBall::Describe(Fields<SmallBall>& f) {
  f.Field("rb", &SmallBall::rb)
      .Field("meshRenderer", &SmallBall::meshRenderer)
      .Field("trail", &SmallBall::trail)
      .Field("collider", &SmallBall::collider)
      .Field("state", &SmallBall::state);
}

void SmallBall::OnLoaded() {
  // Placed balls wait where they are: they must not fall before an active ball wakes them.
  if (state != BallState::Active) {
    // Awake is what fills in rb, so an unset reference is looked up here without being stored.
    Body2D* body = rb ? rb.Get() : GetComponent<Body2D>();
    if (body && body->IsDynamic()) body->SetBodyType(BodyType2D::Kinematic);
  }
}

void SmallBall::Awake() {
  if (!rb) rb = GetComponent<Body2D>();
  if (!meshRenderer) meshRenderer = GetComponentInChildren<MeshRenderer>(true);
  if (!trail) trail = GetComponentInChildren<BallTrailComponent>(true);
  if (!collider) collider = GetComponent<CircleCollider2D>();
  if (state != BallState::Active)
    if (Body2D* body = rb.Get(); body && body->IsDynamic()) body->SetBodyType(BodyType2D::Kinematic);
  // Gives Update a layer to return to even if Init is never called; both public Init overloads
  // replace it.
  defaultLayer = GetObject()->Layer();
}

void SmallBall::Start() {
  if (GameManager* gm = GameManager::Instance()) _soundsManager = gm->GetSoundManager();
}

// Counts down the time set by TemporaryDisableCollisionWithBalls. The early return leaves the
// layer alone when no countdown is running, and the layer is restored once, in the frame that
// reaches zero.
void SmallBall::Update() {
  if (disableCollisionDuration <= 0.0f) return;
  disableCollisionDuration -= Time::DeltaTime();
  if (disableCollisionDuration <= 0.0f) {
    disableCollisionDuration = 0.0f;
    GetObject()->SetLayer(defaultLayer);
  }
}

void SmallBall::OnDestroy() {
  // A ball normally leaves through its manager; one that goes with its parent (a group or a chunk
  // destroyed as a whole) must not stay behind in the lists.
  if (BallsManager* manager = _manager.Get()) manager->Forget(this);
}

// ---- styling ----

void SmallBall::Init(const SmallBallStyle* style, const BallLayersUtil::BallLayerInfo& layerInfo) {
  GetObject()->SetLayer(layerInfo.Layer);
  // Stored along with the change, or the next temporary collision switch would end by putting the
  // ball back on its old layer.
  defaultLayer = layerInfo.Layer;
  Transform& t = GetTransform();
  const Vec3 p = t.LocalPosition();
  t.SetLocalPosition(Vec3(p.x, p.y, layerInfo.ZOffset));
  RefreshStyle(style);
}

void SmallBall::Init(const SmallBallStyle* style) {
  // This overload keeps the object's present layer and depth. The ball must be on its own layer
  // when it is called, because that layer becomes the one Update restores.
  defaultLayer = GetObject()->Layer();
  RefreshStyle(style);
}

void SmallBall::InitInternal(const SmallBallStyle* style) {
  RefreshStyle(style);
}

// A null style clears the stored one but leaves the present look and rotation, since Apply is
// skipped and ResetRotation returns early.
void SmallBall::RefreshStyle(const SmallBallStyle* style) {
  _style = style;
  if (style) style->Apply(*this, trail.Get());
  ResetRotation();
}

// Each axis is drawn separately between the style's bounds, so equal bounds fix the angle on that
// axis.
void SmallBall::ResetRotation() {
  if (!_style) return;
  const Vec3& lo = _style->rotationMin;
  const Vec3& hi = _style->rotationMax;
  const float x = Random::Range(lo.x, hi.x);
  const float y = Random::Range(lo.y, hi.y);
  const float z = Random::Range(lo.z, hi.z);
  GetTransform().SetEulerAngles(Vec3(x, y, z));
}

void SmallBall::SetBallScale(float scale) {
  GetTransform().SetLocalScale(Vec3(scale));
  if (BallTrailComponent* t = trail.Get()) t->SetWidth(scale);
}

// The rate applies to the default radius and not to the current one, so calls do not add up: a
// rate of 1.5 given twice still means 1.5 times the default.
void SmallBall::ScaleColliderRadius(float rate) {
  if (CircleCollider2D* c = collider.Get()) c->SetRadius(_defaultColliderRadius * rate);
}

void SmallBall::ResetColliderRadius() {
  if (CircleCollider2D* c = collider.Get()) c->SetRadius(_defaultColliderRadius);
}

// The flag remembers a failed lookup as well, so a ball without a renderer or filter at the first
// call is not searched again.
MeshFilter* SmallBall::GetMeshFilter() {
  if (!_isMeshFilterSet) {
    if (MeshRenderer* r = meshRenderer.Get()) meshFilter = r->GetComponent<MeshFilter>();
    _isMeshFilterSet = true;
  }
  return meshFilter.Get();
}

void SmallBall::SetColors(const Color& lightColor, const Color& specularColor) {
  if (MeshRenderer* r = meshRenderer.Get())
    BallsMaterialManager::SetPropertiesForRenderer(*r, lightColor, specularColor);
}

// Only replaces the reference. An earlier override has to go through DestroyTemplateOverride first
// if its object is to be removed.
void SmallBall::SetTemplateOverride(SceneObject* created) {
  _currentTemplate = created;
}

void SmallBall::DestroyTemplateOverride() {
  if (SceneObject* o = _currentTemplate.Get()) Destroy(o);
  _currentTemplate.Reset();
}

// ---- states ----

BallsManager* SmallBall::GetManager() const {
  return _manager.Get();
}
void SmallBall::SetManager(BallsManager* manager) {
  _manager = manager;
}

// The ball's own manager comes first; the game's manager serves balls that have none set.
BallsManager* SmallBall::ResolveManager() const {
  if (BallsManager* m = _manager.Get()) return m;
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetBallsManager() : nullptr;
}

void SmallBall::SetState(BallState newState) {
  if (newState == state) return;
  const BallState oldState = state;
  // Written before the manager is told, so code that reads the ball during the callback already
  // sees the new state.
  state = newState;
  if (BallsManager* m = ResolveManager()) m->BallStateChanged(this, oldState, newState);
}

// ---- contacts and the waking chain ----

void SmallBall::OnCollisionEnter2D(const Collision2D& collision) {
  SceneObject* other = collision.GetObject();
  if (!other) return;
  if (!other->CompareTag(IgnoreBallCollisionSoundTag())) {
    const Vec2 v = collision.relativeVelocity;
    // Kept squared to save a root, and passed on squared: a relative velocity of (3, 4) gives 25,
    // not 5, so both MinSoundSqrSpeed and PlayBalls work in squared units.
    const float sqrSpeed = v.x * v.x + v.y * v.y;
    if (sqrSpeed > MinSoundSqrSpeed)
      if (SoundsManager* sounds = _soundsManager.Get()) sounds->PlayBalls(sqrSpeed);
  }
  if (other->CompareTag(ProduceBallCollisionHapticTag())) {
    GameManager* gm = GameManager::Instance();
    const SessionData* session = gm ? gm->GetSessionData() : nullptr;
    if (session && session->GetGameState() != GameState::LassoPhase && !CupHasFirstBall(*gm))
      if (HapticService* haptic = gm->HapticService()) haptic->MakeShootBall();
  }
  ProcessCollision(other);
}

// Only an active ball wakes another, and only an inactive one can be woken. A ball that is still
// activating neither spreads the chain nor starts again.
void SmallBall::ProcessCollision(SceneObject* other) {
  if (state != BallState::Active || !other) return;
  if (!BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* otherBall = other->GetComponent<SmallBall>();
  if (otherBall && otherBall->state == BallState::Inactive) otherBall->Activate(this);
}

void SmallBall::Activate(SmallBall* otherBall) {
  // Comes first so that a second contact during the delay finds the ball no longer Inactive and
  // does not start these routines twice.
  SetState(BallState::Activating);
  if (_style) {
    // The style gets the position of the ball that did the waking, or this ball's own when there
    // is none.
    const Vec3 from = otherBall ? otherBall->GetTransform().Position() : GetTransform().Position();
    StartRoutine(_style->BallActivation(this, trail.Get(), from, ActivationLookDuration));
  }
  StartRoutine(ActivationRoutine());
}

Routine SmallBall::ActivationRoutine() {
  co_await WaitSeconds(ActivationDelay);
  // Must come before the contacts are walked, because ProcessCollision returns at once unless this
  // ball is Active.
  SetState(BallState::Active);
  // Changing the body type ends its contacts until the next step, so the contacts are read first;
  // neighbours that only touch once the ball is dynamic are woken by their contact events.
  ActivateContactedBalls();
  if (Body2D* body = rb.Get()) body->SetBodyType(BodyType2D::Dynamic);
}

void SmallBall::ActivateContactedBalls() {
  Body2D* body = rb.Get();
  if (!body) return;
  // The buffer is shared, so nothing called from the loop may fill it again. Contacts beyond its
  // size are not read here. A neighbour listed for two contact points is woken by the first and
  // ignored at the second.
  auto& buffer = PhysicsUtils::TmpContactPoints;
  const int n = body->GetContacts(std::span<ContactPoint2D>(buffer.data(), buffer.size()));
  for (int i = 0; i < n; ++i) {
    Body2D* otherBody = buffer[static_cast<std::size_t>(i)].body;
    if (otherBody) ProcessCollision(otherBody->GetObject());
  }
}

// ---- removal ----

void SmallBall::Pop(Vec2 direction) {
  BallsManager* manager = ResolveManager();
  // The effect comes before the removal because it needs the ball's position and style.
  if (_style && manager) _style->CreateBallPopEffect(*manager, GetTransform().Position(), direction);
  if (manager)
    manager->DestroyBall(this);
  else
    Destroy(GetObject());
  if (SoundsManager* sounds = _soundsManager.Get()) sounds->PopBalls();
  if (HapticService* haptic = Haptics()) haptic->MakeRemoveBall();
}

// Unlike Pop, this makes no pop effect and plays no pop sound; the haptic is the same.
void SmallBall::RemoveBall() {
  if (BallsManager* manager = ResolveManager())
    manager->DestroyBall(this);
  else
    Destroy(GetObject());
  if (HapticService* haptic = Haptics()) haptic->MakeRemoveBall();
}

void SmallBall::TemporaryDisableCollisionWithBalls() {
  // A repeated call restarts the countdown and does not extend it. If the special layer is
  // undefined (negative), the ball stays on its present layer.
  disableCollisionDuration = DisableCollisionTime;
  const int layer = BallLayersUtil::GetBallNotCollidingWithBallsLayer();
  if (layer >= 0) GetObject()->SetLayer(layer);
}

// ---- mechanics ----

void SmallBall::OnBombExplosion(Vec2 bombPosition) {
  const Vec3 p = GetTransform().Position();
  // The direction points from the bomb to the ball and keeps its length: a bomb at (1, 1) and a
  // ball at (3, 2) give (2, 1).
  Pop(Vec2(p.x, p.y) - bombPosition);
}

void SmallBall::OnRocketExplosion(Vec2 rocketPosition) {
  const Vec3 p = GetTransform().Position();
  Pop(Vec2(p.x, p.y) - rocketPosition);
}

void SmallBall::SetBlackHoleTrigger(Vec3 holePosition, float suctionSpeed) {
  SmallBallBlackHoleHandler::SetBlackHoleTrigger(*this, holePosition, suctionSpeed);
}

// Sends the ball towards the hole in a straight line while ScaleWait shrinks it. The collider is
// switched off so nothing blocks the way, and damping and gravity are zeroed so the velocity set
// here holds. An offset of (3, 4, 0) at speed 10 gives a velocity of (6, 8).
void SmallBallBlackHoleHandler::SetBlackHoleTrigger(SmallBall& ball, Vec3 holePosition, float suctionSpeed) {
  ball.StartRoutine(ScaleWait(&ball));
  if (CircleCollider2D* c = ball.Collider()) c->SetEnabled(false);
  Body2D* body = ball.GetBody();
  if (!body) return;
  const Vec3 d = holePosition - ball.GetTransform().Position();
  const float length = glm::length(d);
  // A ball practically at the hole gets no velocity, which avoids dividing by a length near zero.
  const Vec3 dir = length > 1e-5f ? d / length : Vec3(0.0f);
  body->SetVelocity(Vec2(dir.x, dir.y) * suctionSpeed);
  body->SetLinearDamping(0.0f);
  body->SetGravityScale(0.0f);
}

Routine SmallBallBlackHoleHandler::ScaleWait(SmallBall* ball) {
  const Vec3 s = ball->GetTransform().LocalScale();
  for (int i = 0; i < ShrinkSteps; ++i) {
    // Each step scales the size saved at the start, not the current one, so the shrink is linear.
    // With ten steps it would run 1, 0.9 and so on down to 0.1; it never reaches zero, as the ball
    // is removed after the last step.
    ball->GetTransform().SetLocalScale(s * (1.0f - static_cast<float>(i) / ShrinkSteps));
    co_await NextFixedStep();
  }
  if (BallsManager* manager = ball->GetManager())
    manager->DestroyBall(ball);
  else if (GameManager* gm = GameManager::Instance(); gm && gm->GetBallsManager())
    gm->GetBallsManager()->DestroyBall(ball);
  else
    Destroy(ball->GetObject());
}

}  // namespace cf
