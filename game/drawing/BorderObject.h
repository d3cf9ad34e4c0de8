#pragma once
// A border: the wall a drawn line becomes. While the finger moves it collects points, shows its
// tube and keeps a polygon band of width 2 x radius around the points, so balls already bounce on
// the part drawn so far. Finished, it becomes a fixed wall (both ends on anchors), a wall hanging
// from one anchor, or a free body that falls. Saws and connector dead zones cut it.
//
// Points are kept in the border's local space. While a line is drawn the border sits at the world
// origin, so the points the drawing input hands over are local points too.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "game/core/MechanicContracts.h"

namespace cf {

template <class T>
class Fields;
class Anchor;
class Body2D;
class HapticService;
class ParticleSystem;
class PolygonCollider2D;
class VolumeLineRenderer;

class BorderObject : public Component, public CuttableBorder {
 public:
  // Points inserted at each end so the tube and the outline close off in short equal steps.
  static constexpr int _roundedPointsAmount = 4;
  static constexpr float _maxOffsetBetweenRoundedPoints = 0.15f;
  // Mass per unit of line length of a border that moves.
  static constexpr float kMassPerLength = 0.5f;
  // Tolerance of the simplified path the cut effect runs along (world units).
  static constexpr float kCutEffectTolerance = 1.0f;
  // The collision band is split into runs of this many segments, one polygon collider each, so
  // that a new point rebuilds the last run or two instead of the whole line.
  static constexpr std::size_t kSegmentsPerCollider = 16;

  static void Describe(Fields<BorderObject>& f);

  // Designer fields (template data).
  Ref<Body2D> rb;  // not dynamic in the template: a wall while it is drawn
  Ref<VolumeLineRenderer> volumeRenderer;
  Ref<VolumeLineRenderer> disableVolumeRenderer;  // the refused stretch while drawing
  TemplateRef simpleParticleSystem;               // the effect that follows the drawing tip
  Ref<PolygonCollider2D> polyCollider;            // the band's first run; later runs are added beside it
  Ref<ParticleSystem> cutParticles;               // played where the border is cut; lives in world space
  float radius = 0.4f;                            // half-width of the line, visual and collision

  void Awake() override;
  void OnDestroy() override;

  // Starts the line where the finger touched down. A second call only logs an error.
  void Init(Vec2 touchDownPos);
  bool IsInitialized() const { return _initialized; }

  void AddPoint(Vec2 point);
  // Room for this many points, so that drawing a line up to its bound allocates nothing.
  void ReservePoints(int count);
  // Draws the tube on to `finger` past the last point (the rest of the way the spacing has not
  // placed a point on yet); the collision band still ends at the last point. Cleared by the next
  // added point, a refused stretch, or ClearTip.
  void SetTip(Vec2 finger);
  void ClearTip();
  bool HasTip() const { return _tip.has_value(); }
  Vec2 GetLastPoint() const;
  int GetPointsAmount() const { return static_cast<int>(_edgePoints.size()); }
  const std::vector<Vec2>& EdgePoints() const override { return _edgePoints; }
  const Transform& BorderTransform() const override { return GetTransform(); }
  float GetRadius() const { return radius; }
  Vec2 GetTouchDownPos() const { return _touchDownPos; }

  void SetupStartAnchor(Anchor* anchor);
  void SetupEndAnchor(Anchor* anchor);
  Anchor* GetStartAnchor() const { return _startAnchor.Get(); }
  Anchor* GetEndAnchor() const { return _endAnchor.Get(); }
  // Frees both anchors and forgets them.
  void ResetAnchors();

  // Shows the refused stretch from the last point (or the touch-down) to `point`.
  void SetDisablePoint(Vec2 point);
  void ClearDisablePoints();
  bool IsCurrentPointDisabled() const { return _disabledPoints.has_value(); }
  float EvalDisabledLineDist() const;

  // Rounds the end and turns the line into a fixed wall, a hanging wall or a falling body.
  void FinalizeBorder();

  // Cuts at the border point nearest to `cutPoint` (world). A border held at both ends splits in
  // two hanging pieces, once; any other border loses its far part (one anchor) or its shorter
  // part (no anchor), with the cut effect running over what was removed.
  void CutBorder(Vec2 cutPoint) override;
  void CutWithoutEffect(int index);
  bool CheckingBorderWithoutAnchors() const override { return !_startAnchor && !_endAnchor; }
  // The first vertex of the collision outline in world space (z 0).
  Vec3 GetPolyColliderPoint() const;
  bool IsHalfCut() const { return _isHalfCut; }

  // Hangs this border's body on `anchor`.
  void Joint(Anchor* anchor);
  // Builds the band around `points`. The first `unchangedPoints` of them are those of the last
  // build (0: none are): only the runs they do not fully fix are rebuilt, so a line that grows by
  // one point costs the same however long it is.
  void CreatePolyCollider(std::span<const Vec2> points, std::size_t unchangedPoints = 0);
  void CreatePolyColliderFromEdgePoints(std::size_t unchangedPoints = 0) {
    CreatePolyCollider(_edgePoints, unchangedPoints);
  }
  // The whole band as last built: 2 x points vertices, left side forward, right side back.
  const std::vector<Vec2>& Outline() const;
  // Colliders that hold a part of the band now.
  int ActiveColliderCount() const;
  // Redraws the tube from the points with no rounding at either end.
  void CreateDrawLine();
  // Moves the tip effect to `point`.
  void UpdateDrawLine(Vec2 point);

  // The template new pieces are made from when a both-anchored border splits (the drawing input
  // sets it; it is the template this border came from).
  void SetSourceTemplate(const Template* t) { _sourceTemplate = t; }

  // Total length of the polyline (kept as points are added, not summed again).
  float Length() const { return _length; }

 private:
  void RemovePolyCollider();
  void RecomputeLength();
  // Redraws the tube while the line is being drawn (start rounded, end narrowing to the tip).
  void RedrawDrawingLine(std::size_t unchangedPoints);
  PolygonCollider2D* BandCollider(std::size_t run);
  void InsertRoundingPoints(Vec2 from, Vec2 toward, int insertAt, bool countDown);
  void SplitAt(int k);
  void PlayCutEffectAt(Vec2 worldPoint);
  Routine MoveCutEffect();
  Vec2 ToWorld(Vec2 local) const;

  std::vector<Vec2> _edgePoints;
  Ref<ParticleSystem> _currentParticleSystem;
  Vec2 _touchDownPos{0.0f};
  Ref<Anchor> _startAnchor;
  Ref<Anchor> _endAnchor;
  Ref<HapticService> _hapticService;
  bool _isFirstDisablePoint = false;
  std::optional<std::array<Vec2, 2>> _disabledPoints;
  bool _initialized = false;
  bool _isHalfCut = false;

  const Template* _sourceTemplate = nullptr;
  std::optional<Vec2> _tip;
  float _length = 0.0f;
  // The collision band's two sides as last built, point by point; _outline joins them on demand.
  std::vector<Vec2> _outlineLeft, _outlineRight;
  std::size_t _outlineBuiltPoints = 0;
  mutable std::vector<Vec2> _outline;
  std::vector<Vec2> _runOutline;  // one run of it
  std::vector<Ref<PolygonCollider2D>> _bandColliders;
  std::vector<Vec2> _removedPoints;  // the part cut off, for the effect
  std::vector<Vec2> _effectPath;     // its simplified path
  std::vector<int> _rdpStack;
  std::vector<char> _rdpKeep;
  RoutineHandle _cutEffectRoutine;
};

}  // namespace cf
