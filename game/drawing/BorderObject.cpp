/*
 * Grows a polyline point by point into a tube mesh and a band of polygon colliders, then turns it
 * into a wall or a moving body and later cuts it. Init comes first, AddPoint and SetTip follow the
 * finger, and FinalizeBorder closes the line; after that CutBorder shortens it through
 * CutWithoutEffect or divides it through SplitAt. The mesh, the outline and _length derive from
 * _edgePoints, so code that changes the points has to refresh them too. Cuts keep the front of
 * that list, which is why a line with one anchor holds its anchored end first.
 */
#include "game/drawing/BorderObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "game/core/GameManager.h"
#include "game/drawing/Anchor.h"
#include "game/drawing/DrawingNames.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "game/feedback/HapticService.h"

namespace cf {
namespace {

// The tube stands in front of the balls' two layers (z 0 and 1) and is stretched in depth, so
// that it reads as a solid bar from the slightly tilted camera.
constexpr float kBorderDepthScale = 3.0f;
constexpr float kBorderLocalZ = 0.95f;
// Seconds a finished effect is left to play out before its object goes.
constexpr float kEffectLinger = 2.0f;

// Distance of p from the line through a and b (from a when they coincide).
float LineDistance(Vec2 p, Vec2 a, Vec2 b) {
  // The cross product is the area of the parallelogram on d and p - a, so dividing by the base
  // length leaves its height: for a = (0, 0), b = (10, 0), p = (5, 2) that is 20 / 10 = 2.
  const Vec2 d = b - a;
  const float len = glm::length(d);
  if (len < 1e-6f) return glm::length(p - a);
  return std::fabs(math::Cross(d, p - a)) / len;
}

}  // namespace

void BorderObject::Describe(Fields<BorderObject>& f) {
  f.Field("rb", &BorderObject::rb)
      .Field("volumeRenderer", &BorderObject::volumeRenderer)
      .Field("disableVolumeRenderer", &BorderObject::disableVolumeRenderer)
      .Field("simpleParticleSystem", &BorderObject::simpleParticleSystem)
      .Field("polyCollider", &BorderObject::polyCollider)
      .Field("cutParticles", &BorderObject::cutParticles)
      .Field("radius", &BorderObject::radius);
}

void BorderObject::Awake() {
  Transform& t = GetTransform();
  const Vec3 s = t.LocalScale();
  t.SetLocalScale(Vec3(s.x, s.y, kBorderDepthScale));
  const Vec3 p = t.LocalPosition();
  t.SetLocalPosition(Vec3(p.x, p.y, kBorderLocalZ));
  if (!rb) rb = GetComponent<Body2D>();
  if (!polyCollider) polyCollider = GetComponent<PolygonCollider2D>();
  if (VolumeLineRenderer* v = volumeRenderer.Get()) v->SetRadius(radius);
  if (VolumeLineRenderer* v = disableVolumeRenderer.Get()) v->SetRadius(radius);
  // The cut effect plays where the cut was, even after the border has fallen away.
  if (ParticleSystem* cut = cutParticles.Get()) cut->GetTransform().SetParent(nullptr, true);
}

void BorderObject::OnDestroy() {
  // Both effects live outside the border's hierarchy: they go with it.
  if (ParticleSystem* tip = _currentParticleSystem.Get()) Destroy(tip->GetObject());
  // Particles still alive get kEffectLinger seconds to finish, otherwise the object goes at once.
  // An effect that has a parent is left to that hierarchy.
  if (ParticleSystem* cut = cutParticles.Get())
    if (cut->GetTransform().Parent() == nullptr)
      Destroy(cut->GetObject(), cut->IsAlive() ? kEffectLinger : 0.0f);
}

// Has to run before the first AddPoint, which starts the tip effect created here. SplitAt also
// calls it on a new piece and then removes that effect.
void BorderObject::Init(Vec2 touchDownPos) {
  if (_initialized) {
    Log::Error(drawing::kBorderAlreadyInitialized);
    return;
  }
  _touchDownPos = touchDownPos;
  _initialized = true;
  if (simpleParticleSystem.IsSet())
    if (const Template* t = simpleParticleSystem.Get()) {
      SceneObject* tip = Instantiate(*t, Vec3(touchDownPos, 0.0f), Quat(1, 0, 0, 0));
      if (tip) _currentParticleSystem = tip->GetComponentInChildren<ParticleSystem>(true);
    }
  if (GameManager* gm = GameManager::Instance()) _hapticService = gm->HapticService();
}

// The first point only places and starts the tip effect, because a tube and a band need a
// direction. The second takes the count from 2 to 6 through the rounding points; from the third
// on, each call adds one.
void BorderObject::AddPoint(Vec2 point) {
  // Every point before this one stays as it was, so the tube and the band only grow at the end
  // (the start's rounding points go in at the second point, which rebuilds from the first).
  std::size_t unchanged = _edgePoints.size();
  // The rounding points added below lie on the first segment, so this running sum stays right
  // without counting them.
  if (!_edgePoints.empty()) _length += glm::length(point - _edgePoints.back());
  _edgePoints.push_back(point);
  _tip.reset();
  if (_edgePoints.size() == 1) {
    UpdateDrawLine(point);
    if (ParticleSystem* tip = _currentParticleSystem.Get()) tip->Play();
    return;
  }
  if (_edgePoints.size() == 2) {
    InsertRoundingPoints(_edgePoints[0], _edgePoints[1], 1, false);
    unchanged = 1;
  }
  _isFirstDisablePoint = false;
  UpdateDrawLine(point);
  RedrawDrawingLine(unchanged);
  CreatePolyColliderFromEdgePoints(unchanged);
  ClearDisablePoints();
}

void BorderObject::ReservePoints(int count) {
  if (count > 0) _edgePoints.reserve(static_cast<std::size_t>(count));
}

// The tip is kept apart from _edgePoints, so the placed points are all passed on as unchanged. A
// call before the first point or with a non-finite position does nothing.
void BorderObject::SetTip(Vec2 finger) {
  if (_edgePoints.empty() || !math::IsFinite(finger)) return;
  _tip = finger;
  UpdateDrawLine(finger);
  RedrawDrawingLine(_edgePoints.size());
}

void BorderObject::ClearTip() {
  if (!_tip) return;
  _tip.reset();
  if (!_edgePoints.empty()) UpdateDrawLine(_edgePoints.back());
  RedrawDrawingLine(_edgePoints.size());
}

void BorderObject::RedrawDrawingLine(std::size_t unchangedPoints) {
  VolumeLineRenderer* v = volumeRenderer.Get();
  if (!v) return;
  if (_tip)
    v->UpdateMesh(_edgePoints, *_tip, _roundedPointsAmount, 2, unchangedPoints);
  else
    v->UpdateMesh(_edgePoints, _roundedPointsAmount, 2, unchangedPoints);
}

void BorderObject::RecomputeLength() {
  _length = 0.0f;
  for (std::size_t i = 1; i < _edgePoints.size(); ++i)
    _length += glm::length(_edgePoints[i] - _edgePoints[i - 1]);
}

// Inserts the 4 rounding points at `insertAt`: from + (toward - from) x a x i for i = 1..4 (or
// 4..1 when counting down), each offset no longer than a x i, a = min(|toward - from| / 4, 0.15).
void BorderObject::InsertRoundingPoints(Vec2 from, Vec2 toward, int insertAt, bool countDown) {
  // The largest step, 4 x a, is at most the distance to `toward`, so no point passes it. At a
  // distance of 1, a is 0.15 and the offsets are 0.15, 0.3, 0.45 and 0.6; at 0.4, a is 0.1 and the
  // offsets are 0.04, 0.08, 0.12 and 0.16.
  const Vec2 d = toward - from;
  const float a = std::min(0.25f * glm::length(d), _maxOffsetBetweenRoundedPoints);
  Vec2 inserted[_roundedPointsAmount];
  for (int n = 0; n < _roundedPointsAmount; ++n) {
    // Counting down keeps the list in line order at the far end: the point farthest from `from`
    // comes first and `from` itself follows the last one.
    const int i = countDown ? _roundedPointsAmount - n : n + 1;
    const float step = a * static_cast<float>(i);
    inserted[n] = from + math::ClampMagnitude(d * step, step);
  }
  _edgePoints.insert(_edgePoints.begin() + insertAt, inserted, inserted + _roundedPointsAmount);
}

Vec2 BorderObject::GetLastPoint() const {
  return _edgePoints.empty() ? _touchDownPos : _edgePoints.back();
}

void BorderObject::SetupStartAnchor(Anchor* anchor) {
  _startAnchor = anchor;
  if (anchor) anchor->SetUsedInDraw();
}

void BorderObject::SetupEndAnchor(Anchor* anchor) {
  _endAnchor = anchor;
  if (anchor) anchor->SetUsedInDraw();
}

void BorderObject::ResetAnchors() {
  if (Anchor* a = _startAnchor.Get()) a->SetFree();
  if (Anchor* a = _endAnchor.Get()) a->SetFree();
  _startAnchor.Reset();
  _endAnchor.Reset();
}

// Replaces the stretch on each call but gives the haptic signal only on the first. AddPoint clears
// the flag from the second point on and ClearDisablePoints does not, so hiding and showing the
// stretch again stays silent.
void BorderObject::SetDisablePoint(Vec2 point) {
  _disabledPoints = std::array<Vec2, 2>{GetLastPoint(), point};
  if (!_isFirstDisablePoint) {
    _isFirstDisablePoint = true;
    if (HapticService* h = _hapticService.Get()) h->MakeDisableDraw();
  }
  if (VolumeLineRenderer* v = disableVolumeRenderer.Get()) v->UpdateMesh(*_disabledPoints, 0, 0);
}

void BorderObject::ClearDisablePoints() {
  if (VolumeLineRenderer* v = disableVolumeRenderer.Get()) v->Clear();
  _disabledPoints.reset();
}

float BorderObject::EvalDisabledLineDist() const {
  if (!_disabledPoints) return 0.0f;
  return glm::length((*_disabledPoints)[1] - (*_disabledPoints)[0]);
}

// With two anchors the body keeps its type and gets no joint; with one or none it becomes dynamic,
// and one anchor also gets a joint. The collision band is not rebuilt, because the new rounding
// points lie on the last segment and leave its shape as it is.
void BorderObject::FinalizeBorder() {
  ClearDisablePoints();
  _tip.reset();
  if (ParticleSystem* tip = _currentParticleSystem.Get()) {
    tip->Stop();
    Destroy(tip->GetObject(), kEffectLinger);
    _currentParticleSystem.Reset();
  }
  const int n = GetPointsAmount();
  if (n >= 2)
    InsertRoundingPoints(_edgePoints[static_cast<std::size_t>(n - 1)],
                         _edgePoints[static_cast<std::size_t>(n - 2)], n - 1, true);
  // The end's rounding points go in before the last point: the ones ahead of it are as drawn.
  const std::size_t unchanged = n >= 1 ? static_cast<std::size_t>(n - 1) : 0;

  Anchor* start = _startAnchor.Get();
  Anchor* end = _endAnchor.Get();
  VolumeLineRenderer* line = volumeRenderer.Get();
  if (start && end) {
    start->SetUsedWithoutJoint();
    end->SetUsedWithoutJoint();
    if (line) line->UpdateMesh(_edgePoints, _roundedPointsAmount, _roundedPointsAmount, unchanged);
    return;
  }
  if (Body2D* body = rb.Get()) {
    // Summed over the final points, to the last bit as a line has always weighed.
    RecomputeLength();
    body->SetBodyType(BodyType2D::Dynamic);
    // A line of length 6 weighs 3; the floor of 0.001 keeps a line without length, such as a
    // single point, from a mass of zero.
    body->SetMass(std::max(kMassPerLength * Length(), 1e-3f));
  }
  if (Anchor* hang = start ? start : end) Joint(hang);
  if (line) line->UpdateMesh(_edgePoints, _roundedPointsAmount, _roundedPointsAmount, unchanged);
  // A line hanging by its end is kept anchored end first, so cuts always take its far part.
  if (!start && end) std::reverse(_edgePoints.begin(), _edgePoints.end());
}

void BorderObject::Joint(Anchor* anchor) {
  if (anchor) anchor->SetupJoint(rb.Get());
}

// With 20 points built and a 21st added, keep is 20 and work starts at vertex 19, whose direction
// now follows the new segment. The 20 segments make 2 runs, and only run 1 is refreshed, over
// points 16 to 20 with 10 outline vertices. Overstating unchangedPoints would leave old vertices
// and shapes in place; after a removal or a reordering, pass 0 to rebuild everything.
void BorderObject::CreatePolyCollider(std::span<const Vec2> points, std::size_t unchangedPoints) {
  if (!polyCollider) return;
  const std::size_t n = points.size();
  if (n < 2) {
    RemovePolyCollider();
    _outlineBuiltPoints = 0;
    return;
  }
  // Side vertex i stands on point i, across the direction to point i + 1 (the last point: from
  // its predecessor), so it is as last built while both points are and i was not the last then.
  const std::size_t keep = std::min({unchangedPoints, _outlineBuiltPoints, n});
  const std::size_t firstVertex = keep > 0 ? keep - 1 : 0;
  _outlineLeft.resize(n);
  _outlineRight.resize(n);
  for (std::size_t i = firstVertex; i < n; ++i) {
    const Vec2 dir = i + 1 < n ? points[i + 1] - points[i] : points[i] - points[i - 1];
    const float len = glm::length(dir);
    // Coinciding points have no direction; the zero vector then puts both side vertices on the
    // point itself.
    const Vec2 u = len > 0.00001f ? dir / len : Vec2(0.0f);
    const Vec2 left(-u.y, u.x), right(u.y, -u.x);
    _outlineLeft[i] = points[i] + left * radius;
    _outlineRight[i] = points[i] + right * radius;
  }
  _outlineBuiltPoints = n;
  // Each run of the band is one collider; runs share the outline vertices of their joint point,
  // so together they close without a seam. Runs that end before the first changed vertex keep
  // their shapes.
  const std::size_t segments = n - 1;
  const std::size_t runs = (segments + kSegmentsPerCollider - 1) / kSegmentsPerCollider;
  // Vertex v also closes segment v - 1, so the run holding that segment is the first one affected:
  // vertex 16 ends run 0 as well as starting run 1, and 15 / 16 gives 0.
  const std::size_t firstRun = firstVertex == 0 ? 0 : (firstVertex - 1) / kSegmentsPerCollider;
  for (std::size_t r = firstRun; r < runs; ++r) {
    const std::size_t a = r * kSegmentsPerCollider;
    const std::size_t b = std::min(a + kSegmentsPerCollider, n - 1);
    _runOutline.clear();
    for (std::size_t i = a; i <= b; ++i) _runOutline.push_back(_outlineLeft[i]);
    for (std::size_t i = b + 1; i-- > a;) _runOutline.push_back(_outlineRight[i]);
    PolygonCollider2D* collider = BandCollider(r);
    if (!collider) return;
    if (collider->Points() != _runOutline) collider->SetPoints(_runOutline);
    if (!collider->Enabled()) collider->SetEnabled(true);
  }
  for (std::size_t r = runs; r < _bandColliders.size(); ++r)
    if (PolygonCollider2D* collider = _bandColliders[r].Get(); collider && collider->Enabled())
      collider->SetEnabled(false);
}

// With 3 points the left side fills slots 0 to 2, and right vertices 2, 1 and 0 fill slots 3 to 5.
// The reference is to a member buffer that the next call rewrites.
const std::vector<Vec2>& BorderObject::Outline() const {
  const std::size_t n = _outlineBuiltPoints;
  _outline.resize(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    _outline[i] = _outlineLeft[i];
    _outline[2 * n - 1 - i] = _outlineRight[i];
  }
  return _outline;
}

// Slot 0 is the designer's collider; further ones are added to the same object on first need. They
// copy its settings at that moment, so later changes to the first do not reach them.
PolygonCollider2D* BorderObject::BandCollider(std::size_t run) {
  PolygonCollider2D* first = polyCollider.Get();
  if (!first) return nullptr;
  if (_bandColliders.empty()) _bandColliders.push_back(first);
  while (_bandColliders.size() <= run) {
    auto* extra = GetObject()->AddComponent<PolygonCollider2D>();
    extra->SetTrigger(first->IsTrigger());
    extra->SetOffset(first->Offset());
    extra->SetFriction(first->Friction());
    extra->SetBounciness(first->Bounciness());
    extra->SetDensity(first->Density());
    _bandColliders.push_back(extra);
  }
  return _bandColliders[run].Get();
}

int BorderObject::ActiveColliderCount() const {
  int count = 0;
  for (const Ref<PolygonCollider2D>& c : _bandColliders)
    if (c && c->Enabled()) ++count;
  if (_bandColliders.empty() && polyCollider && polyCollider->Enabled() && !polyCollider->Points().empty())
    ++count;
  return count;
}

void BorderObject::RemovePolyCollider() {
  // A built count of 0 makes the next build start at vertex 0 and run 0, which switches the
  // colliders it needs back on.
  _outlineBuiltPoints = 0;
  if (PolygonCollider2D* collider = polyCollider.Get()) collider->SetEnabled(false);
  for (const Ref<PolygonCollider2D>& c : _bandColliders)
    if (PolygonCollider2D* collider = c.Get()) collider->SetEnabled(false);
}

Vec3 BorderObject::GetPolyColliderPoint() const {
  const PolygonCollider2D* collider = polyCollider.Get();
  if (!collider || collider->Points().empty()) return GetTransform().Position() * Vec3(1, 1, 0);
  const Vec2 local = collider->Points().front() + collider->Offset();
  const Vec2 world = ToWorld(local);
  return Vec3(world, 0.0f);
}

void BorderObject::CreateDrawLine() {
  if (VolumeLineRenderer* v = volumeRenderer.Get()) {
    v->Clear();
    v->UpdateMesh(_edgePoints, 0, 0);
  }
}

void BorderObject::UpdateDrawLine(Vec2 point) {
  if (ParticleSystem* tip = _currentParticleSystem.Get()) tip->GetTransform().SetPosition(Vec3(point, 0.0f));
}

Vec2 BorderObject::ToWorld(Vec2 local) const {
  const Vec3 w = GetTransform().TransformPoint(Vec3(local, 0.0f));
  return {w.x, w.y};
}

void BorderObject::PlayCutEffectAt(Vec2 worldPoint) {
  if (ParticleSystem* cut = cutParticles.Get()) {
    const Vec3 p = cut->GetTransform().Position();
    cut->GetTransform().SetPosition(Vec3(worldPoint, p.z));
  }
}

// The nearest point is searched in world space, because the body may have moved or turned since
// its local points were placed.
void BorderObject::CutBorder(Vec2 cutPoint) {
  if (_edgePoints.empty()) {
    RemovePolyCollider();
    return;
  }
  int nearest = 0;
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < _edgePoints.size(); ++i) {
    const Vec2 d = ToWorld(_edgePoints[i]) - cutPoint;
    const float d2 = glm::dot(d, d);
    if (d2 < best) {
      best = d2;
      nearest = static_cast<int>(i);
    }
  }
  // The cut falls one point early: nearest 8 gives k = 7, so points 0 to 6 stay unless the list is
  // reversed below.
  int k = std::max(nearest - 1, 0);
  PlayCutEffectAt(cutPoint);

