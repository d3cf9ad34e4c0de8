/*
 * Carries small balls through joined tubes, splitters and teleports. A ball reaching an opening,
 * or handed on by a neighbour, goes to `MoveBall`, which makes its body static and starts a `Trip`
 * on it; the trip ends in the next tube's `MoveNext` or in a shot out of the end. Which tube comes
 * next is read from the joints that `CheckEnds` finds by raycast, at the start and after a turn. A
 * teleport works apart from this: it spawns a ghost whose routine moves the ball to the other end
 * and then cleans up.
 */
#include "game/mechanics/Tubes.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/PhysicsUtils.h"

namespace cf {

const std::vector<std::pair<std::string, int>>& EnumNames<TypeTubeCollider>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Top", 0}, {"Bottom", 1}};
  return names;
}

namespace {

Vec2 XY(const Vec3& v) {
  return Vec2(v.x, v.y);
}

// Vectors shorter than 1e-6 give zero instead of a division by almost nothing; a shot in such a
// direction has no impulse.
Vec2 Unit(Vec2 v) {
  const float len = glm::length(v);
  return len < 1e-6f ? Vec2(0.0f) : v / len;
}

// A small ball on a ball layer behind the collider, or null.
SmallBall* BallOf(Collider2D* c) {
  if (!c) return nullptr;
  SceneObject* obj = c->GetObject();
  if (!obj || !BallLayersUtil::HasBallLayer(*obj)) return nullptr;
  return obj->GetComponent<SmallBall>();
}

// Makes the physics ignore the ball against both end colliders of the tube. Nothing here lifts
// this again, so it outlasts the trip.
void IgnoreOpenings(SmallBall& ball, const Tube& tube) {
  Collider2D* c = ball.Collider();
  if (!c) return;
  if (PolygonCollider2D* top = tube.TopCollider()) Physics2D::IgnoreCollision(*c, *top, true);
  if (PolygonCollider2D* bottom = tube.BottomCollider()) Physics2D::IgnoreCollision(*c, *bottom, true);
}

// One trip: the ball (static) runs through `path` at 0.5 units a step, then is handed to `next` or
// shot out of the last point. `then` (a branch of a splitter) runs before the ending.
Routine Trip(Ref<SmallBall> ball, std::vector<Vec2> path, std::vector<Vec2> then, Ref<Tube> next,
             TypeTubeCollider nextEnd, bool handOver) {
  for (int leg = 0; leg < 2; ++leg) {
    const std::vector<Vec2>& points = leg == 0 ? path : then;
    for (const Vec2& target : points) {
      for (;;) {
        // Looked up again after each wait, because the ball can be destroyed in the meantime; the
        // trip then just ends.
        SmallBall* b = ball.Get();
        if (!b) co_return;
        Transform& t = b->GetTransform();
        const Vec3 p = t.Position();
        const Vec2 d = target - XY(p);
        const float dist = glm::length(d);
        if (dist <= Tube::ReachDistance) break;
        // The last step is cut to the remaining distance so that the ball doesn't overshoot. At
        // 0.5 a step, a ball 1.2 from its target has 0.7 left after one step, while one closer
        // than 0.5 moves by exactly what is left.
        const Vec2 step = dist > Tube::StepDistance ? d / dist * Tube::StepDistance : d;
        t.SetPosition(Vec3(XY(p) + step, p.z));
        // A point reached in this step leads straight on to the following one, without waiting for
        // another physics step.
        if (glm::length(target - (XY(p) + step)) <= Tube::ReachDistance) break;
        co_await NextFixedStep();
      }
    }
  }
  SmallBall* b = ball.Get();
  if (!b) co_return;
  Tube* nextTube = next.Get();
  // `handOver` was settled when the trip began. If the next tube has been destroyed since, the
  // ball falls through to the shot below instead of staying static.
  if (handOver && nextTube) {
    IgnoreOpenings(*b, *nextTube);
    nextTube->MoveNext(*b, nextEnd);
    co_return;
  }
  const std::vector<Vec2>& last = then.empty() ? path : then;
  Body2D* body = b->GetBody();
  if (!body) co_return;
  // Dynamic again before the impulse, since a static body takes none. This also tells `TrackBall`
  // that the ball has left.
  body->SetBodyType(BodyType2D::Dynamic);
  body->SetVelocity(Vec2(0.0f));
  // The shot follows the last stretch of the path, from the point before the last to where the
  // ball is now: from (0, 1) to (0, 0) it goes along (0, -1). With no points at all the direction
  // is zero and the ball simply drops.
  Vec2 from = last.size() >= 2 ? last[last.size() - 2]
                               : (last.empty() ? XY(b->GetTransform().Position()) : last.back());
  Vec2 dir = Unit(XY(b->GetTransform().Position()) - from);
  body->AddForce(dir * Tube::ExitImpulse, ForceMode2D::Impulse);
}

}  // namespace

