#pragma once
// Turns a finger path into the points of a border line: where a line may start, the path sampled
// every 0.6 units, points refused in restricted zones or across solid level geometry, line ends
// snapped onto free anchors, and finishing or cancelling the line when the finger lifts.
//
// Pointer positions are screen pixels; they are turned into points on the z = 0 plane through the
// main camera, as the finger sees the level. Queries write into preallocated buffers, so drawing
// allocates nothing per point.
//
// A stroke is bounded by the play area, the screen as the camera frames the chunk: a point off
// it is refused like a point in a wall (so a line wholly off screen never starts, never counts and
// never opens the latch), and a line ends, as at an anchor, once it is as long as the play area's
// outline. The tube is drawn up to the finger's latest position of the frame, past the last point
// the 0.6 spacing has placed, so the tip never trails the finger.
#include <array>
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class BorderObject;
class Camera;
class HapticService;
class SessionData;
struct PointerEventData;

class BorderDrawLogic : public Component {
 public:
  enum class ProcessPointResult {
    Restricted = 0,                // the point was refused
    Processed = 1,                 // a point was added
    FinishDraw = 2,                // the line reached an end anchor and must finish
    AnotherInteractiveObject = 3,  // the stroke began on an interactive button
  };

  static constexpr int kRaycastHits = 10;
  static constexpr float kDefaultBorderRadius = 0.4f;
  // The path test looks a little past the candidate point, so a wall just beyond it still counts.
  static constexpr float kDirectionCheckOvershoot = 1.1f;
  // The longest stroke under any camera (world units): a wide view still keeps lines to a size
  // whose collision band and tube stay cheap.
  static constexpr float kMaxStrokeLength = 400.0f;

  static void Describe(Fields<BorderDrawLogic>& f);

  // The template of every new line (a BorderObject); its radius is the line's half-width.
  TemplateRef borderTemplate;

  void Awake() override;
  // Resolves the layers the tests use and takes the game manager's haptic service.
  void Init(SessionData& session);

  void OnPointerDown(const PointerEventData& e);
  void OnDrag(const PointerEventData& e);
  void OnPointerUp();

  void FinishDraw();
  void ClearBorder();
  ProcessPointResult ProcessPoint(Vec2 point, bool firstPoint);
  // True when the point lies on a trigger tagged "InteractiveButton" on the default layer.
  bool CheckActiveMechanics(Vec2 point);
  bool CheckPointAllowed(Vec2 point);
  bool CheckDirectionAllowed(Vec2 start, Vec2 end);
  // True when the point is on the screen as the camera shows it (within a pixel of its edge).
  bool InPlayArea(Vec2 point);
  Vec2 ConvertToWorldPoint(const PointerEventData& e);
  // Screen pixels to the z = 0 plane through the main camera (unchanged without a camera).
  Vec2 ConvertToWorldPoint(Vec2 screen);

  bool IsDrawing() const { return _isDrawing; }
  BorderObject* CurrentBorder() const { return _currentBorder.Get(); }
  float BorderRadius() const { return _borderRadius; }
  float MinDistBetweenBorders() const { return _minDistBetweenBorders; }
  // The bounds of the stroke being drawn (set when it starts, from the play area).
  float MaxStrokeLength() const { return _maxStrokeLength; }
  int MaxStrokePoints() const { return _maxStrokePoints; }
  std::uint32_t DrawRestrictionLayerMask() const { return _drawRestrictionLayerMask; }

 private:
  void ResolveLayers();
  // Takes the main camera when there is one (it may come after the drawing logic).
  bool HasCamera();
  BorderObject* CreateBorder();
  void LightPulse();
  // Measures the play area and sets the stroke's bounds from it.
  void BoundStroke();
  // True when one more point of `step` would take the line past its bounds.
  bool StrokeFull(const BorderObject& border, float step) const;

  std::array<RaycastHit2D, kRaycastHits> _checkRaycastHit2Ds{};
  float _minDistBetweenBorders = 0.6f;
  bool _isDrawing = false;
  Ref<BorderObject> _currentBorder;
  Ref<Camera> _cam;
  float _targetZ = 10.0f;
  Ref<SessionData> _sessionData;
  std::uint32_t _anchorMask = 0;
  int _noDrawLayer = -1;
  int _allowDrawLayer = -1;
  int _defaultLayer = 0;
  std::uint32_t _drawRestrictionLayerMask = 0;
  Ref<HapticService> _instanceHapticService;
  float _borderRadius = kDefaultBorderRadius;
  float _maxStrokeLength = 0.0f;
  int _maxStrokePoints = 0;
  bool _layersResolved = false;
};

}  // namespace cf
