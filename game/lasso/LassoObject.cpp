/*
 * Turns a drawn path into a closed rope of hinged links, shortens it while it is squeezed and cuts
 * it in two when it breaks. CreateRope fills the link and hinge lists; Update redraws each frame
 * and steps through the start-up; FixedUpdate does the squeezing. The order matters: hinges must
 * be built and their anchors frozen before links change length. A cut leaves the links before it
 * in _elements0 and moves the rest to _elements1, each list with its own renderer.
 */
#include "game/lasso/LassoObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BigBall.h"
#include "game/core/GameManager.h"
#include "game/core/PluvioGameConfig.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "game/lasso/ILassoGameController.h"
#include "game/lasso/LassoBalls.h"
#include "game/lasso/LassoElement.h"
#include "game/lasso/LassoStartPoint.h"
#include "game/mechanics/Obstacle.h"
#include "game/mechanics/ObstacleCriticalCollider.h"
#include "game/mechanics/PhysicsUtils.h"

namespace cf {
namespace {

constexpr Color kFailureFlickColor{1.0f, 0.2f, 0.0f, 1.0f};
constexpr float kFailureFlickDelay = 0.2f;
constexpr float kFailureFlickPart = 0.2f;
constexpr float kFallingLinkMass = 0.1f;

Vec2 XY(const Vec3& v) {
  return Vec2(v.x, v.y);
}

// A point given in an object's unscaled local units, in the world, as the joints see it.
Vec2 ScaledLocalToWorld(const Transform& t, Vec2 local) {
  // The anchor is stretched by the object's scale before it is turned: on a link scaled to 4 along
  // x, an anchor at 0.55 lies 2.2 units from the centre.
  const Vec3 s = t.LossyScale();
  return XY(t.Position()) + math::Rotate(local * Vec2(s.x, s.y), math::ZAngle(t.Rotation()));
}

Vec2 WorldAnchorOf(const HingeJoint2D& j) {
  return ScaledLocalToWorld(j.GetTransform(), j.Anchor());
}

Vec2 WorldConnectedAnchorOf(const HingeJoint2D& j) {
  if (const Body2D* cb = j.ConnectedBody())
    return ScaledLocalToWorld(cb->GetTransform(), j.ConnectedAnchor());
  return j.ConnectedAnchor();
}

}  // namespace

void LassoObject::Describe(Fields<LassoObject>& f) {
  f.Field("anchorPin", &LassoObject::anchorPin)
      .Field("elTemplate", &LassoObject::elTemplate)
      .Field("elementsRoot", &LassoObject::elementsRoot)
      .Field("autoSqueeze", &LassoObject::autoSqueeze)
      .Field("renderer0", &LassoObject::renderer0)
      .Field("renderer1", &LassoObject::renderer1)
      .Field("squeezeSpeed", &LassoObject::_squeezeSpeed);
}

void LassoObject::Awake() {
  if (!elementsRoot) elementsRoot = GetObject();
  // The negated comparison also catches NaN, which is not greater than anything; isfinite adds
  // infinity. A negative speed would make SqueezeIndex lengthen links.
  if (!(_squeezeSpeed > 0.0f) || !std::isfinite(_squeezeSpeed)) {
    Log::Error(fmt::format("LassoObject: squeezeSpeed {} is not a positive number; using 7", _squeezeSpeed));
    _squeezeSpeed = 7.0f;
  }
}

// Null for an index outside the list, so PullNeighbours can ask for the links on both sides
// without checking for the ends.
LassoElement* LassoObject::GetElement(int index) const {
  if (index < 0 || index >= ElementCount()) return nullptr;
  return _elements0[static_cast<std::size_t>(index)].Get();
}

LassoElement* LassoObject::GetBrokenOffElement(int index) const {
  if (index < 0 || index >= BrokenOffCount()) return nullptr;
  return _elements1[static_cast<std::size_t>(index)].Get();
}

float LassoObject::ChainLength() const {
  float sum = 0.0f;
  for (const Ref<LassoElement>& e : _elements0)
    if (const LassoElement* el = e.Get()) sum += el->GetTransform().LocalScale().x;
  return sum;
}

ILassoGameController* LassoObject::Controller() const {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetLassoGameController() : nullptr;
}

// The path and the template's parts are checked before the old lists are cleared, so those
// refusals change nothing. A bad link template shows only later: the links made so far are then
// destroyed and the list is emptied, with the pin already moved to the first point.
bool LassoObject::CreateRope(const std::vector<Vec2>& path) {
  const std::size_t n = path.size();
  if (n < 3) {
    Log::Error("LassoObject: a loop needs at least 3 points");
    return false;
  }
  const Template* link = elTemplate.IsSet() ? elTemplate.Get() : nullptr;
  Body2D* pin = anchorPin.Get();
  SceneObject* root = elementsRoot.Get();
  if (!link || !pin || !root) {
    Log::Error(std::string("LassoObject: the lasso object template lacks ") +
               (!link  ? "its link template (elTemplate)"
                : !pin ? "its anchor pin"
                       : "its elements root"));
    return false;
  }
  for (const Vec2& p : path)
    if (!math::IsFinite(p)) {
      Log::Error("LassoObject: the loop has a point that is not a finite number; no lasso is made");
      return false;
    }

  _elements0.clear();
  _elements1.clear();
  Transform& pinT = pin->GetTransform();
  pinT.SetPosition(Vec3(path[0].x, path[0].y, pinT.Position().z));

  // Points of the loop's outline: each half-segment's start, the last end, then the first again.
  std::vector<Vec2> polygon(2 * n);
  const std::size_t halves = 2 * n - 2;
  _elements0.reserve(halves);
  _tmpTransforms.reserve(halves);
  Body2D* previous = pin;
  float lastAngle = 0.0f;
  for (std::size_t i = 0; i < halves; ++i) {
    // Path segment k gives links 2k and 2k + 1, split at its middle. With 3 points there are 4
    // links: link 0 runs from point 0 to the middle of segment 0, link 1 from there to point 1,
    // and links 2 and 3 cover segment 1 likewise.
    const std::size_t k = i / 2;
    const Vec2 mid = (path[k] + path[k + 1]) * 0.5f;
    const Vec2 c = (i % 2 == 0) ? path[k] : mid;
    const Vec2 d = (i % 2 == 0) ? mid : path[k + 1];
    polygon[i] = c;

    SceneObject* obj = Instantiate(*GetScene(), *link, &root->GetTransform());
    LassoElement* el = obj ? obj->GetComponent<LassoElement>() : nullptr;
    HingeJoint2D* joint = el ? el->GetJoint() : nullptr;
    Body2D* body = el ? el->GetBody() : nullptr;
    if (!el || !joint || !body) {
      Log::Error(link->File() + ": a lasso link needs a LassoElement, a Body2D and a HingeJoint2D");
      if (obj) Destroy(obj);
      for (Ref<LassoElement>& e : _elements0)
        if (LassoElement* made = e.Get()) Destroy(made->GetObject());
      _elements0.clear();
      return false;
    }
    obj->SetName(fmt::format("Link{}", i));
    const Vec2 dc = d - c;
    const float length = glm::length(dc);
    // A repeated point gives a link of no length; it keeps its neighbour's direction.
    if (length > 1e-5f) lastAngle = std::atan2(dc.y, dc.x) * kRad2Deg;
    Transform& t = obj->GetTransform();
    const Vec3 s = t.LocalScale();
    t.SetLocalScale(Vec3(std::max(length, MinLinkLength), s.y, s.z));
    // World points are written as local ones, which holds only while the links' root sits unturned
    // and unscaled at the world origin.
    t.SetLocalPosition(Vec3((c + d) * 0.5f, 0.0f));
    t.SetLocalRotation(math::Euler(0.0f, 0.0f, lastAngle));

    // A link's own hinge ties it to the link before it, or to the pin for link 0. SqueezeIndex and
    // Break rely on that direction.
    joint->SetAutoConfigureConnectedAnchor(true);
    joint->SetConnectedBody(previous);
    joint->SetAnchor(Vec2(-JointAnchorX, 0.0f));
    // The pin does not turn with the loop, so the first hinge may take any angle.
    if (i == 0) joint->SetUseLimits(false);

    if (i + 1 == halves) {
      // The loop writes starts to slots 0 to 2n - 3, this end goes to 2n - 2, and 2n - 1 repeats
      // the first point. For n = 3 these are 0 to 3, 4 and 5.
      polygon[2 * n - 2] = d;
      // The loop closes at the pin: a hinge to keep the end there, and a distance joint that
      // holds it when the chain is pulled hard.
      auto* closing = obj->AddComponent<HingeJoint2D>();
      closing->SetAutoConfigureConnectedAnchor(true);
      closing->SetConnectedBody(pin);
      closing->SetAnchor(Vec2(JointAnchorX, 0.0f));
      auto* distance = obj->AddComponent<DistanceJoint2D>();
      distance->SetAnchor(Vec2(JointAnchorX, 0.0f));
      distance->SetAutoConfigureDistance(true);
      distance->SetAutoConfigureConnectedAnchor(true);
      distance->SetConnectedBody(pin);
    }
    _elements0.emplace_back(el);
    previous = body;
  }
  polygon[2 * n - 1] = polygon[0];
  // One fade for the whole chain: starting it again for every link would change nothing.
  if (PluvioGameConfig::Current().IsNewCups())
    if (VolumeLineRenderer* r = renderer0.Get()) r->SetFadeShow();

  MarkCriticalObstacles(polygon);
  CatchBigBalls(polygon);

  _joints.clear();
  std::vector<HingeJoint2D*> hinges;
  // Gathered from the hierarchy and not link by link, because the last link carries two hinges
  // while GetJoint returns one.
  GetObject()->GetComponentsInChildren<HingeJoint2D>(hinges, true);
  _joints.reserve(hinges.size());
  for (HingeJoint2D* h : hinges) _joints.emplace_back(h);
  UpdateRenderers();
  return true;
}

void LassoObject::MarkCriticalObstacles(std::span<const Vec2> polygon) {
  const int layer = Layers::NameToLayer(LayerNames::ObstacleCriticalCollider);
  if (layer < 0) return;
  // One overlap query of the loop's area (world points: the lasso object stays at the origin)
  // against the critical colliders.
  auto& buffer = PhysicsUtils::TmpColliders;
  const int hits = Physics2D::OverlapPolygon(polygon, buffer, Layers::Mask(layer), true);
  for (int i = 0; i < hits; ++i) {
    Collider2D* c = buffer[static_cast<std::size_t>(i)];
    if (!c) continue;
    ObstacleCriticalCollider* critical = c->GetComponent<ObstacleCriticalCollider>();
    if (!critical) critical = c->GetComponentInParent<ObstacleCriticalCollider>();
    if (Obstacle* o = critical ? critical->GetObstacle() : nullptr) o->SetCriticalContact();
  }
}

// A ball is judged by its centre alone: one lying across the rope is caught only if its centre is
// inside the outline.
void LassoObject::CatchBigBalls(std::span<const Vec2> polygon) {
  std::vector<BigBall*> balls;
  LassoBalls::OfLassoChunk(*GetScene(), balls);
  for (BigBall* b : balls) {
    const Vec3 p = b->GetTransform().Position();
    if (LassoBalls::PolygonContains(polygon, Vec2(p.x, p.y))) b->SetInsideLasso();
  }
}

// One scratch vector serves both lists. It is refilled for each draw, so its pointers are fresh,
// and the span given to the first renderer is overwritten by the second draw.
void LassoObject::UpdateRenderers() {
  auto draw = [this](VolumeLineRenderer* r, const std::vector<Ref<LassoElement>>& list) {
    if (!r) return;
    _tmpTransforms.clear();
    for (const Ref<LassoElement>& e : list)
      if (const LassoElement* el = e.Get()) _tmpTransforms.push_back(&el->GetTransform());
    r->UpdateMesh(std::span<const Transform* const>(_tmpTransforms.data(), _tmpTransforms.size()));
  };
  draw(renderer0.Get(), _elements0);
  draw(renderer1.Get(), _elements1);
}

// Drawing comes first, so the rope is still redrawn on frames that return early to wait for a
// hinge. With the hinges ready, state goes from 0 to 3 in three calls and the third allows the
// squeeze.
void LassoObject::Update() {
  UpdateRenderers();
  switch (state) {
    case 0:
      state = 1;
      break;
    case 1: {
      // From now on the joints keep the anchors of the drawn shape. A joint the world has not
      // built yet has no connected anchor to keep: wait for it.
      for (const Ref<HingeJoint2D>& j : _joints)
        if (const HingeJoint2D* h = j.Get(); h && !h->IsBuilt()) return;
      // Reached only when every live hinge is built, so the anchors are all frozen in the same
      // frame.
      for (const Ref<HingeJoint2D>& j : _joints)
        if (HingeJoint2D* h = j.Get()) h->SetAutoConfigureConnectedAnchor(false);
      state = 2;
      break;
    }
    case 2:
      state = 3;
      _allowSqueeze = true;
      break;
    default:
      break;
  }
}

void LassoObject::FixedUpdate() {
  if (_stopSqueeze || !_allowSqueeze) return;
  // Tested before the finger, so the controller hears of the minimum without a touch. It is told
  // again on each physics step until squeezing is stopped.
  if (ElementCount() <= minSegmentsToFail) {
    if (ILassoGameController* c = Controller()) c->OnLassoReachedMinSegments();
    return;
  }
  if (!autoSqueeze && !Input::GetMouseButton(0)) return;
  _squeezeTimeElapsed += Time::FixedDeltaTime();
  // Only steps that squeeze add time. At 0.75 per second the rate reaches 1, a full smile, after
  // about 1.33 seconds.
  TryUpdateStartPoint(_squeezeTimeElapsed * HappinessPerSqueezeSecond);
  SqueezeMid();
}

// The limits are exclusive: 39 links give 3 parts, 40 give 4. More parts mean more links
// shortening at once, so longer chains lose length faster.
int LassoObject::SqueezePartsFor(int links) {
  if (links < 40) return 3;
  if (links < 65) return 4;
  if (links < 95) return 5;
  if (links < 120) return 6;
  if (links < 150) return 7;
  return 8;
}

void LassoObject::SqueezeMid() {
  const int parts = SqueezePartsFor(ElementCount());
  for (int i = 1; i < parts; ++i) {
    // Counted afresh for each point, since SqueezeIndex may remove a link. With 30 links and 3
    // parts the points are 10 and 20; if link 10 vanishes, the second becomes 2 * 29 / 3 = 19.
    const int count = ElementCount();
    if (count <= 0) return;
    SqueezeIndex(i * count / parts, SqueezeSpeedRate);
  }
}

// Shortens the link about its centre and leaves the gaps to PullNeighbours. At speed 7 and rate
// 1.2 a link loses 8.4 units per second, or 0.168 in a step of 0.02 seconds.
void LassoObject::SqueezeIndex(int index, float speedRate) {
  LassoElement* el = GetElement(index);
  if (!el) return;
  Transform& t = el->GetTransform();
  const Vec3 s = t.LocalScale();
  const float length = s.x - Time::FixedDeltaTime() * _squeezeSpeed * speedRate;
  t.SetLocalScale(Vec3(std::max(length, MinLinkLength), s.y, s.z));
  if (length < MinLinkLength) {
    // Used up: the next link takes its place on whatever it hung on, closing the gap.
    HingeJoint2D* removed = el->GetJoint();
    if (LassoElement* next = GetElement(index + 1))
      if (HingeJoint2D* nj = next->GetJoint(); nj && removed) {
        // The connected anchor is measured in the connected body's space, so the two must be taken
        // over as a pair.
        nj->SetConnectedBody(removed->ConnectedBody());
        nj->SetConnectedAnchor(removed->ConnectedAnchor());
      }
    _joints.erase(std::remove_if(_joints.begin(), _joints.end(),
                                 [removed](const Ref<HingeJoint2D>& j) { return !j || j.Get() == removed; }),
                  _joints.end());
    Destroy(el->GetObject());
    _elements0.erase(_elements0.begin() + index);
  }
  // After a removal, index means the link that moved into the gap. The bound keeps index + 1 short
  // of the last link, which carries the closing joints: with 30 links, 27 is the highest index
  // pulled and its next is 28.
  if (index < ElementCount() - 2) PullNeighbours(index);
}

// Shifts both neighbours until the hinge points meet again: the next link by the gap at its own
// hinge, the previous one by the gap at the current link's hinge. Link 0 has no previous link, and
// the pin is not moved.
void LassoObject::PullNeighbours(int index) {
  LassoElement* current = GetElement(index);
  LassoElement* next = GetElement(index + 1);
  if (!current || !next) return;
  if (HingeJoint2D* nj = next->GetJoint())
    if (Body2D* nb = next->GetBody()) {
      const Vec2 offset = WorldConnectedAnchorOf(*nj) - WorldAnchorOf(*nj);
      nb->MovePosition(nb->Position() + offset);
    }
  LassoElement* previous = GetElement(index - 1);
  HingeJoint2D* cj = current->GetJoint();
  if (!previous || !cj) return;
  if (Body2D* pb = previous->GetBody()) {
    const Vec2 offset = WorldAnchorOf(*cj) - WorldConnectedAnchorOf(*cj);
    pb->MovePosition(pb->Position() + offset);
  }
}

void LassoObject::ShowFailureState() {
  for (VolumeLineRenderer* r : {renderer0.Get(), renderer1.Get()})
    if (r) r->FlickColor(kFailureFlickColor, kFailureFlickDelay, kFailureFlickPart);
}

void LassoObject::StopSqueeze(bool didLassoFail) {
  _stopSqueeze = true;
  if (!didLassoFail) return;
  ShowFailureState();
  TrySetStartPointFailState();
}

// Distance is measured to link centres, and of two equally near links the earlier one is cut.
void LassoObject::Break(Vec2 criticalPoint) {
  LassoElement* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const Ref<LassoElement>& e : _elements0) {
    LassoElement* el = e.Get();
    if (!el) continue;
    const Vec3 p = el->GetTransform().Position();
    const float d = glm::length(Vec2(p.x, p.y) - criticalPoint);
    if (d < best) {
      best = d;
      nearest = el;
    }
  }
  if (nearest) Break(nearest);
}

