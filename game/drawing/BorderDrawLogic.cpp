/*
 * Grows one border line per stroke. OnPointerDown creates the border and sets its limits, OnDrag
 * walks from the last point towards the finger in fixed steps, and ProcessPoint tests each step,
 * snaps it to a free anchor or refuses it. FinishDraw then finalizes the line or removes it,
 * whether the cause is a lifted finger, an anchor or the length limit. _currentBorder and
 * _isDrawing hold the open stroke between these calls, and the layer masks must be resolved before
 * any test runs.
 */
#include "game/drawing/BorderDrawLogic.h"

#include <cmath>
#include <limits>
#include <span>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/EventSystem.h"
#include "game/balls/BallLayersUtil.h"
#include "game/core/GameManager.h"
#include "game/core/PhysicsUtils.h"
#include "game/core/PluvioGameConfig.h"
#include "game/core/SessionData.h"
#include "game/drawing/Anchor.h"
#include "game/drawing/BorderObject.h"
#include "game/drawing/DrawingNames.h"
#include "game/feedback/HapticService.h"

namespace cf {
namespace {

// A view of the buffer in PhysicsUtils that the overlap queries here share. Each query overwrites
// it, so results must be read before the next one runs.
std::span<Collider2D*> SharedColliders() {
  return std::span<Collider2D*>(PhysicsUtils::TmpColliders.data(), PhysicsUtils::TmpColliders.size());
}

// The radius the template gives its BorderObject, read without building a line.
float TemplateBorderRadius(const Template& t) {
  if (t.Roots().empty()) return BorderDrawLogic::kDefaultBorderRadius;
  const TemplateComponent* c = FindComponent(t.Roots().front(), TypeOf<BorderObject>());
  if (!c) return BorderDrawLogic::kDefaultBorderRadius;
  // A temporary object that only receives the template's field values; if they cannot be read, the
  // default radius stands.
  BorderObject fields;
  return ReadComponentFields(*c, fields) ? fields.radius : BorderDrawLogic::kDefaultBorderRadius;
}

}  // namespace

void BorderDrawLogic::Describe(Fields<BorderDrawLogic>& f) {
  f.Field("borderTemplate", &BorderDrawLogic::borderTemplate);
}

void BorderDrawLogic::Awake() {
  if (Camera* cam = Camera::Main()) {
    _cam = cam;
    // The depth passed to ScreenToWorldPoint so that the result lands on z = 0: a camera at z =
    // -10 gives 10.
    _targetZ = -cam->GetTransform().Position().z;
  }
}

void BorderDrawLogic::Init(SessionData& session) {
  _sessionData = &session;
  ResolveLayers();
  if (GameManager* gm = GameManager::Instance()) _instanceHapticService = gm->HapticService();
  // Read up front because the first point is tested with this radius before the line counts as
  // started.
  if (borderTemplate.IsSet())
    if (const Template* t = borderTemplate.Get()) _borderRadius = TemplateBorderRadius(*t);
}

void BorderDrawLogic::ResolveLayers() {
  _anchorMask = Layers::Mask(Layers::NameToLayer(drawing::kAnchorLayer));
  _noDrawLayer = Layers::NameToLayer(drawing::kNotDrawingLayer);
  _allowDrawLayer = Layers::NameToLayer(drawing::kAllowDrawingLayer);
  const int defaultLayer = Layers::NameToLayer(drawing::kDefaultLayer);
  // A negative index means the name was not found; layer 0 then stands in.
  _defaultLayer = defaultLayer >= 0 ? defaultLayer : 0;
  // Balls, anchors and other lines never stop a line: everything else may.
  std::uint32_t ignored = _anchorMask | Layers::Mask(Layers::NameToLayer(drawing::kBorderLayer));
  for (const std::string& name : BallLayersUtil::ObtainBallLayerNames())
    ignored |= Layers::Mask(Layers::NameToLayer(name));
  // Inverted, so a layer not listed above can stop a line without being named here.
  _drawRestrictionLayerMask = ~ignored;
  _layersResolved = true;
}

void BorderDrawLogic::LightPulse() {
  if (HapticService* h = _instanceHapticService.Get()) h->MakeLight();
}

Vec2 BorderDrawLogic::ConvertToWorldPoint(const PointerEventData& e) {
  return ConvertToWorldPoint(e.position);
}

// Retries the lookup from Awake until a camera turns up, and measures the depth again when it
// does.
bool BorderDrawLogic::HasCamera() {
  if (_cam) return true;
  if (Camera* cam = Camera::Main()) {
    _cam = cam;
    _targetZ = -cam->GetTransform().Position().z;
    return true;
  }
  return false;
}

Vec2 BorderDrawLogic::ConvertToWorldPoint(Vec2 screen) {
  if (!HasCamera()) return screen;
  const Vec3 w = _cam->ScreenToWorldPoint(Vec3(screen, _targetZ));
  return {w.x, w.y};
}

BorderObject* BorderDrawLogic::CreateBorder() {
  const Template* t = borderTemplate.IsSet() ? borderTemplate.Get() : nullptr;
  if (!t) {
    Log::Error("BorderDrawLogic: no border template; the stroke draws nothing");
    return nullptr;
  }
  SceneObject* obj = Instantiate(*t);
  BorderObject* border = obj ? obj->GetComponent<BorderObject>() : nullptr;
  if (!border) {
    Log::Error("BorderDrawLogic: the border template \"" + t->Path() + "\" has no BorderObject");
    // The instance is already in the scene, so it is destroyed here rather than left behind
    // without an owner.
    if (obj) Destroy(obj);
    return nullptr;
  }
  border->SetSourceTemplate(t);
  return border;
}

// Needs _cam, which OnPointerDown has checked by the time it calls this. A play area of 10 by 20
// units allows a line of 2 * (10 + 20) = 60 units, or 100 steps of 0.6, plus the spare points
// added at the end.
void BorderDrawLogic::BoundStroke() {
  // The play area at z = 0: its corners through the camera (a tilted camera sees a trapezoid; the
  // widest extent counts).
  Vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (float vx : {0.0f, 1.0f})
    for (float vy : {0.0f, 1.0f}) {
      const Vec3 s = _cam->ViewportToScreenPoint(Vec3(vx, vy, 0.0f));
      const Vec2 w = ConvertToWorldPoint(Vec2(s.x, s.y));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  const Vec2 size = hi - lo;
  // An area that is not finite yields 0, which the clamp below raises to the minimum of four
  // steps, 2.4 units.
  _maxStrokeLength = math::IsFinite(size) ? 2.0f * (size.x + size.y) : 0.0f;
  _maxStrokeLength = math::Clamp(_maxStrokeLength, 4.0f * _minDistBetweenBorders, kMaxStrokeLength);
  // The spaced points, the rounding points of both ends and an anchor at each end.
  _maxStrokePoints = static_cast<int>(std::ceil(_maxStrokeLength / _minDistBetweenBorders)) + 2 +
                     2 * BorderObject::_roundedPointsAmount + 2;
}

bool BorderDrawLogic::StrokeFull(const BorderObject& border, float step) const {
  // Stops one point short of the reserved count, or when the next step would pass the length
  // limit: at a limit of 60, a line of 59.7 is full because 60.3 would exceed it.
  return border.GetPointsAmount() + 1 >= _maxStrokePoints || border.Length() + step > _maxStrokeLength;
}

bool BorderDrawLogic::InPlayArea(Vec2 point) {
  if (!HasCamera()) return true;
  const Vec3 v = _cam->WorldToViewportPoint(Vec3(point, 0.0f));
  const ScreenRect r = _cam->PixelRect();
  // One pixel expressed in viewport units, about 0.001 on a screen 1000 pixels wide; an empty
  // rectangle gets no margin.
  const float mx = r.width > 0.0f ? 1.0f / r.width : 0.0f, my = r.height > 0.0f ? 1.0f / r.height : 0.0f;
  return v.x >= -mx && v.x <= 1.0f + mx && v.y >= -my && v.y <= 1.0f + my;
}

void BorderDrawLogic::OnPointerDown(const PointerEventData& e) {
  if (!_layersResolved) ResolveLayers();
  if (!HasCamera()) {
    // Without a camera a finger position means nothing in the level: the stroke draws nothing.
    Log::Error("BorderDrawLogic: no camera to turn the finger position into a level point");
    return;
  }
  // A line still open (its finger-up never came) ends as a lifted finger would end it.
  if (_isDrawing) FinishDraw();
  _isDrawing = true;
  const Vec2 p = ConvertToWorldPoint(e);
  _currentBorder = CreateBorder();
  if (!_currentBorder) {
    // Lowered again so that the drags and the release of this press are ignored.
    _isDrawing = false;
    return;
  }
  // Sets _maxStrokePoints, which the reservation on the next line uses.
  BoundStroke();
  _currentBorder->ReservePoints(_maxStrokePoints);
  // A refused first point leaves the border uninitialised but alive, and OnDrag tries again from
  // the finger's new position.
  ProcessPoint(p, true);
  if (_currentBorder->IsInitialized()) LightPulse();
}

void BorderDrawLogic::OnDrag(const PointerEventData& e) {
  if (!_isDrawing) return;
  BorderObject* border = _currentBorder.Get();
  if (!border) return;
  const Vec2 p = ConvertToWorldPoint(e);
  if (!border->IsInitialized()) {
    // The stroke began on a refused spot: the line starts where the finger first reaches an
    // allowed one.
    ProcessPoint(p, true);
    if (border->IsInitialized()) LightPulse();
    return;
  }
  const float step = _minDistBetweenBorders;
  Vec2 q = border->GetLastPoint();
  // Places as many points as fit in the distance the finger has covered. With the last point at x
  // = 0 and the finger at x = 2, points go to 0.6, 1.2 and 1.8, and the remaining 0.2 becomes the
  // tip.
  while (glm::length(p - q) > step) {
    if (StrokeFull(*border, step)) {
      // As long as the play area's outline: the line ends as if it had reached an anchor.
      FinishDraw();
      return;
    }
    const Vec2 delta = p - q;
    const float dist = glm::length(delta);
    const Vec2 dir = dist > 0.00001f ? delta / dist : Vec2(0.0f);
    const Vec2 candidate = q + dir * step;
    const ProcessPointResult r = ProcessPoint(candidate, false);
    if (r == ProcessPointResult::Processed) {
      q = candidate;
      continue;
    }
    // The step snapped to an end anchor, so the line closes here without waiting for the finger to
    // lift.
    if (r == ProcessPointResult::FinishDraw) {
      FinishDraw();
      return;
    }
    // Points already placed stay, and the next drag tries again from the last of them. The
    // finger's position is recorded as disabled, which FinishDraw checks when it decides whether
    // to cancel.
    border->ClearTip();
    border->SetDisablePoint(p);
    return;
  }
  // The rest of the way to the finger, shorter than a point's spacing, is drawn but not yet
  // solid: the tube reaches the finger, the collision band waits for the next point.
  if (border->GetPointsAmount() > 0 && InPlayArea(p) && CheckDirectionAllowed(q, p))
    border->SetTip(p);
  else
    border->ClearTip();
}

void BorderDrawLogic::OnPointerUp() {
  if (_isDrawing) FinishDraw();
}

// Keeps a line only when it has at least three points; anything shorter is removed. A kept line
// can still be cancelled if the finger ended far enough inside a refused area and the
// configuration asks for it. Neither a removed nor a cancelled line reduces the line count.
void BorderDrawLogic::FinishDraw() {
  BorderObject* border = _currentBorder.Get();
  if (border && border->IsInitialized() && border->GetPointsAmount() > 2) {
    const PluvioGameConfig& config = PluvioGameConfig::Current();
    if (config.HasToCancelBorderOnTouchUpInRestrictedZone() && border->IsCurrentPointDisabled() &&
        border->EvalDisabledLineDist() > config.disabledLineCancelThreshold) {
      ClearBorder();
      if (HapticService* h = _instanceHapticService.Get()) h->MakeDisableDraw();
      _isDrawing = false;
      _currentBorder.Reset();
      return;
    }
    LightPulse();
    // This call may destroy the border, so the local pointer is not used after it; _currentBorder
    // is read again instead.
    if (_sessionData) _sessionData->ReduceLineCount();
    // The last line may have ended the chunk's drawing (and the scene may be reloading): the line
    // is finished all the same.
    if (BorderObject* still = _currentBorder.Get()) still->FinalizeBorder();
  } else {
    ClearBorder();
  }
  _isDrawing = false;
  _currentBorder.Reset();
}

// Resets the anchors while the border that knows them still exists, then destroys it. Clearing
// _isDrawing and _currentBorder is left to the caller.
void BorderDrawLogic::ClearBorder() {
  BorderObject* border = _currentBorder.Get();
  if (!border) return;
  border->ResetAnchors();
  Destroy(border->GetObject());
}

// Adds one point if it may be placed. The first point is tested as a circle, since there is no
// path yet; later ones by a ray from the last point. A point that passes is then moved onto a free
// anchor in reach, if one is found.
BorderDrawLogic::ProcessPointResult BorderDrawLogic::ProcessPoint(Vec2 point, bool firstPoint) {
  BorderObject* border = _currentBorder.Get();
  if (!border) return ProcessPointResult::Restricted;
  if (!InPlayArea(point)) return ProcessPointResult::Restricted;
  if (firstPoint) {
    if (CheckActiveMechanics(point)) return ProcessPointResult::AnotherInteractiveObject;
    if (!CheckPointAllowed(point)) return ProcessPointResult::Restricted;
    // Comes after both tests, because OnDrag takes an initialised border as a line that has
    // started.
    border->Init(point);
  } else if (!CheckDirectionAllowed(border->GetLastPoint(), point)) {
    return ProcessPointResult::Restricted;
  }

  // With a radius of 0.4 and a multiplier of 2, an anchor whose collider comes within 0.8 of the
  // point is found.
  const float snapRadius = _borderRadius * PluvioGameConfig::Current().borderSnapToAnchorRadiusMultiplier;
  const int found = Physics2D::OverlapCircle(point, snapRadius, SharedColliders(), _anchorMask, true);
  if (found > 0) {
    Collider2D* c = PhysicsUtils::TmpColliders[0];
    Anchor* anchor = c ? c->GetObject()->GetComponentInParent<Anchor>() : nullptr;
    // The start anchor must have left Free by the next step, or a point only 0.6 away could end
    // the line on the anchor it began from.
    if (anchor && anchor->GetState() == Anchor::State::Free) {
      ProcessPointResult result = ProcessPointResult::Processed;
      // An empty line takes the anchor as its start and goes on; a line with points takes it as
      // its end and finishes.
      if (border->GetPointsAmount() > 0) {
        border->SetupEndAnchor(anchor);
        result = ProcessPointResult::FinishDraw;
      } else {
        border->SetupStartAnchor(anchor);
      }
      // The anchor's centre replaces the requested point, so the line meets the pin exactly.
      border->AddPoint(anchor->Position2D());
      return result;
    }
  }
  border->AddPoint(point);
  return ProcessPointResult::Processed;
}

bool BorderDrawLogic::CheckActiveMechanics(Vec2 point) {
  const int found =
      Physics2D::OverlapCircle(point, _borderRadius, SharedColliders(), Layers::Mask(_defaultLayer), true);
  for (int i = 0; i < found; ++i) {
    Collider2D* c = PhysicsUtils::TmpColliders[static_cast<std::size_t>(i)];
    if (c && c->IsTrigger() && c->GetObject()->CompareTag(drawing::kInteractiveButtonTag)) return true;
  }
  return false;
}

bool BorderDrawLogic::CheckPointAllowed(Vec2 point) {
  if (!_layersResolved) ResolveLayers();
  const int found =
      Physics2D::OverlapCircle(point, _borderRadius, SharedColliders(), _drawRestrictionLayerMask, true);
  for (int i = 0; i < found; ++i) {
    const Collider2D* c = PhysicsUtils::TmpColliders[static_cast<std::size_t>(i)];
    if (!c) continue;
    const int layer = c->GetObject()->Layer();
    // Triggers and solid colliders follow opposite rules: a trigger blocks only on the no-draw
    // layer, while a solid one blocks unless it is on the allow-draw layer.
    if (c->IsTrigger() ? layer == _noDrawLayer : layer != _allowDrawLayer) return false;
  }
  return true;
}

bool BorderDrawLogic::CheckDirectionAllowed(Vec2 start, Vec2 end) {
  if (!_layersResolved) ResolveLayers();
  const Vec2 delta = end - start;
  const float dist = glm::length(delta);
  // Points this close have no usable direction, and dividing by the distance would fail at zero.
  if (dist <= 0.00001f) return true;
  const int hits =
      Physics2D::RaycastAll(start, delta / dist, dist * kDirectionCheckOvershoot,
                            std::span<RaycastHit2D>(_checkRaycastHit2Ds), _drawRestrictionLayerMask, true);
  for (int i = 0; i < hits; ++i) {
    const RaycastHit2D& hit = _checkRaycastHit2Ds[static_cast<std::size_t>(i)];
    if (!hit.collider) continue;
    const int layer = hit.collider->GetObject()->Layer();
    if (hit.collider->IsTrigger() ? layer == _noDrawLayer : layer != _allowDrawLayer) return false;
  }
  return true;
}

}  // namespace cf