// ---------------------------------------------------------------- connector and opening

void TubeConnector::Describe(Fields<TubeConnector>& f) {
  f.Field("tubeEnd", &TubeConnector::type).Field("tube", &TubeConnector::tube);
}

// Casts a ray along the connector's up axis and takes the first connector hit that belongs to
// another tube. Its own collider, connectors of the same tube and connectors without a tube are
// passed over, so a non-null result has a tube and `CheckEnds` can use it unchecked.
TubeConnector* TubeConnector::CheckRay() {
  Transform& t = GetTransform();
  const int n = Physics2D::RaycastAll(XY(t.Position()), Unit(XY(t.Up())), RayLength, _hits,
                                      Physics2D::kDefaultRaycastLayers, true);
  for (int i = 0; i < n; ++i) {
    Collider2D* c = _hits[static_cast<std::size_t>(i)].collider;
    if (!c) continue;
    TubeConnector* other = c->GetObject()->GetComponent<TubeConnector>();
    if (other && other != this && other->GetTube() && other->GetTube() != GetTube()) return other;
  }
  return nullptr;
}

void TubeOpening::Describe(Fields<TubeOpening>& f) {
  f.Field("tubeEnd", &TubeOpening::type).Field("tube", &TubeOpening::tube);
}

void TubeOpening::OnTriggerEnter2D(Collider2D* other) {
  if (Tube* t = tube.Get()) t->OnOpeningEntered(type, other);
}

void TubeOpening::OnTriggerStay2D(Collider2D* other) {
  // A ball already inside the opening when the tube starts taking balls is taken then.
  if (Tube* t = tube.Get(); t && t->AcceptsBalls()) t->OnOpeningEntered(type, other);
}

// ---------------------------------------------------------------- tube

void Tube::Describe(Fields<Tube>& f) {
  f.Field("topCollider", &Tube::topCollider)
      .Field("bottomCollider", &Tube::bottomCollider)
      .Field("topConnector", &Tube::topConnector)
      .Field("bottomConnector", &Tube::bottomConnector)
      .Field("startPath", &Tube::startPath);
}

// Records the path points and collider outlines as they were set up, before `ResetEnd` and
// `CreateEdgeCollider` change them. A missing path point is stored as zero, which keeps the
// indices in step with `startPath`.
void Tube::Awake() {
  _startLocalPosition.clear();
  for (const Ref<SceneObject>& p : startPath)
    _startLocalPosition.push_back(p.Get() ? p->GetTransform().LocalPosition() : Vec3(0.0f));
  if (PolygonCollider2D* c = topCollider.Get()) _startTopColliderPoints = c->Points();
  if (PolygonCollider2D* c = bottomCollider.Get()) _startBottomColliderPoints = c->Points();
  _edgeColliderPoints.reserve(6);
  _delayPhysicsActivator = GetComponent<DelayPhysicsActivatorCallbacks>();
  if (DelayPhysicsActivatorCallbacks* cb = _delayPhysicsActivator.Get())
    _activate = cb->ActivatePhysicsEvent.Subscribe([this] { _canCreateCollider = true; });
  else
    _canCreateCollider = true;  // a tube outside the chunk flow takes balls at once
}

