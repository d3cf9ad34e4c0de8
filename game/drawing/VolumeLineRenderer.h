#pragma once
// The tube every drawn line is shown as (borders, the lasso being drawn, the lasso chain): a
// cylinder mesh of `sidesAmount` sides around a 2D polyline, narrowing to a point at its ends over
// a chosen number of points with a sine profile.
//
// The line lies in the x-y plane of the object; the tube stands out of it in z by +-radius. A line
// is rebuilt on every added point and the lasso chain every frame, so the work lists only grow:
// once they are as long as the longest line drawn, a rebuild allocates nothing. A caller that
// says how many leading points are unchanged since the last build gets only the segments they do
// not fix rebuilt (the same vertices, bit for bit, as a full build): a line that grows by a point
// costs the same however long it already is.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class Mesh;
class Transform;

class VolumeLineRenderer : public Component {
 public:
  static void Describe(Fields<VolumeLineRenderer>& f);

  // Designer fields. Both renderers default to the ones on the same object.
  Ref<MeshRenderer> meshRenderer;
  Ref<MeshFilter> meshFilter;
  int sidesAmount = 8;   // quads around the tube, 3 or more
  float radius = 0.25f;  // world units (before the object's scale)

  void Awake() override;

  // Rebuilds the tube through `points` (object space). The first `roundedPointsAtStart` segments
  // grow from radius 0 to full, the last `roundedPointsAtEnd` shrink back to 0. With fewer than 2
  // points the mesh is left as it is.
  // `unchangedPoints`: the first that many points are those of the previous call (0: rebuild all).
  void UpdateMesh(std::span<const Vec2> points, int roundedPointsAtStart, int roundedPointsAtEnd,
                  std::size_t unchangedPoints = 0);
  // The same through `points` and then `tip` (a last point that is not one of `points`).
  void UpdateMesh(std::span<const Vec2> points, Vec2 tip, int roundedPointsAtStart, int roundedPointsAtEnd,
                  std::size_t unchangedPoints = 0);
  // The lasso chain: the local x, y of each element, with no rounding. No elements hide the
  // renderer's object; any show it again.
  void UpdateMesh(std::span<const Transform* const> elements);

  void SetRadius(float r) { radius = r; }
  float GetRadius() const { return radius; }
  // Empties the mesh (the work lists keep their memory).
  void Clear();
  // Empties the work lists and the mesh.
  void ClearAll();

  // Fades both tube colours in from transparent over 0.5 s.
  void SetFadeShow();
  // Fades both tube colours out to transparent over `seconds` (the material must be blended).
  void SetFadeHide(float seconds);
  // After `delay` s the light colour goes to `flickColor` and back twice, `partDuration` s a step.
  void FlickColor(Color flickColor, float delay, float partDuration);

  Mesh* GetMesh() const { return _mesh; }
  int VertexCount() const;
  int IndexCount() const;

 private:
  Material* EditableMaterial();
  void EnsureMesh();
  void EnsureSideTable();
  // Builds the tube through the first `count` of _tmpPoints, of which the first `keep` are as
  // they were in the last build.
  void Build(std::size_t count, std::size_t keep, int roundedPointsAtStart, int roundedPointsAtEnd);
  // Copies `points` (and the tip) into _tmpPoints from the first point not known unchanged.
  std::size_t TakePoints(std::span<const Vec2> points, const Vec2* tip, std::size_t unchangedPoints);

  Mesh* _mesh = nullptr;
  std::vector<Vec2> _tmpPoints;  // the points the mesh was last built through
  // Bounds of the first k segments, for k = 1..segments: a partial rebuild keeps them exact.
  std::vector<Vec3> _prefixLo, _prefixHi;
  // What the mesh was last built from; a build that matches none of it starts from scratch.
  std::size_t _builtCount = 0;       // points of the last build, the tip included
  std::size_t _builtEdgePoints = 0;  // of which were caller points (not the tip)
  int _builtRs = -1, _builtRe = -1, _builtSides = 0;
  float _builtRadius = 0.0f;
  std::uint32_t _builtVersion = 0;
  // cos and sin of the ring angles 90 + (2j - 1) * 180 / S for j = 0..S (side j spans j and j+1).
  std::vector<float> _sideCos, _sideSin;
  int _sideTableFor = 0;
  int _shaderPropColor = -1;
  int _shaderPropShadowColor = -1;
  Tween _fadeTween;
  Sequence _flickSequence;
};

}  // namespace cf
