#include "game/drawing/VolumeLineRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "game/drawing/DrawingNames.h"

namespace cf {

namespace {
constexpr std::size_t kRoomPoints = 64;  // a drawn line's points before its buffers grow

constexpr float kFadeShowSeconds = 0.5f;
// u advances by this much per unit of line length, so the texture keeps its aspect on the tube.
constexpr float kUvPerLength = 0.75f;

float AngleOf(Vec2 v) {
  return std::atan2(v.y, v.x) * kRad2Deg;
}

// Unsigned angle with the sign of the cross product; 0 for vectors too short to have a direction
// (a repeated point must not turn the ring).
float SignedAngleOf(Vec2 a, Vec2 b) {
  const float lengths = glm::dot(a, a) * glm::dot(b, b);
  if (lengths < 1e-15f) return 0.0f;
  const float c = math::Clamp(glm::dot(a, b) / std::sqrt(lengths), -1.0f, 1.0f);
  const float unsignedAngle = std::acos(c) * kRad2Deg;
  return math::Cross(a, b) >= 0.0f ? unsignedAngle : -unsignedAngle;
}

Vec2 UnitAt(float degrees) {
  const float r = degrees * kDeg2Rad;
  return {std::cos(r), std::sin(r)};
}

}  // namespace

void VolumeLineRenderer::Describe(Fields<VolumeLineRenderer>& f) {
  f.Field("meshRenderer", &VolumeLineRenderer::meshRenderer)
      .Field("meshFilter", &VolumeLineRenderer::meshFilter)
      .Field("sidesAmount", &VolumeLineRenderer::sidesAmount)
      .Field("radius", &VolumeLineRenderer::radius);
}

void VolumeLineRenderer::Awake() {
  _shaderPropColor = Shader::PropertyToID(drawing::kLightColor);
  _shaderPropShadowColor = Shader::PropertyToID(drawing::kShadowColor);
  EnsureMesh();
}

void VolumeLineRenderer::EnsureMesh() {
  if (_mesh) return;
  if (!meshFilter) meshFilter = GetComponent<MeshFilter>();
  if (!meshFilter) meshFilter = GetObject()->AddComponent<MeshFilter>();
  if (!meshRenderer) meshRenderer = GetComponent<MeshRenderer>();
  _mesh = meshFilter->GetMesh();
  if (_mesh->Name().empty()) _mesh->SetName("VolumeLine");
}

void VolumeLineRenderer::EnsureSideTable() {
  if (sidesAmount < 3) sidesAmount = 3;
  if (_sideTableFor == sidesAmount) return;
  const int s = sidesAmount;
  _sideCos.resize(static_cast<std::size_t>(s + 1));
  _sideSin.resize(static_cast<std::size_t>(s + 1));
  for (int j = 0; j <= s; ++j) {
    const float a = (90.0f + static_cast<float>(2 * j - 1) * 180.0f / static_cast<float>(s)) * kDeg2Rad;
    _sideCos[static_cast<std::size_t>(j)] = std::cos(a);
    _sideSin[static_cast<std::size_t>(j)] = std::sin(a);
  }
  _sideTableFor = s;
}

void VolumeLineRenderer::UpdateMesh(std::span<const Vec2> points, int roundedPointsAtStart,
                                    int roundedPointsAtEnd, std::size_t unchangedPoints) {
  if (points.size() < 2) return;
  const std::size_t keep = TakePoints(points, nullptr, unchangedPoints);
  Build(points.size(), keep, roundedPointsAtStart, roundedPointsAtEnd);
  _builtEdgePoints = points.size();
}

void VolumeLineRenderer::UpdateMesh(std::span<const Vec2> points, Vec2 tip, int roundedPointsAtStart,
                                    int roundedPointsAtEnd, std::size_t unchangedPoints) {
  if (points.size() + 1 < 2) return;
  const std::size_t keep = TakePoints(points, &tip, unchangedPoints);
  Build(points.size() + 1, keep, roundedPointsAtStart, roundedPointsAtEnd);
  _builtEdgePoints = points.size();
}

std::size_t VolumeLineRenderer::TakePoints(std::span<const Vec2> points, const Vec2* tip,
                                           std::size_t unchangedPoints) {
  // Only caller points count as unchanged: a tip of the last build sits where a point now is.
  std::size_t keep = std::min({unchangedPoints, _builtEdgePoints, points.size()});
  if (_mesh == nullptr || _mesh->Version() != _builtVersion) keep = 0;
  const std::size_t count = points.size() + (tip ? 1 : 0);
  if (_tmpPoints.capacity() < count)
    _tmpPoints.reserve(std::max({count, kRoomPoints, 2 * _tmpPoints.capacity()}));
  _tmpPoints.resize(count);
  std::copy(points.begin() + static_cast<std::ptrdiff_t>(keep), points.end(),
            _tmpPoints.begin() + static_cast<std::ptrdiff_t>(keep));
  if (tip) _tmpPoints[points.size()] = *tip;
  return keep;
}

void VolumeLineRenderer::Build(std::size_t count, std::size_t keep, int roundedPointsAtStart,
                               int roundedPointsAtEnd) {
  const int n = static_cast<int>(count);
  if (n < 2) return;
  EnsureMesh();
  EnsureSideTable();

  const int s = sidesAmount;
  const int rs = roundedPointsAtStart;
  const int re = roundedPointsAtEnd;
  const float big = radius;
  const std::size_t vertexCount = static_cast<std::size_t>(4 * s * (n - 1));
  const std::size_t indexCount = static_cast<std::size_t>(6 * s * (n - 1));

  // Segment k reads points k - 2 .. k + 2 and, within the end's rounding, the point count: it is
  // as last built when those points are, when it was and is outside both ends' rounding, and when
  // nothing else about the tube changed.
  int first = 0;
  const bool same = rs == _builtRs && s == _builtSides && big == _builtRadius &&
                    _mesh->Version() == _builtVersion &&
                    _mesh->VertexCount() == static_cast<int>(4 * s * (static_cast<int>(_builtCount) - 1)) &&
                    _builtCount >= 2;
  if (same && keep > 0) {
    const int n0 = static_cast<int>(_builtCount);
    first = std::min({static_cast<int>(keep) - 2, n0 - _builtRe - 1, n - re - 1});
    first = std::max(first, 0);
    first = std::min(first, n - 1);
  }

  // A fresh build keeps nothing of the old mesh (blend shapes, colours and all); the cleared
  // vectors keep their memory.
  if (first == 0) _mesh->Clear();
  std::vector<Vec3>& vertices = _mesh->EditVertices();
  std::vector<Vec3>& normals = _mesh->EditNormals();
  std::vector<Vec2>& uvs = _mesh->EditUV();
  std::vector<std::uint32_t>& triangles = _mesh->EditTriangles(0);
  // A line drawn a point at a time gets room for kRoomPoints at its first build, so the points
  // after it add nothing to the heap; past that the buffers double.
  if (vertices.capacity() < vertexCount) {
    const std::size_t sides = static_cast<std::size_t>(s);
    const std::size_t segments =
        std::max({static_cast<std::size_t>(n - 1), kRoomPoints - 1, 2 * (vertices.capacity() / (4 * sides))});
    vertices.reserve(4 * sides * segments);
    normals.reserve(4 * sides * segments);
    uvs.reserve(4 * sides * segments);
    triangles.reserve(6 * sides * segments);
    _prefixLo.reserve(segments);
    _prefixHi.reserve(segments);
  }
  vertices.resize(vertexCount);
  normals.resize(vertexCount);
  uvs.resize(vertexCount);
  triangles.resize(indexCount);
  _prefixLo.resize(static_cast<std::size_t>(n - 1));
  _prefixHi.resize(static_cast<std::size_t>(n - 1));

  const Vec2* p = _tmpPoints.data();
  Vec2 prevD(0.0f), prevM(0.0f), prevEndAxis(1.0f, 0.0f);
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  float u = 0.0f;
  if (first > 0) {
    lo = _prefixLo[static_cast<std::size_t>(first - 1)];
    hi = _prefixHi[static_cast<std::size_t>(first - 1)];
    // u runs on from where the kept segments ended: the end of segment first - 1.
    u = uvs[static_cast<std::size_t>(4 * s * (first - 1) + 2)].x;
  }
  std::size_t vi = static_cast<std::size_t>(4 * s * first), ti = static_cast<std::size_t>(6 * s * first);
  for (int k = first; k < n - 1; ++k) {
    Vec2 d = p[k + 1] - p[k];
    if (glm::dot(d, d) < 1e-10f && k > 1) d = p[k] - p[k - 2];
    Vec2 m = d;
    if (k + 2 < n) {
      m = p[k + 2] - p[k + 1];
      if (glm::dot(m, m) < 1e-10f) m = p[k + 2] - p[k];
    }
    const Vec2 q = k > 0 ? p[k] - p[k - 1] : d;

    // Rings stand on the bisector of the two segments they join, so neighbouring segments share
    // their ring exactly and the tube has no gaps or overlaps at the bends. A segment's start ring
    // is usually the previous one's end ring: the trigonometry is done once per ring.
    Vec2 startAxis;
    if (k > first && q == prevD && d == prevM) {
      startAxis = prevEndAxis;
    } else {
      startAxis = UnitAt(AngleOf(q) + 0.5f * SignedAngleOf(q, d));
    }
    const Vec2 endAxis = UnitAt(AngleOf(d) + 0.5f * SignedAngleOf(d, m));
    prevD = d;
    prevM = m;
    prevEndAxis = endAxis;
    const Vec2 startNormal = math::Perpendicular(startAxis);
    const Vec2 endNormal = math::Perpendicular(endAxis);

    float r0 = big, r1 = big;
    if (k < rs) {
      r0 = big * std::sin(static_cast<float>(k) * 90.0f / static_cast<float>(rs) * kDeg2Rad);
      r1 = big * std::sin(static_cast<float>(k + 1) * 90.0f / static_cast<float>(rs) * kDeg2Rad);
    } else if (k > n - re - 2) {
      r0 = big * std::sin(static_cast<float>(n - 1 - k) * 90.0f / static_cast<float>(re) * kDeg2Rad);
      r1 = big * std::sin(static_cast<float>(n - 2 - k) * 90.0f / static_cast<float>(re) * kDeg2Rad);
    }

    const Vec2 a = p[k], b = p[k + 1];
    const std::size_t segmentFirst = vi;
    for (int j = 0; j < s; ++j) {
      const float ca = _sideCos[static_cast<std::size_t>(j)], sa = _sideSin[static_cast<std::size_t>(j)];
      const float cb = _sideCos[static_cast<std::size_t>(j + 1)],
                  sb = _sideSin[static_cast<std::size_t>(j + 1)];
      const std::uint32_t base = static_cast<std::uint32_t>(vi);
      const Vec2 sa2 = startNormal * ca, sb2 = startNormal * cb, ea2 = endNormal * ca, eb2 = endNormal * cb;
      vertices[vi + 0] = Vec3(a + sa2 * r0, r0 * sa);
      vertices[vi + 1] = Vec3(a + sb2 * r0, r0 * sb);
      vertices[vi + 2] = Vec3(b + ea2 * r1, r1 * sa);
      vertices[vi + 3] = Vec3(b + eb2 * r1, r1 * sb);
      // The ring's own outward direction: the tube shades as a smooth cylinder, not as facets.
      normals[vi + 0] = Vec3(sa2, sa);
      normals[vi + 1] = Vec3(sb2, sb);
      normals[vi + 2] = Vec3(ea2, sa);
      normals[vi + 3] = Vec3(eb2, sb);
      triangles[ti + 0] = base;
      triangles[ti + 1] = base + 1;
      triangles[ti + 2] = base + 2;
      triangles[ti + 3] = base + 1;
      triangles[ti + 4] = base + 3;
      triangles[ti + 5] = base + 2;
      vi += 4;
      ti += 6;
    }
    // The rings' extents bound the segment: its centre points plus the radius on every axis.
    const float rMax = std::max(r0, r1);
    lo = glm::min(lo, Vec3(glm::min(a, b) - Vec2(rMax), -rMax));
    hi = glm::max(hi, Vec3(glm::max(a, b) + Vec2(rMax), rMax));
    _prefixLo[static_cast<std::size_t>(k)] = lo;
    _prefixHi[static_cast<std::size_t>(k)] = hi;
    const Vec3& firstVertex = vertices[segmentFirst];
    const Vec3& fourth = vertices[segmentFirst + 3];
    const float du = kUvPerLength * glm::length(Vec2(fourth) - Vec2(firstVertex));
    for (int j = 0; j < s; ++j) {
      const float v0 = static_cast<float>(j) / static_cast<float>(s);
      const float v1 = static_cast<float>(j + 1) / static_cast<float>(s);
      const std::size_t o = segmentFirst + static_cast<std::size_t>(4 * j);
      uvs[o + 0] = Vec2(u, v0);
      uvs[o + 1] = Vec2(u, v1);
      uvs[o + 2] = Vec2(u + du, v0);
      uvs[o + 3] = Vec2(u + du, v1);
    }
    u += du;
  }

  _mesh->SetBounds(Bounds::FromMinMax(lo, hi));
  _mesh->MarkChanged();
  _builtCount = count;
  _builtRs = rs;
  _builtRe = re;
  _builtSides = s;
  _builtRadius = big;
  _builtVersion = _mesh->Version();
}

void VolumeLineRenderer::UpdateMesh(std::span<const Transform* const> elements) {
  SceneObject* shown = meshRenderer ? meshRenderer->GetObject() : GetObject();
  if (elements.empty()) {
    shown->SetActive(false);
    return;
  }
  shown->SetActive(true);
  if (elements.size() < 2) return;
  _tmpPoints.resize(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Vec3& lp = elements[i]->LocalPosition();
    _tmpPoints[i] = Vec2(lp.x, lp.y);
  }
  // Every element moves every frame: always a full build.
  Build(elements.size(), 0, 0, 0);
  _builtEdgePoints = elements.size();
}

void VolumeLineRenderer::Clear() {
  EnsureMesh();
  _mesh->Clear();
  _builtCount = _builtEdgePoints = 0;
}

void VolumeLineRenderer::ClearAll() {
  _tmpPoints.clear();
  _prefixLo.clear();
  _prefixHi.clear();
  Clear();
}

int VolumeLineRenderer::VertexCount() const {
  return _mesh ? _mesh->VertexCount() : 0;
}
int VolumeLineRenderer::IndexCount() const {
  return _mesh ? _mesh->IndexCount() : 0;
}

Material* VolumeLineRenderer::EditableMaterial() {
  EnsureMesh();
  // A renderer whose object has never been active (the lasso's second rope before a break) has
  // not woken yet; its colour must still flash and fade.
  if (_shaderPropColor < 0) _shaderPropColor = Shader::PropertyToID(drawing::kLightColor);
  if (_shaderPropShadowColor < 0) _shaderPropShadowColor = Shader::PropertyToID(drawing::kShadowColor);
  MeshRenderer* r = meshRenderer.Get();
  return r ? r->GetMaterial() : nullptr;
}

void VolumeLineRenderer::SetFadeShow() {
  Material* mat = EditableMaterial();
  if (!mat) return;
  const int light = _shaderPropColor, shadow = _shaderPropShadowColor;
  const Color lightColor = mat->GetColor(light);
  const Color shadowColor = mat->GetColor(shadow);
  mat->SetColor(light, lightColor.WithAlpha(0.0f));
  mat->SetColor(shadow, shadowColor.WithAlpha(0.0f));
  _fadeTween.Kill();
  Ref<MeshRenderer> renderer = meshRenderer;
  _fadeTween = Tweens::Value(0.0f, 1.0f, kFadeShowSeconds,
                             [renderer, light, shadow, lightColor, shadowColor](float a) {
                               MeshRenderer* r = renderer.Get();
                               if (!r) return;
                               Material* m = r->GetMaterial();
                               m->SetColor(light, lightColor.WithAlpha(a));
                               m->SetColor(shadow, shadowColor.WithAlpha(a));
                             })
                   .SetLink(this);
}

void VolumeLineRenderer::SetFadeHide(float seconds) {
  Material* mat = EditableMaterial();
  if (!mat) return;
  const int light = _shaderPropColor, shadow = _shaderPropShadowColor;
  const Color lightColor = mat->GetColor(light);
  const Color shadowColor = mat->GetColor(shadow);
  _fadeTween.Kill();
  Ref<MeshRenderer> renderer = meshRenderer;
  _fadeTween =
      Tweens::Value(1.0f, 0.0f, seconds, [renderer, light, shadow, lightColor, shadowColor](float a) {
        MeshRenderer* r = renderer.Get();
        if (!r) return;
        Material* m = r->GetMaterial();
        m->SetColor(light, lightColor.WithAlpha(lightColor.a * a));
        m->SetColor(shadow, shadowColor.WithAlpha(shadowColor.a * a));
      }).SetLink(this);
}

void VolumeLineRenderer::FlickColor(Color flickColor, float delay, float partDuration) {
  Material* mat = EditableMaterial();
  if (!mat) return;
  const int light = _shaderPropColor;
  const Color start = mat->GetColor(light);
  Ref<MeshRenderer> renderer = meshRenderer;
  auto get = [renderer, light] {
    MeshRenderer* r = renderer.Get();
    return r ? r->GetMaterial()->GetColor(light) : Color();
  };
  auto set = [renderer, light](Color c) {
    if (MeshRenderer* r = renderer.Get()) r->GetMaterial()->SetColor(light, c);
  };
  _flickSequence.Kill();
  _flickSequence = Tweens::NewSequence();
  _flickSequence.AppendInterval(delay)
      .Append(Tweens::To(get, set, flickColor, partDuration))
      .Append(Tweens::To(get, set, start, partDuration))
      .Append(Tweens::To(get, set, flickColor, partDuration))
      .Append(Tweens::To(get, set, start, partDuration).SetEase(Ease::OutCirc));
  _flickSequence.SetLink(this);
}

}  // namespace cf