void Tube::Start() {
  // An activation raised before `Awake` subscribed would have been missed, so the current state is
  // asked as well.
  if (DelayPhysicsActivatorCallbacks* cb = _delayPhysicsActivator.Get(); cb && cb->IsActivated())
    _canCreateCollider = true;
  CheckConnection();
}

void Tube::OnDestroy() {
  // The subscribed lambda holds `this`, so it must not outlive the tube.
  _activate.Reset();
}

void Tube::Update() {
  if (PolygonCollider2D* c = topCollider.Get(); c && c->Enabled())
    CreateEdgeCollider(*c, _startTopColliderPoints);
  if (PolygonCollider2D* c = bottomCollider.Get(); c && c->Enabled())
    CreateEdgeCollider(*c, _startBottomColliderPoints);
}

// Fits an opening's outline to what stands in front of it. The six points form three pairs, 0-5,
// 1-4 and 2-3: the first of a pair stays, and the second is drawn back to the first solid hit on
// the line between them. An outline with another number of points is left alone.
void Tube::CreateEdgeCollider(PolygonCollider2D& edgeCollider, const std::vector<Vec2>& startPositions) {
  if (startPositions.size() != 6) return;
  // Starts from the recorded outline rather than the current one, so a point drawn back earlier
  // returns to its place once the obstacle has gone.
  _edgeColliderPoints.assign(startPositions.begin(), startPositions.end());
  Transform& t = edgeCollider.GetTransform();
  for (int i = 0; i < 3; ++i) {
    const std::size_t near = static_cast<std::size_t>(i), far = static_cast<std::size_t>(5 - i);
    const Vec2 a = XY(t.TransformPoint(Vec3(startPositions[near], 0.0f)));
    const Vec2 b = XY(t.TransformPoint(Vec3(startPositions[far], 0.0f)));
    const float len = glm::length(b - a);
    // Points that coincide give no direction to cast in, and dividing by `len` would fail.
    if (len < 1e-4f) continue;
    const int n =
        Physics2D::RaycastAll(a, (b - a) / len, len, _rayHits, Physics2D::kDefaultRaycastLayers, false);
    for (int k = 0; k < n; ++k) {
      Collider2D* c = _rayHits[static_cast<std::size_t>(k)].collider;
      if (!c || c->IsTrigger() || c == &edgeCollider || c->GetObject()->GetComponent<FanTrigger>()) continue;
      // Hits are in world space but outline points are local to the collider, so the hit is
      // converted back before it is stored.
      const Vec3 local =
          t.InverseTransformPoint(Vec3(_rayHits[static_cast<std::size_t>(k)].point, t.Position().z));
      _edgeColliderPoints[far] = Vec2(local.x, local.y);
      break;
    }
  }
  // A changed outline only: rebuilding the shapes would end the opening's contacts.
  const std::vector<Vec2>& now = edgeCollider.Points();
  bool same = now.size() == _edgeColliderPoints.size();
  for (std::size_t i = 0; same && i < now.size(); ++i)
    same = glm::length(now[i] - _edgeColliderPoints[i]) < 1e-3f;
  if (!same) edgeCollider.SetPoints(_edgeColliderPoints);
}

// Places the first path point (top) or the last (bottom). A joined end sits where it was set up; a
// free end is pushed `JointEndShift` along the point's own up axis.
void Tube::ResetEnd(bool top, bool joined) {
  if (startPath.empty()) return;
  const std::size_t i = top ? 0 : startPath.size() - 1;
  SceneObject* p = startPath[i].Get();
  if (!p || i >= _startLocalPosition.size()) return;
  Transform& t = p->GetTransform();
  // Put back before the shift, or repeated checks would push the point further out each time.
  t.SetLocalPosition(_startLocalPosition[i]);
  if (!joined) t.SetPosition(t.Position() + t.Up() * JointEndShift);
}

