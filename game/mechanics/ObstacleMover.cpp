/*
 * Carries an obstacle along a curve by moving one driven body, whose place follows from a single
 * travelled distance. Awake finds the driven child and hangs the obstacle under it, Start
 * subscribes to the chunk phase and puts the body at the beginning of the path, and FixedUpdate
 * senses borders before it advances the distance. A static border met on the way starts a routine
 * that holds the direction at zero, shakes the obstacle and then reverses. The button variant
 * shares the sensing and placing, but starts from taps and stops at the path's ends.
 */
#include "game/mechanics/ObstacleMover.h"

#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Lines.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/core/TapObservable.h"
#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/PhysicsUtils.h"
#include "game/mechanics/TapButton.h"

namespace cf {
namespace {

// The grey of a button that no longer takes taps.
const Color kLockedColor(0.5660378f, 0.5660378f, 0.5660378f, 1.0f);

// Looks at direct children only; the first match wins, and null means there is none.
SceneObject* FindChild(SceneObject& obj, const char* name) {
  for (Transform* c : obj.GetTransform().Children())
    if (c->GetObject()->Name() == name) return c->GetObject();
  return nullptr;
}

}  // namespace

void ObstacleMover::Describe(Fields<ObstacleMover>& f) {
  f.Field("movableObstacle", &ObstacleMover::movableObstacle)
      .Field("endOfPathInstruction", &ObstacleMover::endOfPathInstruction)
      .Field("speed", &ObstacleMover::speed)
      .Field("delayBeforeChangeMoveDirection", &ObstacleMover::delayBeforeChangeMoveDirection);
}

void ObstacleMover::Awake() {
  _path = GetComponent<CurvePath>();
  if (SceneObject* driven = FindChild(*GetObject(), DrivenObjectName)) {
    _drivenObject = driven;
    _drivenBody = driven->GetComponent<Body2D>();
    std::vector<Collider2D*> colliders;
    driven->GetComponents<Collider2D>(colliders);
    // The first trigger collider on the driven object becomes the sensor; further ones are
    // ignored.
    for (Collider2D* c : colliders)
      if (c->IsTrigger()) {
        _drivenSensor = c;
        break;
      }
  }
  _borders.reserve(8);
  SceneObject* driven = _drivenObject.Get();
  if (SceneObject* obstacle = movableObstacle.Get(); obstacle && driven) {
    obstacle->GetTransform().SetParent(&driven->GetTransform(), false);
    // Drops whatever offset the obstacle had in the level, so that it sits exactly on the driven
    // object.
    obstacle->GetTransform().SetLocalPosition(Vec3(0.0f));
  }
}

void ObstacleMover::Start() {
  _delayPhysicsActivatorCallbacks = GetComponent<DelayPhysicsActivatorCallbacks>();
  if (!_delayPhysicsActivatorCallbacks)
    _delayPhysicsActivatorCallbacks = GetObject()->AddComponent<DelayPhysicsActivatorCallbacks>();
  if (DelayPhysicsActivatorCallbacks* phase = _delayPhysicsActivatorCallbacks.Get()) {
    _activateSubscription = phase->ActivatePhysicsEvent.Subscribe([this] { OnActivate(); });
    _deactivateSubscription = phase->DeactivatePhysicsEvent.Subscribe([this] { OnDeactivate(); });
  }
  PlaceAt(0.0f, true);
}

void ObstacleMover::OnDestroy() {
  // The handlers capture this, so they must be gone before the mover is.
  _activateSubscription.Reset();
  _deactivateSubscription.Reset();
}

// Makes enter and exit calls out of two overlap lists: a border in the old list but not in the new
// one has left, and one only in the new list has arrived. With no active sensor the old list stays
// as it is.
void ObstacleMover::SenseBorders() {
  Collider2D* sensor = _drivenSensor.Get();
  if (!sensor || !sensor->IsActiveAndEnabled()) return;
  auto& hits = PhysicsUtils::TmpColliders;
  const int n = Physics2D::OverlapCollider(*sensor, hits, Layers::Mask(BorderLayer), false);
  // Gone since the last step.
  for (std::size_t i = _borders.size(); i-- > 0;) {
    Collider2D* c = _borders[i].Get();
    bool still = false;
    for (int k = 0; k < n && c; ++k) still = still || hits[static_cast<std::size_t>(k)] == c;
    if (still) continue;
    // Copied because the slot is overwritten next, while the id is still needed below.
    const Ref<Collider2D> gone = _borders[i];
    // The last entry fills the gap. The loop runs downwards, so that entry has already been
    // checked and none is skipped.
    _borders[i] = _borders.back();
    _borders.pop_back();
    OnDrivenTriggerExit(gone.Get());
    // A destroyed collider reads as null, which the exit handler ignores; its id still tells
    // whether it was the remembered border.
    if (!gone && _collision.Id() == gone.Id()) OnBorderDestroyed();
  }
  // New in this step.
  for (int k = 0; k < n; ++k) {
    Collider2D* c = hits[static_cast<std::size_t>(k)];
    bool known = false;
    for (const Ref<Collider2D>& b : _borders) known = known || b.Get() == c;
    if (known) continue;
    _borders.emplace_back(c);
    OnDrivenTriggerEnter(c);
  }
}

void ObstacleMover::PlaceAt(float distance, bool teleport) {
  CurvePath* path = _path.Get();
  Body2D* body = _drivenBody.Get();
  if (!path || !body) return;
  // The distance may lie past the end or below zero; endOfPathInstruction decides which point that
  // means. The path's z is not used.
  const Vec3 p = path->PointAtDistance(distance, endOfPathInstruction);
  // The first placement jumps; every later one is a move, so that what it carries is pushed.
  if (teleport)
    body->SetPosition(Vec2(p.x, p.y));
  else
    body->MovePosition(Vec2(p.x, p.y));
}

void ObstacleMover::OnActivate() {
  if (_activated) return;
  // Set before the border check, because the exit handlers start a waiting mover only when it is
  // set.
  _activated = true;
  // A border that holds still across the way keeps the mover waiting until it has gone.
  if (Collider2D* c = _collision.Get())
    if (Body2D* b = c->AttachedBody(); b && b->IsStatic()) return;
  _isStartMove = true;
}

void ObstacleMover::OnDeactivate() {
  // Nothing sets this back, so a border that vanishes later cannot start the mover again.
  _deactivated = true;
  _isStartMove = false;
}

void ObstacleMover::FixedUpdate() {
  // Runs even while the mover stands still, since a border leaving the sensor is what releases a
  // waiting one.
  SenseBorders();
  if (!_isStartMove || _direction == 0) return;
  // At speed 2 and a step of 0.02 s this adds 0.04 units, or takes off 0.04 after a reversal.
  _distTravel += speed * static_cast<float>(_direction) * Time::FixedDeltaTime();
  PlaceAt(_distTravel);
}

void ObstacleMover::OnDrivenTriggerEnter(Collider2D* other) {
  if (!other || other->GetObject()->Layer() != BorderLayer) return;
  Body2D* body = other->AttachedBody();
  if (!body) return;
  // Remembered even before the start, so that OnActivate can see a border already in the way.
  _collision = other;
  // Without the _reversing check, a border met during the shake would start a second routine that
  // saves direction 0, and the mover would stay put.
  if (body->IsStatic() && _isStartMove && !_reversing) StartRoutine(ReverseRoutine());
}

void ObstacleMover::OnDrivenTriggerExit(Collider2D* other) {
  // Only the border met last counts; when another one leaves, nothing changes.
  if (!other || _collision.Get() != other) return;
  _collision.Reset();
  if (_activated && !_deactivated && !_isStartMove) _isStartMove = true;
}

void ObstacleMover::OnBorderDestroyed() {
  _collision.Reset();
  if (_activated && !_deactivated && !_isStartMove) _isStartMove = true;
}

Routine ObstacleMover::ReverseRoutine() {
  _reversing = true;
  _oldDirection = _direction;
  // Zero halts the movement while _isStartMove stays true, so the mover still counts as started.
  _direction = 0;
  SceneObject* driven = _drivenObject.Get();
  Transform* shaken = driven && !driven->GetTransform().Children().empty()
                          ? driven->GetTransform().Children().front()
                          : nullptr;
  // Looked up again at each step, because the obstacle may be destroyed while the routine waits.
  Ref<SceneObject> shakenRef(shaken ? shaken->GetObject() : nullptr);
  const Vec3 rest = shaken ? shaken->LocalPosition() : Vec3(0.0f);
  // With the defaults 0.5 / 0.02 gives 25, and the loop counts 0 through 25, so it waits 26 fixed
  // steps. A delay of zero still waits one.
  const int steps = static_cast<int>(delayBeforeChangeMoveDirection / ShakeStepSeconds);
  for (int i = 0; i <= steps; ++i) {
    if (SceneObject* s = shakenRef.Get())
      s->GetTransform().SetLocalPosition(rest + Vec3(Random::Range(-ShakeAmplitude, ShakeAmplitude),
                                                     Random::Range(-ShakeAmplitude, ShakeAmplitude),
                                                     Random::Range(-ShakeAmplitude, ShakeAmplitude)));
    co_await NextFixedStep();
  }
  // The shake ends where it began.
  if (SceneObject* s = shakenRef.Get()) s->GetTransform().SetLocalPosition(rest);
  _direction = -_oldDirection;
  _reversing = false;
}

// ---- by button ----

void ObstacleMoverByButton::Describe(Fields<ObstacleMoverByButton>& f) {
  f.Inherit<ObstacleMover>()
      .Field("tapButton", &ObstacleMoverByButton::tapButton)
      .Field("buttonRenderer", &ObstacleMoverByButton::buttonRenderer)
      .Field("arrows", &ObstacleMoverByButton::arrows);
}

void ObstacleMoverByButton::Awake() {
  ObstacleMover::Awake();
  if (!tapButton) tapButton = GetComponentInChildren<TapButton>(true);
  _tapObservableComponent = GetComponent<TapObservableComponent>();
  if (!_tapObservableComponent) _tapObservableComponent = GetObject()->AddComponent<TapObservableComponent>();
  if (TapButton* button = tapButton.Get())
    _clickSubscription = button->OnButtonClickEvent.Subscribe([this] { OnTap(); });
}

void ObstacleMoverByButton::Start() {
  ObstacleMover::Start();
}

void ObstacleMoverByButton::OnDestroy() {
  _clickSubscription.Reset();
  ObstacleMover::OnDestroy();
}

// Replaces the base version without calling it, so _activated stays false and a border leaving
// never starts this mover. A run already under way goes on to its end.
void ObstacleMoverByButton::OnActivate() {
  if (_locked) return;
  _locked = true;
  if (Renderer* r = buttonRenderer.Get())
    if (Material* m = r->GetMaterial()) m->SetColor("_LightColor", kLockedColor);
  if (SceneObject* a = arrows.Get()) a->SetActive(false);
  _clickSubscription.Reset();
  if (TapButton* button = tapButton.Get()) button->interactable = false;
}

void ObstacleMoverByButton::OnTap() {
  // A tap during a run is dropped, with no sound and no notice to listeners.
  if (_locked || _isStartMove) return;
  _isStartMove = true;
  if (TapButton* button = tapButton.Get()) button->PlaySound();
  if (TapObservableComponent* tap = _tapObservableComponent.Get()) tap->FireTap();
}

void ObstacleMoverByButton::FixedUpdate() {
  SenseBorders();
  if (!_isStartMove || _direction == 0) return;
  CurvePath* path = _path.Get();
  if (!path) return;
  const float length = path->Length();
  const float next = _distTravel + speed * static_cast<float>(_direction) * Time::FixedDeltaTime();
  if (next > length || next < 0.0f) {
    // At an end: it stops there, and the next tap runs it the other way.
    _distTravel = next > length ? length : 0.0f;
    PlaceAt(_distTravel);
    _isStartMove = false;
    // The way is the product of speed and _direction: an end flips speed, a border flips
    // _direction. On a path of length 5, a step from 4.98 to 5.02 is cut to 5 and speed 2 becomes
    // -2, so the next tap runs back to 0.
    speed = -speed;
    return;
  }
  _distTravel = next;
  PlaceAt(_distTravel);
}

// ---- path display ----

void ObstacleMoverVisualizer::Start() {
  _path = GetComponent<CurvePath>();
  _lineRenderer = GetComponentInChildren<LineRenderer>(true);
  CurvePath* path = _path.Get();
  LineRenderer* line = _lineRenderer.Get();
  if (!path || !line) return;
  const int n = path->VertexCount();
  line->SetPositionCount(n);
  for (int i = 0; i < n; ++i) {
    // The vertices must be in the space the line draws in; in both cases LineZ takes the place of
    // their z.
    const Vec3 v = line->useWorldSpace ? path->WorldVertex(i) : path->LocalPath().Vertex(i);
    line->SetPosition(i, Vec3(v.x, v.y, LineZ));
  }
}

}  // namespace cf