void LassoObject::Break() {
  if (_elements0.empty()) return;
  Break(_elements0[_elements0.size() / 2].Get());
}

// Opens the hinge between the element and whatever it hangs on. The links before the cut still
// hang on the pin by link 0, those after it by the closing joints. Only the first cut counts, and
// a link not found in _elements0 leaves the chain unbroken.
void LassoObject::Break(LassoElement* element) {
  if (!element || _broken) return;
  std::size_t at = _elements0.size();
  for (std::size_t i = 0; i < _elements0.size(); ++i)
    if (_elements0[i].Get() == element) at = i;
  if (at == _elements0.size()) return;
  _broken = true;
  if (HingeJoint2D* j = element->GetJoint()) {
    j->SetEnabled(false);
    Destroy(j);
  }
  for (const Ref<LassoElement>& e : _elements0)
    if (LassoElement* el = e.Get())
      if (Body2D* b = el->GetBody()) {
        b->SetGravityScale(1.0f);
        b->SetMass(kFallingLinkMass);
      }
  // Copied before the resize drops them. Cutting 20 links at index 8 keeps 8 and moves 12, the cut
  // link among them; a cut at 0 leaves _elements0 empty.
  _elements1.assign(_elements0.begin() + static_cast<long>(at), _elements0.end());
  _elements0.resize(at);
  StartRoutine(BrokenLayerRoutine());
}