  Anchor* start = _startAnchor.Get();
  Anchor* end = _endAnchor.Get();
  if (start && end && start->GetState() == Anchor::State::Used && end->GetState() == Anchor::State::Used) {
    if (_isHalfCut) return;
    SplitAt(k);
    return;
  }
  const int count = GetPointsAmount();
  if (!start && !end && k < count / 2) {
    // Of a free line the shorter end goes.
    std::reverse(_edgePoints.begin(), _edgePoints.end());
    // The same place counted from the other end: with 20 points, k = 4 becomes 16, and the 4
    // points that were at the front are removed.
    k = count - k;
  }
  _removedPoints.assign(_edgePoints.begin() + std::min(k, count), _edgePoints.end());
  CutWithoutEffect(k);
  if (_removedPoints.empty()) return;

  // Ramer-Douglas-Peucker over the removed part: the effect runs along its shape in a few frames.
  const std::size_t n = _removedPoints.size();
  _rdpKeep.assign(n, 0);
  _rdpKeep[0] = 1;
  _rdpKeep[n - 1] = 1;
  _rdpStack.clear();
  if (n > 2) {
    _rdpStack.push_back(0);
    _rdpStack.push_back(static_cast<int>(n - 1));
  }
  // Each pair on the stack is a stretch between two kept points, pushed start first and so popped
  // end first. A farthest point beyond the tolerance is kept and both halves are examined in turn:
  // a bulge of 0.8 is dropped, one of 2 is kept.
  while (!_rdpStack.empty()) {
    const int e = _rdpStack.back();
    _rdpStack.pop_back();
    const int s = _rdpStack.back();
    _rdpStack.pop_back();
    float farthest = 0.0f;
    int at = -1;
    for (int i = s + 1; i < e; ++i) {
      const float dist = LineDistance(_removedPoints[static_cast<std::size_t>(i)],
                                      _removedPoints[static_cast<std::size_t>(s)],
                                      _removedPoints[static_cast<std::size_t>(e)]);
      if (dist > farthest) {
        farthest = dist;
        at = i;
      }
    }
    if (at >= 0 && farthest > kCutEffectTolerance) {
      _rdpKeep[static_cast<std::size_t>(at)] = 1;
      _rdpStack.insert(_rdpStack.end(), {s, at, at, e});
    }
  }
  _effectPath.clear();
  for (std::size_t i = 0; i < n; ++i)
    if (_rdpKeep[i]) _effectPath.push_back(_removedPoints[i]);

