/*
 * Applies the forces and captures of fans, magnets, beams, accelerators, bumpers, suction zones,
 * bubbles and black holes to physics bodies. The area fields share one pattern: a trigger enter
 * adds a body to a BodyList, a trigger exit removes it, and FixedUpdate walks Live(), which first
 * drops bodies that no longer exist, and pushes the dynamic ones. Accelerator and Bumper act
 * directly from collision callbacks and keep no list. Bubbles change a ball's layer and gravity
 * and store the old values for the pop, while black holes take the body out of the simulation's
 * hands and move it with tweens.
 */
#include "game/mechanics/ForceFields.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/templates/Template.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"
#include "game/core/TapObservable.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/TapButton.h"

namespace cf {

namespace mechanics {

// Returns true only when the sound was really started, which lets a caller tie other feedback to
// it.
bool PlayGated(PlayGate& gate, AudioSource* source, Vec2 pitch, float volume, Vec2 rearmSeconds) {
  if (!source || !SoundsManager::IsSound()) return false;
  // The gate matters only while the source is still playing. A silent source may start at once
  // even with the gate closed, and a playing one may be restarted once the gate is open.
  if (source->IsPlaying() && !gate.IsOpen()) return false;
  Rng& rng = SoundsManager::SoundRandom();
  source->SetPitch(rng.Range(pitch.x, pitch.y));
  source->SetVolume(volume);
  source->Play();
  gate.Close(rng.Range(rearmSeconds.x, rearmSeconds.y));
  return true;
}

bool BodyList::Add(Body2D* body) {
  // One entry per body keeps a body with two colliders in the field from being pushed twice a
  // step. Null also gives false, so a caller that sees true may use the pointer.
  if (!body || Contains(body)) return false;
  _bodies.emplace_back(body);
  return true;
}

void BodyList::Remove(const Body2D* body) {
  for (std::size_t i = 0; i < _bodies.size(); ++i)
    if (_bodies[i].Get() == body) {
      // Stopping at the first match is enough because Add refuses duplicates.
      _bodies.erase(_bodies.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

bool BodyList::Contains(const Body2D* body) const {
  for (const Ref<Body2D>& b : _bodies)
    if (b.Get() == body) return true;
  return false;
}

// Drops references to bodies that are gone, then returns the list itself and not a copy. A caller
// must not add or remove bodies while walking it.
const std::vector<Ref<Body2D>>& BodyList::Live() {
  _bodies.erase(std::remove_if(_bodies.begin(), _bodies.end(), [](const Ref<Body2D>& b) { return !b.Get(); }),
                _bodies.end());
  return _bodies;
}

}  // namespace mechanics

namespace {

HapticService* Haptics() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->HapticService() : nullptr;
}

Body2D* BodyOf(Collider2D* c) {
  return c ? c->AttachedBody() : nullptr;
}

// The object on a ball layer that the collider belongs to, or null.
SceneObject* BallObject(Collider2D* c) {
  if (!c) return nullptr;
  SceneObject* obj = c->GetObject();
  return obj && BallLayersUtil::HasBallLayer(*obj) ? obj : nullptr;
}

// Gives the unit vector between two points, or zero when they are closer than 1e-5, which avoids a
// division by zero. From (0,0) to (3,4) it gives (0.6, 0.8).
Vec2 Towards(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  const float len = glm::length(d);
  return len < 1e-5f ? Vec2(0.0f) : d / len;
}

Vec2 XY(const Vec3& v) {
  return Vec2(v.x, v.y);
}

}  // namespace

// ---------------------------------------------------------------- fan

void Fan::Describe(Fields<Fan>& f) {
  f.Field("force", &Fan::force)
      .Field("columnArea", &Fan::columnArea)
      .Field("designBox", &Fan::designBox)
      .Field("bodyCollider", &Fan::bodyCollider)
      .Field("audioSource", &Fan::_audioSource);
}

void Fan::Awake() {
  if (!_audioSource) _audioSource = GetComponent<AudioSource>();
  if (BoxCollider2D* box = designBox.Get()) {
    // The box serves only as a measure of the column's height and is then switched off. This comes
    // before the particle loop, which needs the height: 5 gives a lifetime of 0.4 * 5 = 2.
    _maxHeight = box->Size().y;
    box->SetEnabled(false);
  }
  for (Transform* c : GetTransform().Children())
    if (c->GetObject()->Name() == ParticlesName)
      if (auto* ps = c->GetObject()->GetComponent<ParticleSystem>())
        ps->startLifetime = MinMax(0.4f * _maxHeight);
  // The ray cast uses the inverse of this mask, so balls on these two layers do not cut the
  // column.
  _mask = Layers::GetMask({LayerNames::SmallBall0, LayerNames::SmallBall1});
  // The array must have its full size before ShapeColumn, which writes to it by index.
  _points.assign(2 + ChekRayCount, Vec2(0.0f));
  _shaped.reserve(_points.size());
  ShapeColumn();
}

// Rebuilds the column's outline from a row of upward rays: two base corners first, then one top
// point per ray from left to right. A ray that meets nothing solid keeps the full height.
void Fan::ShapeColumn() {
  Transform& t = GetTransform();
  const Vec2 up = Towards(Vec2(0.0f), XY(t.Up()));
  const float length = _maxHeight * t.LocalScale().x;
  const Collider2D* column = columnArea.Get();
  const Collider2D* body = bodyCollider.Get();
  _points[0] = Vec2(HalfWidth, BaseY);
  _points[1] = Vec2(-HalfWidth, BaseY);
  for (int i = 0; i < ChekRayCount; ++i) {
    const float x =
        -HalfWidth + 2.0f * HalfWidth * static_cast<float>(i) / static_cast<float>(ChekRayCount - 1);
    Vec2 top(x, _maxHeight + BaseY);
    const Vec2 origin = XY(t.TransformPoint(Vec3(x, RayStartY, 0.0f)));
    // With a zero or negative length no ray is cast, and the unobstructed outline is used.
    const int n = length > 0.0f ? Physics2D::RaycastAll(origin, up, length, _rayHits, ~_mask, true) : 0;
    for (int k = 0; k < n; ++k) {
      const RaycastHit2D& hit = _rayHits[static_cast<std::size_t>(k)];
      Collider2D* c = hit.collider;
      if (!c || c->IsTrigger() || c == column || c == body) continue;
      // Things the fan can push must not block it, or an object riding the air would cut off its
      // own lift.
      if (c->GetObject()->GetComponent<FanTrigger>()) continue;
      const Vec3 local = t.InverseTransformPoint(Vec3(hit.point, t.Position().z));
      top = Vec2(local.x, local.y);
      break;
    }
    _points[static_cast<std::size_t>(i) + 2] = top;
  }
  // Only a changed outline is given to the collider: rebuilding its shapes ends its contacts.
  PolygonCollider2D* area = columnArea.Get();
  if (!area) return;
  const std::vector<Vec2>& now = area->Points();
  bool same = now.size() == _points.size();
  // Differences below 1e-3 count as equal, so rounding noise in the ray hits does not cause a
  // rebuild.
  for (std::size_t i = 0; same && i < now.size(); ++i) same = glm::length(now[i] - _points[i]) < 1e-3f;
  if (!same) area->SetPoints(_points);
}

void Fan::FixedUpdate() {
  ShapeColumn();
  // Cleared every step and set by OnTriggerStay2D, so a solid object in the column causes at most
  // one extra reshape between two steps, however many contacts are reported.
  _solidInside = false;
  // The push is the same for every body in the column, whatever its distance from the fan.
  const Vec2 push = XY(GetTransform().Up()) * (force * ForceKf);
  for (const Ref<Body2D>& b : _triggerList.Live())
    if (Body2D* body = b.Get(); body && body->IsDynamic()) body->AddForce(push);
}

void Fan::OnTriggerEnter2D(Collider2D* other) {
  if (!other || !other->GetObject()->GetComponent<FanTrigger>()) return;
  Body2D* body = BodyOf(other);
  // Checked before the sound, so a further collider of a body already in the list does not trigger
  // the feedback again.
  if (!body || _triggerList.Contains(body)) return;
  if (mechanics::PlayGated(_sound, _audioSource.Get(), Vec2(0.6f, 1.3f), 0.3f, Vec2(0.1f, 0.15f)))
    if (HapticService* h = Haptics()) h->MakeFan();
  _triggerList.Add(body);
}

void Fan::OnTriggerExit2D(Collider2D* other) {
  // Exit does not ask for a FanTrigger; removing a body that was not in the list does nothing.
  if (Body2D* body = BodyOf(other)) _triggerList.Remove(body);
}

void Fan::OnTriggerStay2D(Collider2D* other) {
  // A solid object standing in the column (a border drawn into it) cuts it at once.
  if (_solidInside || !other || other->IsTrigger() || other == bodyCollider.Get()) return;
  if (other->GetObject()->GetComponent<FanTrigger>()) return;
  _solidInside = true;
  ShapeColumn();
}

// ---------------------------------------------------------------- magnet

void Magnet::Describe(Fields<Magnet>& f) {
  f.Field("force", &Magnet::force)
      .Field("isMagnetic", &Magnet::isMagnetic)
      .Field("circleCollider", &Magnet::circleCollider)
      .Field("tapButton", &Magnet::tapButton)
      .Field("magnetParticles", &Magnet::magnetParticles)
      .Field("plusColor", &Magnet::plusColor)
      .Field("minusColor", &Magnet::minusColor)
      .Field("plusCurve", &Magnet::plusCurve)
      .Field("minusCurve", &Magnet::minusCurve)
      .Field("plusSign", &Magnet::plusSign)
      .Field("minusSign", &Magnet::minusSign)
      .Field("faceRenderer", &Magnet::faceRenderer)
      .Field("pullMaterial", &Magnet::pullMaterial)
      .Field("pushMaterial", &Magnet::pushMaterial);
}

void Magnet::Awake() {
  // The radius is read before SetParticles runs, since that method sizes the particles from it.
  if (CircleCollider2D* c = circleCollider.Get()) _radius = c->Radius();
  if (TapButton* b = tapButton.Get())
    _tap = b->OnButtonClickEvent.Subscribe([this] {
      Toggle();
      if (TapButton* button = tapButton.Get()) button->PlaySound();
    });
  SetParticles();
}

void Magnet::OnDestroy() {
  // The click handler captures this object, so the subscription must end with it.
  _tap.Reset();
}

void Magnet::Toggle() {
  isMagnetic = !isMagnetic;
  SetParticles();
}

void Magnet::SetParticles() {
  // The minus sign goes with pulling and the plus sign with pushing; just one of them is active at
  // a time.
  if (SceneObject* s = plusSign.Get()) s->SetActive(!isMagnetic);
  if (SceneObject* s = minusSign.Get()) s->SetActive(isMagnetic);
  if (Renderer* r = faceRenderer.Get())
    if (const MaterialPtr& m = isMagnetic ? pullMaterial : pushMaterial) r->SetSharedMaterial(m);
  ParticleSystem* ps = magnetParticles.Get();
  if (!ps) return;
  // Clearing first keeps particles of the old polarity from lingering among the new ones after a
  // toggle.
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  ps->startColor = ColorMinMax(isMagnetic ? minusColor : plusColor);
  ps->sizeOverLifetime = isMagnetic ? minusCurve : plusCurve;
  ps->startSize = MinMax(RadiusMultiplier * _radius);
  ps->Play();
}

void Magnet::FixedUpdate() {
  const Vec2 centre = XY(GetTransform().Position());
  for (const Ref<Body2D>& b : _bodies.Live()) {
    Body2D* body = b.Get();
    if (!body || !body->IsDynamic()) continue;
    // Only the direction depends on where the ball is. A ball 3 units to the left of the centre
    // gets (1,0) * force when pulled and (-1,0) * force when pushed, the same as one 1 unit away.
    Vec2 d = Towards(body->Position(), centre);
    if (!isMagnetic) d = -d;
    body->AddForce(d * force);
  }
}

void Magnet::OnTriggerEnter2D(Collider2D* other) {
  if (BallObject(other)) _bodies.Add(BodyOf(other));
}

void Magnet::OnTriggerExit2D(Collider2D* other) {
  // Exit does not test the layer, so a ball that changed layer inside the field, for example by
  // entering a bubble, is still taken off the list.
  if (Body2D* body = BodyOf(other)) _bodies.Remove(body);
}

// ---------------------------------------------------------------- magnetic beam

namespace {
const Color kLockedButton(0.5660378f, 0.5660378f, 0.5660378f, 1.0f);
}

void MagnetBalk::Describe(Fields<MagnetBalk>& f) {
  f.Field("force", &MagnetBalk::force)
      .Field("isMagnetic", &MagnetBalk::isMagnetic)
      .Field("tapButton", &MagnetBalk::tapButton)
      .Field("magnetBalkRenderer", &MagnetBalk::magnetBalkRenderer)
      .Field("plusMaterial", &MagnetBalk::plusMaterial)
      .Field("minusMaterial", &MagnetBalk::minusMaterial)
      .Field("particleSystem", &MagnetBalk::particleSystem)
      .Field("beamArea", &MagnetBalk::beamArea)
      .Field("magnetTransformObject", &MagnetBalk::magnetTransformObject)
      .Field("buttonRenderer", &MagnetBalk::buttonRenderer);
}

void MagnetBalk::Awake() {
  _tapObservableComponent = GetComponent<TapObservableComponent>();
  _delayPhysicsActivatorCallbacks = GetComponent<DelayPhysicsActivatorCallbacks>();
  if (TapButton* b = tapButton.Get()) _tap = b->OnButtonClickEvent.Subscribe([this] { Toggle(); });
  SetMaterial();
  SetParticles();
}

void MagnetBalk::Start() {
  DelayPhysicsActivatorCallbacks* cb = _delayPhysicsActivatorCallbacks.Get();
  if (!cb) return;
  // The activation event is raised once, so a beam that starts after it would wait in vain; the
  // flag covers that case.
  if (cb->IsActivated())
    Lock();
  else
    _activate = cb->ActivatePhysicsEvent.Subscribe([this] { Lock(); });
}

void MagnetBalk::OnDestroy() {
  _tap.Reset();
  _activate.Reset();
  _turn.Kill();
}

// Fixes the polarity for good: both subscriptions are dropped, the button stops responding and its
// face turns grey. A repeated call does nothing.
void MagnetBalk::Lock() {
  if (_locked) return;
  _locked = true;
  _activate.Reset();
  _tap.Reset();
  if (TapButton* b = tapButton.Get()) b->interactable = false;
  if (Renderer* r = buttonRenderer.Get()) {
    PropertyBlock block;
    // The current block is fetched first so that other properties already set on the renderer
    // survive.
    r->GetPropertyBlock(block);
    block.SetColor("_LightColor", kLockedButton);
    r->SetPropertyBlock(block);
  }
}

// The beam runs along the object's local x axis. Unrotated, it drives balls towards (-1,0) when
// magnetic and (1,0) otherwise.
Vec2 MagnetBalk::Direction() const {
  Vec2 d = Towards(Vec2(0.0f), XY(GetTransform().Right()));
  return isMagnetic ? -d : d;
}

void MagnetBalk::Toggle() {
  if (_locked || _turn.IsActive()) return;  // a flip during the turn is ignored
  if (TapObservableComponent* t = _tapObservableComponent.Get()) t->FireTap();
  isMagnetic = !isMagnetic;
  if (TapButton* b = tapButton.Get()) b->PlaySound();
  SetMaterial();
  SetParticles();
  // The running turn is also what blocks the next toggle. Without a magnet object no turn starts,
  // and toggles may follow each other directly.
  if (SceneObject* m = magnetTransformObject.Get())
    _turn = Tweens::LocalRotateBy(m->GetTransform(), Vec3(0.0f, 180.0f, 0.0f), TurnSeconds)
                .SetEase(Ease::InOutCubic)
                .SetLink(this);
}

void MagnetBalk::SetMaterial() {
  Renderer* r = magnetBalkRenderer.Get();
  const MaterialPtr& m = isMagnetic ? plusMaterial : minusMaterial;
  // A missing renderer or material leaves the look as it was.
  if (r && m) r->SetSharedMaterial(m);
}

void MagnetBalk::SetParticles() {
  ParticleSystem* ps = particleSystem.Get();
  if (!ps) return;
  const float width = beamArea.Get() ? beamArea->Size().x : 1.0f;
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  // The particles start at the beam's far end and run along it the way the balls go.
  ps->GetTransform().SetLocalPosition(Vec3(isMagnetic ? width / 2.0f : -width / 2.0f, 0.0f, -0.6f));
  ps->shape.rotation = math::Euler(Vec3(0.0f, 0.0f, isMagnetic ? 90.0f : -90.0f));
  const MaterialPtr& m = isMagnetic ? plusMaterial : minusMaterial;
  if (m) ps->startColor = ColorMinMax(m->GetColor("_LightColor"));
  // The lifetime grows with the beam's width, so a beam 7.6 wide gives 2.
  ps->startLifetime = MinMax(width / 3.8f);
  ps->Play();
}

void MagnetBalk::FixedUpdate() {
  // Subtracting the velocity makes the force a drive and a brake in one. With force 5, a ball at
  // rest is pushed with 5, one moving at 3 along the beam with 2, and one at 5 not at all;
  // movement across the beam is slowed.
  const Vec2 drive = Direction() * force;
  for (const Ref<Body2D>& b : _bodies.Live())
    if (Body2D* body = b.Get(); body && body->IsDynamic()) body->AddForce(drive - body->Velocity());
}

void MagnetBalk::OnTriggerEnter2D(Collider2D* other) {
  if (!BallObject(other)) return;
  Body2D* body = BodyOf(other);
  // Add fails for a missing body and for one already listed, so the body below is not null and is
  // stopped only on entry, not again for a second collider.
  if (!_bodies.Add(body)) return;
  body->SetVelocity(Vec2(0.0f));
}

void MagnetBalk::OnTriggerExit2D(Collider2D* other) {
  if (Body2D* body = BodyOf(other)) _bodies.Remove(body);
}

// ---------------------------------------------------------------- accelerator and bumper

void Accelerator::Describe(Fields<Accelerator>& f) {
  f.Field("force", &Accelerator::force).Field("isClockwise", &Accelerator::isClockwise);
}

void Accelerator::Start() {
  // The flag is read once here, in local space; OnCollisionStay2D turns the direction to world
  // space, so a rotated accelerator pushes along its own surface.
  _direction = isClockwise ? Vec2(-1.0f, 0.0f) : Vec2(1.0f, 0.0f);
}

void Accelerator::OnCollisionStay2D(const Collision2D& collision) {
  SceneObject* other = collision.GetObject();
  if (!other || !BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* ball = other->GetComponent<SmallBall>();
  Body2D* body = collision.body;
  if (!ball || !body) return;
  ball->TemporaryDisableCollisionWithBalls();
  body->AddForce(XY(GetTransform().TransformDirection(Vec3(_direction, 0.0f))) * force);
}

void Bumper::Describe(Fields<Bumper>& f) {
  f.Field("force", &Bumper::force).Field("meshObject", &Bumper::meshObject);
}

void Bumper::OnDestroy() {
  _pumpTween.Kill();
}

void Bumper::OnCollisionEnter2D(const Collision2D& collision) {
  SceneObject* other = collision.GetObject();
  if (!other || !BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* ball = other->GetComponent<SmallBall>();
  Body2D* body = collision.body;
  // At least one contact is required because the first one's normal is read below.
  if (!ball || !body || collision.contactCount < 1) return;
  ball->TemporaryDisableCollisionWithBalls();
  // The normal is negated to push the ball off the bumper: a normal of (0,-1) with force 4 gives
  // an impulse of (0,4). The strength does not depend on how fast the ball arrived.
  body->AddForce(-collision.contacts[0].normal * force, ForceMode2D::Impulse);
  if (HapticService* h = Haptics()) h->MakeLight();
  Pump();
}

// Squashes and stretches the mesh, more strongly the more hits arrived during the previous pump.
// Those hits are only counted, so a rapid series does not keep restarting the animation.
void Bumper::Pump() {
  if (_pumpTween.IsActive()) {
    ++_skipCount;
    return;
  }
  SceneObject* mesh = meshObject.Get();
  if (!mesh) return;
  // Runs from 0 with no skipped hits to 1 at MaxSkippedCount or more. Zero uses the MIN scales,
  // one the MAX scales, and half the maximum lies midway between them.
  const float x =
      static_cast<float>(std::min(_skipCount, MaxSkippedCount)) / static_cast<float>(MaxSkippedCount);
  _skipCount = 0;
  Transform& t = mesh->GetTransform();
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::Scale(t, Vec3(1.0f, MINUnScale - (MINUnScale - MAXUnScale) * x, 1.0f), DownSeconds))
      .Append(Tweens::Scale(t, Vec3(1.0f, MINScale + (MAXScale - MINScale) * x, 1.0f), UpSeconds))
      .Append(Tweens::Scale(t, Vec3(1.0f), BackSeconds));
  s.SetLink(this);
  _pumpTween = s;
}

// ---------------------------------------------------------------- suction zone

void SuctionZone::Describe(Fields<SuctionZone>& f) {
  f.Field("suctionForce", &SuctionZone::suctionForce);
}

void SuctionZone::FixedUpdate() {
  const Vec2 centre = XY(GetTransform().Position());
  for (const Ref<Body2D>& b : _bodies.Live()) {
    Body2D* body = b.Get();
    // A ball in a bubble (on a bubble layer now) is not pulled.
    if (!body || !body->IsDynamic() || !BallLayersUtil::HasOnlyBallLayer(*body->GetObject())) continue;
    // The pull has the same strength at any distance from the centre.
    body->AddForce(Towards(body->Position(), centre) * suctionForce);
  }
}

void SuctionZone::OnTriggerEnter2D(Collider2D* other) {
  if (BallObject(other)) _bodies.Add(BodyOf(other));
}

void SuctionZone::OnTriggerExit2D(Collider2D* other) {
  if (Body2D* body = BodyOf(other)) _bodies.Remove(body);
}

// ---------------------------------------------------------------- bubbles

void BubbleBall::Awake() {
  _body = GetComponent<Body2D>();
  // Layer and gravity are saved before they are changed, because Pop restores them and SetSphere
  // picks the new layer from the saved one.
  _startLayer = GetObject()->Layer();
  if (Body2D* body = _body.Get()) {
    _startGravity = body->GravityScale();
    body->SetGravityScale(_startGravity * GravityFactor);
    const Vec2 v = body->Velocity();
    // The ball is slowed once, on entering the bubble: a velocity of (10,10) becomes (7,2).
    body->SetVelocity(Vec2(0.7f * v.x, 0.2f * v.y));
  }
}

void BubbleBall::SetSphere(SceneObject* sphere) {
  _sphere = sphere;
  // Balls from the first layer and those from any other go to different bubble layers, so the two
  // groups stay apart while in bubbles.
  const int smallBall0 = Layers::NameToLayer(LayerNames::SmallBall0);
  const int layer =
      Layers::NameToLayer(_startLayer == smallBall0 ? LayerNames::IgnoringBalls : LayerNames::IgnoringBalls2);
  // If the layer name is not defined, ball and sphere keep the layers they have.
  if (layer < 0) return;
  GetObject()->SetLayer(layer);
  if (sphere) sphere->SetLayerRecursively(layer);
}

void BubbleBall::OnCollisionEnter2D(const Collision2D& collision) {
  SceneObject* other = collision.GetObject();
  if (other && other->CompareTag(PopTag)) Pop();
}

void BubbleBall::Pop() {
  // Further hits on popping objects must not restore the ball or play the sound a second time.
  if (_popped) return;
  _popped = true;
  if (Body2D* body = _body.Get()) body->SetGravityScale(_startGravity);
  GetObject()->SetLayer(_startLayer);
  if (SceneObject* s = _sphere.Get()) Destroy(s);
  if (GameManager* gm = GameManager::Instance())
    if (SoundsManager* sm = gm->GetSoundManager()) sm->PlayBubblesPop();
  // Only this component goes; the ball lives on with its old layer and gravity.
  Destroy(this);
}

void BubbleBall::OnDestroy() {
  // Covers a ball that is removed while still in its bubble. After a pop the sphere has already
  // been dealt with.
  if (SceneObject* s = _sphere.Get(); s && !_popped) Destroy(s);
}

void BubbleZone::Describe(Fields<BubbleZone>& f) {
  f.Field("sphere", &BubbleZone::sphere).Field("audioSource", &BubbleZone::_audioSource);
}

void BubbleZone::Awake() {
  if (!_audioSource) _audioSource = GetComponent<AudioSource>();
}

void BubbleZone::OnTriggerEnter2D(Collider2D* other) {
  SceneObject* ball = BallObject(other);
  // The component test also catches a bubbled ball whose layer could not be switched.
  if (!ball || BallLayersUtil::HasBubbleBallLayer(*ball) || ball->GetComponent<BubbleBall>()) return;
  if (!ball->GetComponent<Body2D>()) return;
  if (AudioSource* s = _audioSource.Get(); s && SoundsManager::IsSound() && !s->IsPlaying()) {
    s->SetPitch(SoundsManager::SoundRandom().Range(0.7f, 1.3f));
    s->Play();
  }
  // The component is added before SetSphere is called, since its Awake records the starting layer
  // that SetSphere reads.
  BubbleBall* bubble = ball->AddComponent<BubbleBall>();
  // Without a template the ball still gets its bubble physics and layer, just no visible sphere.
  SceneObject* copy = nullptr;
  if (const Template* t = sphere.Get()) {
    copy = Instantiate(*GetScene(), *t, &ball->GetTransform());
    if (copy) copy->GetTransform().SetLocalPosition(Vec3(0.0f));
  }
  bubble->SetSphere(copy);
}

// ---------------------------------------------------------------- black hole

void BlackHole::Describe(Fields<BlackHole>& f) {
  f.Field("suctionSpeed", &BlackHole::suctionSpeed).Field("audioSource", &BlackHole::_audioSource);
}

void BlackHole::Awake() {
  // The position is taken once, so a hole that moves later still draws objects to where it
  // started.
  _position = GetTransform().Position();
  if (!_audioSource) _audioSource = GetComponent<AudioSource>();
}

void BlackHole::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  auto* trigger = other->GetObject()->GetComponent<BlackHoleTrigger>();
  if (!trigger) {
    // A bomb's or weight's collider may sit on a child of the object that carries the trigger.
    if (Body2D* body = BodyOf(other)) trigger = body->GetObject()->GetComponent<BlackHoleTrigger>();
  }
  if (!trigger) return;
  trigger->SetBlackHoleTrigger(_position, suctionSpeed);
  mechanics::PlayGated(_sound, _audioSource.Get(), Vec2(0.5f, 1.0f), 0.1f, Vec2(0.15f, 0.25f));
}

float BlackHoleSwallow::TravelSeconds(float distance, float speed) {
  // Written as a negated comparison so that a NaN distance also ends here; the speed test below
  // works the same way.
  if (!(distance > 0.0f)) return 0.0f;
  if (!(speed > 0.0f)) return MaxTravelSeconds;
  // A distance of 6 at speed 2 gives 3 / SpeedFactor, cut to MaxTravelSeconds; slow bodies
  // therefore do not take arbitrarily long.
  return std::min(distance / (SpeedFactor * speed), MaxTravelSeconds);
}

// Starts the swallowing once per object. The hole's speed argument is unused: the travel time
// follows from the body's own speed on entry.
void BlackHoleSwallow::SetBlackHoleTrigger(Vec3 holePosition, float) {
  if (_swallowed) return;
  Body2D* body = SwallowedBody();
  if (!body) return;
  // Set only after a body was found, so an attempt without one leaves the object free to be
  // swallowed later.
  _swallowed = true;
  // The speed must be read before the velocity is zeroed below, or every body would take the
  // maximum time.
  const float speed = glm::length(body->Velocity());
  // A kinematic body is not moved by gravity or forces, so the tween alone decides its path.
  body->SetBodyType(BodyType2D::Kinematic);
  body->SetVelocity(Vec2(0.0f));
  body->SetAngularVelocity(0.0f);
  Transform& t = body->GetTransform();
  // The body keeps its own z, so its drawing depth does not jump on the way in.
  const Vec3 target(holePosition.x, holePosition.y, t.Position().z);
  const float seconds = TravelSeconds(glm::length(XY(target) - XY(t.Position())), speed);
  _move = Tweens::Move(t, target, seconds).SetEase(Ease::OutCubic).SetLink(this);
  _shrink = Tweens::Scale(t, 0.0f, ShrinkSeconds).SetDelay(ShrinkDelay).SetEase(Ease::OutSine).SetLink(this);
}

void BlackHoleSwallow::OnDestroy() {
  _move.Kill();
  _shrink.Kill();
}

// Prefers a body on the same object and otherwise searches the parents, for a trigger that sits
// below the body it belongs to.
Body2D* BlackHoleTriggerBomb::SwallowedBody() {
  if (Body2D* b = GetComponent<Body2D>()) return b;
  return GetComponentInParent<Body2D>();
}

Body2D* BlackHoleTriggerWeight::SwallowedBody() {
  return GetComponent<Body2D>();
}

}  // namespace cf