// Casts from both connectors and records, for each end, the neighbouring tube and which of its
// ends the ball will enter by. `notifyPartners` makes the neighbours refresh their side of the
// joint too.
void Tube::CheckEnds(bool notifyPartners) {
  TubeConnector* top = topConnector.Get();
  if (TubeConnector* partner = top ? top->CheckRay() : nullptr) {
    if (PolygonCollider2D* c = topCollider.Get()) c->SetEnabled(false);
    if (PolygonCollider2D* c = bottomCollider.Get()) c->SetEnabled(true);
    _topTube.tube = partner->GetTube();
    _topTube.typeTubeCollider = partner->ConnectorType();
    if (notifyPartners) partner->GetTube()->UpdateCheck();
    ResetEnd(true, true);
  } else {
    // The stored end type keeps its old value, which does no harm: `Trip` uses it only when there
    // is a next tube.
    _topTube.tube = nullptr;
    ResetEnd(true, false);
  }
  TubeConnector* bottom = bottomConnector.Get();
  if (TubeConnector* partner = bottom ? bottom->CheckRay() : nullptr) {
    if (PolygonCollider2D* c = bottomCollider.Get()) c->SetEnabled(false);
    if (PolygonCollider2D* c = topCollider.Get()) c->SetEnabled(true);
    _bottomTube.tube = partner->GetTube();
    _bottomTube.typeTubeCollider = partner->ConnectorType();
    if (notifyPartners) partner->GetTube()->UpdateCheck();
    ResetEnd(false, true);
  } else {
    _bottomTube.tube = nullptr;
    ResetEnd(false, false);
  }
}

void Tube::CheckConnection() {
  CheckEnds(true);
  // Comes after `CheckEnds`, which can switch colliders on; the other way round, it could undo
  // what is switched off here.
  GravityCheck();
}

// The partner's own joints, without asking its partners again (that would bounce between the two
// tubes for ever).
void Tube::UpdateCheck() {
  CheckEnds(false);
}

// Switches off the collider of the lower end once the ends differ in height by at least
// `GravityHeight`. With the top at y 1 and the bottom at y 3, and that gap large enough, the top
// collider goes off. Tubes closer to level keep what `CheckEnds` chose.
void Tube::GravityCheck() {
  TubeConnector* top = topConnector.Get();
  TubeConnector* bottom = bottomConnector.Get();
  if (!top || !bottom) return;
  const float yt = top->GetTransform().Position().y;
  const float yb = bottom->GetTransform().Position().y;
  if (std::fabs(yt - yb) < GravityHeight) return;
  PolygonCollider2D* lower = yt < yb ? topCollider.Get() : bottomCollider.Get();
  if (lower) lower->SetEnabled(false);
}

std::vector<Vec2> Tube::PathPositions() const {
  std::vector<Vec2> out;
  for (const Ref<SceneObject>& p : startPath)
    if (p.Get()) out.push_back(XY(p->GetTransform().Position()));
  return out;
}

int Tube::BallsInside() const {
  int n = 0;
  for (const Ref<SmallBall>& b : _travelling)
    if (b.Get()) ++n;
  return n;
}

// Builds the route for one ball: each point is moved sideways along its own right axis by a random
// amount up to `Jitter`, so balls differ in their lines. The positions are world positions taken
// now; a tube that turns later does not carry along a route already handed out. `reversed` serves
// balls that come in at the bottom.
std::vector<Vec2> Tube::Jittered(const std::vector<Ref<SceneObject>>& path, bool reversed) {
  std::vector<Vec2> out;
  out.reserve(path.size());
  for (const Ref<SceneObject>& p : path) {
    if (!p.Get()) continue;
    const Transform& t = p->GetTransform();
    out.push_back(XY(t.Position()) + XY(t.Right()) * Random::Range(-Jitter, Jitter));
  }
  if (reversed) std::reverse(out.begin(), out.end());
  return out;
}