// Links of both parts and the pin change layer together after the delay. A missing layer skips
// that step, but the game manager is still called.
Routine LassoObject::BrokenLayerRoutine() {
  co_await WaitSeconds(BrokenLayerDelay);
  const int layer = Layers::NameToLayer(LayerNames::LassoElementBroken);
  if (layer >= 0) {
    for (const std::vector<Ref<LassoElement>>* list : {&_elements0, &_elements1})
      for (const Ref<LassoElement>& e : *list)
        if (LassoElement* el = e.Get()) el->GetObject()->SetLayer(layer);
    if (Body2D* pin = anchorPin.Get()) pin->GetObject()->SetLayer(layer);
  }
  if (GameManager* gm = GameManager::Instance()) gm->MakeFirstPartObstaclesNotCollideWithBalls();
}

void LassoObject::Retire() {
  StartRoutine(RetireRoutine());
}

// The waits add up to 0.8 seconds before the object is switched off. When Retire is called at the
// moment of the break, the layer change due at 0.5 seconds comes first.
Routine LassoObject::RetireRoutine() {
  co_await WaitSeconds(RetireDelay);
  for (const Ref<VolumeLineRenderer>& r : {renderer0, renderer1})
    if (VolumeLineRenderer* line = r.Get()) line->SetFadeHide(RetireFadeSeconds);
  co_await WaitSeconds(RetireFadeSeconds);
  GetObject()->SetActive(false);
}

// The search runs once and a miss is remembered too, so a start point that appears after the first
// call is not found.
LassoStartPoint* LassoObject::ObtainLassoStartPoint() {
  if (!_startPointResolved) {
    _startPointResolved = true;
    if (PluvioGameConfig::Current().IsLassoStartPointEnabled())
      _lassoStartPoint = LassoBalls::StartPointOf(*GetScene());
  }
  return _lassoStartPoint.Get();
}

void LassoObject::TryUpdateStartPoint(float happinessRate) {
  if (LassoStartPoint* face = ObtainLassoStartPoint()) face->UpdateHappiness(happinessRate);
}

void LassoObject::TrySetStartPointFailState() {
  if (LassoStartPoint* face = ObtainLassoStartPoint()) face->SetFailState();
}

}  // namespace cf