  PlayCutEffectAt(ToWorld(_effectPath.front()));
  if (ParticleSystem* cut = cutParticles.Get()) cut->Play();
  // The effect and its path are shared, so an earlier run has to end or two routines would move
  // one emitter.
  StopRoutine(_cutEffectRoutine);
  _cutEffectRoutine = StartRoutine(MoveCutEffect());
}

// Visits one path point per frame, converting it only then, so the effect stays on the path while
// the body moves.
Routine BorderObject::MoveCutEffect() {
  for (std::size_t i = 0; i < _effectPath.size(); ++i) {
    PlayCutEffectAt(ToWorld(_effectPath[i]));
    co_await NextFrame();
  }
}

// Keeps the points before `index` and plays the cut particles where they stand, without running
// them along the removed part. An index of 0 or 1 leaves too few points for a band, so its
// colliders are switched off.
void BorderObject::CutWithoutEffect(int index) {
  if (ParticleSystem* cut = cutParticles.Get()) cut->Play();
  const int count = GetPointsAmount();
  const int k = std::clamp(index, 0, count);
  _edgePoints.erase(_edgePoints.begin() + k, _edgePoints.end());
  RecomputeLength();
  if (VolumeLineRenderer* v = volumeRenderer.Get()) {
    v->Clear();
    v->UpdateMesh(_edgePoints, 0, 0);
  }
  if (_edgePoints.size() < 2)
    RemovePolyCollider();
  else
    CreatePolyColliderFromEdgePoints();
}