// Adds the ball after clearing out entries that are finished. The body type is the sign: `Trip`
// makes a ball dynamic when it shoots it out, so an entry that is gone or no longer static is
// dropped.
void Tube::TrackBall(SmallBall& ball) {
  _travelling.erase(std::remove_if(_travelling.begin(), _travelling.end(),
                                   [](const Ref<SmallBall>& b) {
                                     return !b.Get() || !b->GetBody() || !b->GetBody()->IsStatic();
                                   }),
                    _travelling.end());
  _travelling.emplace_back(&ball);
}

void Tube::OnOpeningEntered(TypeTubeCollider end, Collider2D* other) {
  if (!_canCreateCollider) return;
  SmallBall* ball = BallOf(other);
  if (!ball || !ball->GetBody()) return;
  // Being in the list is not enough to refuse a ball, because entries are cleared late: one that
  // came out is dynamic and may enter again. A static one still has a trip running, and a second
  // would fight over its position.
  for (const Ref<SmallBall>& b : _travelling)
    if (b.Get() == ball && ball->GetBody()->IsStatic()) return;  // already on its way
  IgnoreOpenings(*ball, *this);
  // The path is stored from top to bottom. A ball entering at the top follows it as it stands
  // towards the bottom neighbour; one entering at the bottom runs it reversed towards the top
  // neighbour.
  if (end == TypeTubeCollider::Top)
    MoveBall(*ball, Jittered(startPath, false), _bottomTube.tube.Get(), _bottomTube.typeTubeCollider);
  else
    MoveBall(*ball, Jittered(startPath, true), _topTube.tube.Get(), _topTube.typeTubeCollider);
}

// Takes a ball from a joined tube; `end` is the end it comes in by. Unlike an opening, this does
// not ask whether the tube accepts balls yet, as the ball is static and needs somewhere to go.
void Tube::MoveNext(SmallBall& ball, TypeTubeCollider end) {
  const TubeConnectedInfo& next = NextFrom(end);
  MoveBall(ball, Jittered(startPath, end != TypeTubeCollider::Top), next.tube.Get(), next.typeTubeCollider);
}

void Tube::MoveBall(SmallBall& ball, const std::vector<Vec2>& path, Tube* nextTube,
                    TypeTubeCollider nextEnd) {
  Body2D* body = ball.GetBody();
  if (!body) return;
  // A static body is not moved by gravity or contacts, which leaves its position to the trip
  // alone.
  body->SetBodyType(BodyType2D::Static);
  TrackBall(ball);
  // The routine is started on the ball, not on the tube. It takes its paths by value because it
  // goes on after this call has returned, when a reference to the caller's list would dangle.
  ball.StartRoutine(Trip(Ref<SmallBall>(&ball), path, {}, Ref<Tube>(nextTube), nextEnd, nextTube != nullptr));
}

void Tube::Rotate90R() {
  // Ignores requests during a turn; a second tween would add its own 90 degrees to one still
  // running.
  if (_turning) return;
  _turning = true;
  // A joint or `GravityCheck` may have switched these off for the old position. The check after
  // the turn decides again for the new one.
  if (PolygonCollider2D* c = topCollider.Get()) c->SetEnabled(true);
  if (PolygonCollider2D* c = bottomCollider.Get()) c->SetEnabled(true);
  Tweens::LocalRotateBy(GetTransform(), Vec3(0.0f, 0.0f, -90.0f), TurnSeconds)
      .SetEase(Ease::InOutCubic)
      .SetLink(this);
  StartRoutine(TurnRoutine());
}

