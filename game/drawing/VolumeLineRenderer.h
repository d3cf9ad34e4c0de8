#pragma once
// The tube every drawn line is shown as (borders, the lasso being drawn, the lasso chain): a
// cylinder mesh of `sidesAmount` sides around a 2D polyline, narrowing to a point at its ends over
// a chosen number of points with a sine profile.
//
// The line lies in the x-y plane of the object; the tube stands out of it in z by +-radius. A line
// is rebuilt on every added point and the lasso chain every frame, so the work lists only grow:
// once they are as long as the longest line drawn, a rebuild allocates nothing.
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
  void UpdateMesh(std::span<const Vec2> points, int roundedPointsAtStart, int roundedPointsAtEnd);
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

  Mesh* _mesh = nullptr;
  std::vector<Vec2> _tmpPoints;
  std::vector<Vec3> _tmpVertices;
  std::vector<Vec3> _tmpNormals;
  std::vector<std::uint32_t> _tmpTriangles;
  std::vector<Vec2> _tmpUV;
  // cos and sin of the ring angles 90 + (2j - 1) * 180 / S for j = 0..S (side j spans j and j+1).
  std::vector<float> _sideCos, _sideSin;
  int _sideTableFor = 0;
  int _shaderPropColor = -1;
  int _shaderPropShadowColor = -1;
  Tween _fadeTween;
  Sequence _flickSequence;
};

}  // namespace cf