// Points before k stay here with the start anchor, and the rest go to a new object with the end
// anchor: of 10 points with k = 4, this border keeps 0 to 3 and the clone holds 9 down to 4. The
// segment between 3 and 4 belongs to neither and becomes the gap.
void BorderObject::SplitAt(int k) {
  _isHalfCut = true;
  if (!_sourceTemplate) {
    Log::Error("BorderObject \"" + GetObject()->Name() +
               "\": cannot split without the template it came from");
    return;
  }
  Transform& t = GetTransform();
  SceneObject* cloneObject = Instantiate(*_sourceTemplate, t.Position(), t.Rotation(), t.Parent());
  BorderObject* clone = cloneObject ? cloneObject->GetComponent<BorderObject>() : nullptr;
  if (!clone) {
    Log::Error("BorderObject: the template \"" + _sourceTemplate->Path() + "\" has no BorderObject");
    if (cloneObject) Destroy(cloneObject);
    return;
  }
  clone->_sourceTemplate = _sourceTemplate;
  clone->_isHalfCut = true;
  const std::size_t from = static_cast<std::size_t>(std::clamp(k, 0, GetPointsAmount()));
  clone->_edgePoints.assign(_edgePoints.begin() + static_cast<std::ptrdiff_t>(from), _edgePoints.end());
  clone->RecomputeLength();
  clone->Init(_touchDownPos);
  if (ParticleSystem* tip = clone->_currentParticleSystem.Get())
    Destroy(tip->GetObject());  // nothing is drawn
  // Puts the anchored end first, so a later cut of the clone removes its hanging part.
  std::reverse(clone->_edgePoints.begin(), clone->_edgePoints.end());
  if (Body2D* body = rb.Get()) body->SetBodyType(BodyType2D::Dynamic);
  if (Body2D* body = clone->rb.Get()) {
    body->SetBodyType(BodyType2D::Dynamic);
    body->SetMass(std::max(kMassPerLength * clone->Length(), 1e-3f));
  }
  // The clone is built from scratch rather than copied, so it gets its own tube and outline now.
  clone->CreateDrawLine();
  clone->CreatePolyColliderFromEdgePoints();
  if (Anchor* end = _endAnchor.Get()) {
    clone->_endAnchor = end;
    end->SetupJoint(clone->rb.Get());
  }

  if (Anchor* start = _startAnchor.Get()) Joint(start);
  _endAnchor.Reset();
  _edgePoints.resize(from);
  RecomputeLength();
  if (Body2D* body = rb.Get()) body->SetMass(std::max(kMassPerLength * Length(), 1e-3f));
  CreateDrawLine();
  CreatePolyColliderFromEdgePoints();
  // The list is already trimmed to k, so this erases nothing more; it plays the cut particles.
  CutWithoutEffect(k);
}

}  // namespace cf