Routine Tube::TurnRoutine() {
  co_await WaitSeconds(TurnSeconds);
  // The old neighbours are remembered before the joints are cleared. They must look again
  // themselves, since this tube's own check reaches only the neighbours it finds in its new
  // position.
  Ref<Tube> wasTop = _topTube.tube, wasBottom = _bottomTube.tube;
  _topTube.tube = nullptr;
  _bottomTube.tube = nullptr;
  if (Tube* t = wasTop.Get()) t->CheckConnection();
  // A tube joined at both ends is checked once, not twice.
  if (Tube* t = wasBottom.Get(); t && t != wasTop.Get()) t->CheckConnection();
  CheckConnection();
  _turning = false;
}

// ---------------------------------------------------------------- splitter

void TubeSplitter::PathSplits::Describe(Fields<PathSplits>& f) {
  f.Field("path", &PathSplits::path);
}

void TubeSplitter::Describe(Fields<TubeSplitter>& f) {
  f.Inherit<Tube>().Field("pathsSplit", &TubeSplitter::pathsSplit);
}

// Does what `Tube::MoveBall` does, but adds one randomly chosen branch to run after the main path.
// Without branches the ball travels as in a plain tube.
void TubeSplitter::MoveBall(SmallBall& ball, const std::vector<Vec2>& path, Tube* nextTube,
                            TypeTubeCollider nextEnd) {
  Body2D* body = ball.GetBody();
  if (!body) return;
  std::vector<Vec2> branch;
  if (!pathsSplit.empty()) {
    // Used directly as an index, so it relies on the upper bound being left out: three branches
    // give 0, 1 or 2.
    const int i = Random::Range(0, static_cast<int>(pathsSplit.size()));
    branch = Jittered(pathsSplit[static_cast<std::size_t>(i)].Path(), false);
  }
  body->SetBodyType(BodyType2D::Static);
  TrackBall(ball);
  ball.StartRoutine(Trip(Ref<SmallBall>(&ball), path, std::move(branch), Ref<Tube>(nextTube), nextEnd,
                         nextTube != nullptr));
}

// ---------------------------------------------------------------- teleport

void Teleport::Describe(Fields<Teleport>& f) {
  f.Field("OtherEnd", &Teleport::OtherEnd)
      .Field("ShootForce", &Teleport::ShootForce)
      .Field("audioSource", &Teleport::_audioSource);
}

void Teleport::Awake() {
  if (!_audioSource) _audioSource = GetComponent<AudioSource>();
}

bool Teleport::IsTeleporting(const SceneObject* obj) const {
  for (const Ref<SceneObject>& o : _teleportingBalls)
    if (o.Get() == obj) return true;
  return false;
}

// Ball and ghost are both listed, so one passage counts as 2 while both exist.
int Teleport::Teleporting() const {
  int n = 0;
  for (const Ref<SceneObject>& o : _teleportingBalls)
    if (o.Get()) ++n;
  return n;
}

// Also drops references whose object is gone; called with null, it does nothing but that.
void Teleport::Forget(const SceneObject* obj) {
  _teleportingBalls.erase(
      std::remove_if(_teleportingBalls.begin(), _teleportingBalls.end(),
                     [obj](const Ref<SceneObject>& o) { return !o.Get() || o.Get() == obj; }),
      _teleportingBalls.end());
}

// Looks for a spot around the exit where a circle of `radius` overlaps nothing except ball layers,
// so other balls do not block it. If no try succeeds, it returns false and leaves `out` untouched.
bool Teleport::FindExit(float radius, Vec2& out) const {
  SceneObject* end = OtherEnd.Get();
  if (!end) return false;
  const Vec2 centre = XY(end->GetTransform().Position());
  const std::uint32_t walls = ~BallLayersUtil::ObtainBallLayersMask();
  for (int i = 0; i <= FreeSpotTries; ++i) {
    // The last try is the exit's centre itself.
    const Vec2 p = i < FreeSpotTries ? centre + Random::InsideUnitCircle() * ExitSpread : centre;
    const int n = Physics2D::OverlapCircle(p, radius, PhysicsUtils::TmpColliders, walls, false);
    if (n == 0) {
      out = p;
      return true;
    }
  }
  return false;
}

