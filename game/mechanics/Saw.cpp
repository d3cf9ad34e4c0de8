/*
 * Turns a saw blade, cuts the drawn lines it touches and pops the balls that hit it. The blade
 * spins in every physics step, but cutting and popping wait for the activation event that Start
 * subscribes to. Each active step collects the touching lines, compares them with those of the
 * step before to tell new contacts from lasting ones, and passes each to Cut. Balls come
 * separately, through the collision callback.
 */
#include "game/mechanics/Saw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"
#include "game/drawing/BorderObject.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/HazardUtils.h"
#include "game/mechanics/PhysicsUtils.h"

namespace cf {

void Saw::Describe(Fields<Saw>& f) {
  f.Field("rotationSpeed", &Saw::rotationSpeed);
}

void Saw::Awake() {
  // Only direct children are searched, and by exact name; if several share a name, the last one is
  // used.
  for (Transform* c : GetTransform().Children()) {
    const std::string& name = c->GetObject()->Name();
    if (name == BladeName) _sawObjectTransform = c->GetObject();
    if (name == SparksName) _particleSystem = c->GetObject()->GetComponent<ParticleSystem>();
  }
  _sawCollider = GetComponent<CircleCollider2D>();
  // A negative result means there is no such layer, and CutTouchingBorders then does nothing.
  _borderLayer = Layers::NameToLayer(LayerNames::Border);
  _touching.reserve(4);
  _touchingNow.reserve(4);
}

void Saw::Start() {
  if (GameManager* gm = GameManager::Instance()) _soundsManager = gm->GetSoundManager();
  _delayPhysicsActivator = GetComponent<DelayPhysicsActivatorCallbacks>();
  if (!_delayPhysicsActivator)
    _delayPhysicsActivator = GetObject()->AddComponent<DelayPhysicsActivatorCallbacks>();
  if (DelayPhysicsActivatorCallbacks* phase = _delayPhysicsActivator.Get()) {
    _activateSubscription = phase->ActivatePhysicsEvent.Subscribe([this] { _isPhysicsActivated = true; });
    _deactivateSubscription = phase->DeactivatePhysicsEvent.Subscribe([this] {
      _isPhysicsActivated = false;
      // Forgetting the lines makes each one count as a first touch after the next activation, with
      // its sound and haptic tick.
      _touching.clear();
      if (ParticleSystem* sparks = _particleSystem.Get()) sparks->Stop();
    });
  }
}

void Saw::OnDestroy() {
  _activateSubscription.Reset();
  _deactivateSubscription.Reset();
}

void Saw::FixedUpdate() {
  if (SceneObject* bladeObj = _sawObjectTransform.Get()) {
    Transform* blade = &bladeObj->GetTransform();
    const float degrees = Time::FixedDeltaTime() * SpeedMultiplier * rotationSpeed;
    blade->SetLocalRotation(blade->LocalRotation() * math::AngleAxis(degrees, Vec3(0, 0, 1)));
  }
  if (_isPhysicsActivated) CutTouchingBorders();
}

void Saw::CutTouchingBorders() {
  CircleCollider2D* blade = _sawCollider.Get();
  if (!blade || !blade->IsActiveAndEnabled() || _borderLayer < 0) return;
  const Vec3 c = GetTransform().Position();
  const Vec3 s = GetTransform().LossyScale();
  // The larger of the two scales is used, without its sign, so a mirrored saw still gets a
  // positive radius: radius 0.5 at scale (2, -3) gives 1.5 plus the margin.
  const float radius = blade->Radius() * std::max(std::fabs(s.x), std::fabs(s.y)) + TouchMargin;
  // This buffer is shared, so its hits are turned into the saw's own references before any line is
  // cut.
  auto& found = PhysicsUtils::TmpColliders;
  const int n = Physics2D::OverlapCircle(Vec2(c.x, c.y) + blade->Offset(), radius, found,
                                         Layers::Mask(_borderLayer), false);
  _touchingNow.clear();
  for (int i = 0; i < n; ++i) {
    BorderObject* border = hazards::FindOnCollider<BorderObject>(found[static_cast<std::size_t>(i)]);
    if (!border || border->GetObject()->IsDestroying()) continue;
    // A line of several band colliders is cut once per step.
    if (std::any_of(_touchingNow.begin(), _touchingNow.end(),
                    [border](const Ref<BorderObject>& b) { return b.Get() == border; }))
      continue;
    _touchingNow.emplace_back(border);
  }
  for (const Ref<BorderObject>& b : _touchingNow) {
    BorderObject* border = b.Get();
    // Cutting one line may have removed another, so each reference is checked again just before
    // use.
    if (!border) continue;
    const bool first = std::none_of(_touching.begin(), _touching.end(),
                                    [border](const Ref<BorderObject>& t) { return t.Get() == border; });
    Cut(*border, first);
  }
  // Touching nothing any more: the sparks stop.
  if (_touchingNow.empty() && !_touching.empty())
    if (ParticleSystem* sparks = _particleSystem.Get()) sparks->Stop();
  // This step's lines become the previous ones for the next step. Swapping keeps the storage of
  // both lists, and the old contents are cleared before the next search.
  _touching.swap(_touchingNow);
}

// Compares squared distances, which give the same order without a square root. Only the edge
// points themselves are tried, not the stretches between them, and a line without points leaves
// the bite at the blade's centre.
void Saw::Cut(BorderObject& border, bool firstTouch) {
  const Vec3 c3 = GetTransform().Position();
  const Vec2 centre(c3.x, c3.y);
  // The line's point nearest the blade: where the teeth bite.
  const Transform& bt = border.GetTransform();
  Vec2 bite = centre;
  float best = std::numeric_limits<float>::max();
  for (const Vec2& p : border.EdgePoints()) {
    const Vec3 w = bt.TransformPoint(Vec3(p, 0.0f));
    const Vec2 d = Vec2(w.x, w.y) - centre;
    const float d2 = d.x * d.x + d.y * d.y;
    if (d2 < best) {
      best = d2;
      bite = Vec2(w.x, w.y);
    }
  }
  if (firstTouch) {
    // One rasp per line the blade meets, not one per physics step of cutting.
    if (SoundsManager* sounds = _soundsManager.Get()) sounds->PlayBorderDestroy();
    hazards::HapticLight();
  }
  if (ParticleSystem* sparks = _particleSystem.Get()) {
    const Vec2 out = math::SafeNormalize(bite - centre);
    Transform& st = sparks->GetTransform();
    st.SetPosition(Vec3(bite, 0.0f));
    // Turns the sparks' up axis to point away from the centre: a bite straight to the right gives
    // atan2(-1, 0), or -90 degrees, and one straight above gives 0.
    st.SetRotation(math::AngleAxis(std::atan2(-out.x, out.y) * kRad2Deg, Vec3(0, 0, 1)));
    // Sparks already flying are only moved, as starting them again in every step would disturb the
    // stream.
    if (!sparks->IsEmitting()) sparks->Play();
  }
  ++_cutCount;
  // Comes last, after everything needed from the line's present shape has been read.
  border.CutBorder(bite);
}

void Saw::OnCollisionEnter2D(const Collision2D& collision) {
  // Before activation a ball may rest against the blade unharmed.
  if (!_isPhysicsActivated) return;
  SceneObject* other = collision.GetObject();
  if (!other || other->IsDestroying() || !BallLayersUtil::HasBallLayer(*other)) return;
  SmallBall* ball = hazards::FindOnCollider<SmallBall>(collision.collider);
  if (!ball) return;
  const Vec3 b = ball->GetTransform().Position();
  const Vec3 p = GetTransform().Position();
  // The vector runs from the saw to the ball: a ball at (3, 1) and a saw at (1, 1) give (2, 0).
  ball->Pop(Vec2(b.x - p.x, b.y - p.y));
}

}  // namespace cf