void Teleport::OnTriggerEnter2D(Collider2D* other) {
  SmallBall* ball = BallOf(other);
  if (!ball || !OtherEnd.Get() || IsTeleporting(ball->GetObject())) return;
  if (TeleportGhost* g = ball->GetObject()->GetComponent<TeleportGhost>(); g) return;
  // While the clip is still playing, it restarts only once `_canPlay` has opened again, 0.05 to
  // 0.1 s after the last start. The haptic sits in the same branch and is limited with it.
  if (_audioSource.Get() && SoundsManager::IsSound() && (!_audioSource->IsPlaying() || _canPlay.IsOpen())) {
    Rng& rng = SoundsManager::SoundRandom();
    _audioSource->SetPitch(rng.Range(0.9f, 1.1f));
    _audioSource->SetVolume(0.4f);
    _audioSource->Play();
    _canPlay.Close(rng.Range(0.05f, 0.1f));
    if (GameManager* gm = GameManager::Instance())
      if (HapticService* h = gm->HapticService()) h->MakeTeleport();
  }
  // The ghost: the ball's look under the same parent, with a body of its own and no collider.
  SceneObject* ghost = GetScene()->CreateObject("TeleportGhost");
  ghost->SetLayer(ball->GetObject()->Layer());
  Transform& bt = ball->GetTransform();
  ghost->GetTransform().SetParent(bt.Parent(), false);
  ghost->GetTransform().SetPosition(bt.Position());
  ghost->GetTransform().SetRotation(bt.Rotation());
  ghost->GetTransform().SetLocalScale(bt.LocalScale());
  if (MeshFilter* mf = ball->GetMeshFilter())
    ghost->AddComponent<MeshFilter>()->SetSharedMesh(mf->SharedMesh());
  if (MeshRenderer* mr = ball->GetMeshRenderer()) {
    auto* r = ghost->AddComponent<MeshRenderer>();
    r->SetSharedMaterials(mr->SharedMaterials());
    // The property block holds what is set on this renderer alone, which the shared materials
    // don't carry.
    PropertyBlock block;
    mr->GetPropertyBlock(block);
    r->SetPropertyBlock(block);
  }
  auto* gb = ghost->AddComponent<Body2D>();
  // Without gravity the ghost drifts on at the ball's speed, until the pull in `Passage` draws it
  // back to the entrance.
  gb->SetGravityScale(0.0f);
  if (Body2D* b = ball->GetBody()) gb->SetVelocity(b->Velocity());
  // Listed before the passage begins, so further contacts of the ball with this entrance are
  // ignored until `Finish` removes both.
  _teleportingBalls.emplace_back(ball->GetObject());
  _teleportingBalls.emplace_back(ghost);
  ghost->AddComponent<TeleportGhost>()->Begin(*this, *ball);
}

// ---------------------------------------------------------------- ghost

void TeleportGhost::Begin(Teleport& teleport, SmallBall& ball) {
  _teleport = &teleport;
  _ball = &ball;
  _body = GetComponent<Body2D>();
  _entrance = teleport.GetTransform().Position();
  // One number stands for all three axes, here and when `Finish` restores it, so the ball has to
  // be scaled evenly.
  _scale = ball.GetTransform().LocalScale().x;
  if (BallTrailComponent* trail = ball.GetTrail()) trail->ForcePause();
  StartRoutine(Passage());
}

SmallBall* TeleportGhost::Ball() const {
  return _ball.Get();
}

// Runs on the ghost: hides the ball, waits for a free exit, shoots the ball out there, then
// shrinks the ghost while the ball grows. All ways out of it go through `Finish`.
Routine TeleportGhost::Passage() {
  // One frame for the paused trail to stop drawing before the ball jumps.
  co_await NextFrame();
  SmallBall* ball = _ball.Get();
  Teleport* tp = _teleport.Get();
  if (!ball || !tp || !tp->OtherEnd.Get()) {
    Finish();
    co_return;
  }
  Body2D* body = ball->GetBody();
  // Worked out from the remembered scale, because the ball itself is scaled to zero on the next
  // line.
  const float radius = SmallBall::_defaultColliderRadius * _scale;
  ball->GetTransform().SetLocalScale(Vec3(0.0f));
  // Out of the world until a free spot at the exit is found: a ball is never put inside a wall.
  if (body) body->SetSimulated(false);
  Vec2 exit(0.0f);
  while (!tp->FindExit(radius, exit)) {
    co_await NextFixedStep();
    // The wait can last many steps, and the ball or either end may be destroyed during it.
    ball = _ball.Get();
    tp = _teleport.Get();
    if (!ball || !tp || !tp->OtherEnd.Get()) {
      Finish();
      co_return;
    }
  }
  Transform& bt = ball->GetTransform();
  bt.SetPosition(Vec3(exit, bt.Position().z));
  body = ball->GetBody();
  if (body) {
    body->SetSimulated(true);
    // The speed from before the entrance is dropped, so the way out depends on `ShootForce` alone.
    // The minus sign sends the ball against the exit's up axis: with up (0, 1) and a force of 5
    // the impulse is (0, -5).
    body->SetVelocity(Vec2(0.0f));
    const Vec2 up = XY(tp->OtherEnd->GetTransform().Up());
    body->AddForce(-tp->ShootForce * up, ForceMode2D::Impulse);
  }
  // `t` grows by 2 a second, so the change takes about half a second. At `t` = 0.5, `k` is 0.25:
  // the ghost has a quarter of the full scale and the ball three quarters.
  for (float t = 0.0f; t < 1.0f;) {
    ball = _ball.Get();
    if (!ball) break;
    const float k = (1.0f - t) * (1.0f - t);
    GetTransform().SetLocalScale(Vec3(_scale * k));
    ball->GetTransform().SetLocalScale(Vec3(_scale * (1.0f - k)));
    // The impulse grows with the distance from the entrance, like a spring.
    if (Body2D* gb = _body.Get())
      gb->AddForce((XY(_entrance) - XY(GetTransform().Position())) * Teleport::GhostPull,
                   ForceMode2D::Impulse);
    co_await NextFrame();
    t += 2.0f * Time::DeltaTime();
  }
  Finish();
}

// Gives the ball back its trail, scale and physics, takes both objects off the teleport's list and
// removes the ghost. Destroying the ghost calls this again through `OnDestroy`, which `_finished`
// turns into nothing.
void TeleportGhost::Finish() {
  if (_finished) return;
  _finished = true;
  SmallBall* ball = _ball.Get();
  if (ball) {
    if (BallTrailComponent* trail = ball->GetTrail()) trail->ResetForcePause();
    ball->GetTransform().SetLocalScale(Vec3(_scale));
    // Still off when the passage stopped during the search for an exit; the ball would otherwise
    // stay out of the physics.
    if (Body2D* b = ball->GetBody(); b && !b->Simulated()) b->SetSimulated(true);
  }
  if (Teleport* tp = _teleport.Get()) {
    tp->Forget(ball ? ball->GetObject() : nullptr);
    tp->Forget(GetObject());
  }
  if (!GetObject()->IsDestroying()) Destroy(GetObject());
}

void TeleportGhost::OnDestroy() {
  // A ghost destroyed mid-passage must not leave its ball shrunk or unsimulated.
  Finish();
}

}  // namespace cf
