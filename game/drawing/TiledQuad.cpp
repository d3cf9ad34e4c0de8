/*
 * Writes texture coordinates into the mesh of an object's filter so that the pattern repeats by
 * size instead of stretching. The quad derives them from its local scale, while the disc and the
 * collider-shaped mesh derive them from vertex positions. The collider-shaped variant first builds
 * its geometry, which must exist before its coordinates can be computed. Results are not refreshed
 * when a transform changes later; the tiling has to be evaluated again.
 */
#include "game/drawing/TiledQuad.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"

namespace cf {
namespace {

// Discs are modelled one unit across while their pattern was drawn for a quad of 1 / 0.16 units.
constexpr float kCircleTileScale = 0.16f;
constexpr float kCustomMeshTileScale = 0.6f;

// Looks the filter up on the owner only when the field is empty and stores it there for later
// calls. A null result means there is no filter, and callers then leave without changing anything.
Mesh* EditableMesh(Component& owner, Ref<MeshFilter>& filter) {
  if (!filter) filter = owner.GetComponent<MeshFilter>();
  if (!filter) return nullptr;
  return filter->GetMesh();
}

}  // namespace

void TiledQuad::Describe(Fields<TiledQuad>& f) {
  f.Field("tilesPerUnit", &TiledQuad::tilesPerUnit).Field("meshFilter", &TiledQuad::meshFilter);
}

void TiledQuad::EvaluateUV() {
  Mesh* mesh = EditableMesh(*this, meshFilter);
  if (!mesh) return;
  if (mesh->VertexCount() != 4) {
    Log::Error("TiledQuad on \"" + GetObject()->Name() + "\": the mesh has " +
               std::to_string(mesh->VertexCount()) + " vertices, not the 4 of a quad");
    return;
  }
  const Vec3 scale = GetTransform().LocalScale();
  const float u = tilesPerUnit * scale.x, v = tilesPerUnit * scale.y;
  std::vector<Vec2>& uv = mesh->EditUV();
  // The order fits vertices stored as lower left, lower right, upper left, upper right. With
  // tilesPerUnit 2 and a scale of (3, 0.5), u runs to 6 and v to 1.
  uv.assign({Vec2(0, 0), Vec2(u, 0), Vec2(0, v), Vec2(u, v)});
  mesh->MarkChanged();
}

// Resize through this method: changing the transform directly leaves the old coordinates in place,
// since otherwise only Awake evaluates them.
void TiledQuad::SetLocalScale(float x, float y) {
  GetTransform().SetLocalScale(Vec3(x, y, 1.0f));
  EvaluateUV();
}

void TiledQuadCircle::Describe(Fields<TiledQuadCircle>& f) {
  f.Field("tilesPerUnit", &TiledQuadCircle::tilesPerUnit).Field("meshFilter", &TiledQuadCircle::meshFilter);
}

void TiledQuadCircle::EvaluateUV() {
  Mesh* mesh = EditableMesh(*this, meshFilter);
  if (!mesh) return;
  // The world x scale serves both axes, so the pattern keeps its proportions only under uniform
  // scaling. With tilesPerUnit 2 and scale 5 the factor is 1.6, and a vertex at x = 0.5 gets u =
  // 0.8.
  const float tiles = tilesPerUnit * kCircleTileScale * GetTransform().LossyScale().x;
  const std::vector<Vec3>& vertices = mesh->Vertices();
  std::vector<Vec2>& uv = mesh->EditUV();
  uv.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) uv[i] = Vec2(vertices[i].x, vertices[i].y) * tiles;
  mesh->MarkChanged();
}

void TiledQuadWithCustomMesh::Describe(Fields<TiledQuadWithCustomMesh>& f) {
  f.Field("tilesPerUnit", &TiledQuadWithCustomMesh::tilesPerUnit)
      .Field("meshFilter", &TiledQuadWithCustomMesh::meshFilter)
      .Field("polygonCollider", &TiledQuadWithCustomMesh::polygonCollider);
}

void TiledQuadWithCustomMesh::CreateMesh() {
  if (!polygonCollider) polygonCollider = GetComponent<PolygonCollider2D>();
  Mesh* mesh = EditableMesh(*this, meshFilter);
  // Leaving before Clear keeps whatever mesh the filter already had when there is no collider.
  if (!mesh || !polygonCollider) return;
  const std::vector<Vec2>& outline = polygonCollider->Points();
  const Vec2 offset = polygonCollider->Offset();
  ConvexDecomposer decomposer;
  std::vector<ConvexPiece> pieces;
  decomposer.Decompose(outline.data(), outline.size(), pieces);

  mesh->Clear();
  std::vector<Vec3>& vertices = mesh->EditVertices();
  std::vector<std::uint32_t>& triangles = mesh->EditTriangles(0);
  for (const ConvexPiece& piece : pieces) {
    // Indices count from the piece's own first vertex, as pieces do not share vertices. A
    // four-point piece starting at 0 becomes the fan (0, 2, 1), (0, 3, 2).
    const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < piece.count; ++i) vertices.push_back(Vec3(piece.v[i] + offset, 0.0f));
    // Pieces run counter-clockwise; the camera sees the clockwise side as the front.
    for (int i = 1; i + 1 < piece.count; ++i) {
      triangles.push_back(base);
      triangles.push_back(base + static_cast<std::uint32_t>(i + 1));
      triangles.push_back(base + static_cast<std::uint32_t>(i));
    }
  }
  mesh->EditNormals().assign(vertices.size(), Vec3(0, 0, -1));
  mesh->RecalculateBounds();
  mesh->MarkChanged();
}

void TiledQuadWithCustomMesh::EvaluateUV() {
  Mesh* mesh = EditableMesh(*this, meshFilter);
  if (!mesh) return;
  // This value is a divisor: with tilesPerUnit 2 one repeat spans 1.2 local units, so a vertex at
  // x = 3 gets u = 2.5. The object's scale is not taken into account.
  const float tiles = tilesPerUnit * kCustomMeshTileScale;
  const std::vector<Vec3>& vertices = mesh->Vertices();
  std::vector<Vec2>& uv = mesh->EditUV();
  uv.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) uv[i] = Vec2(vertices[i].x, vertices[i].y) / tiles;
  mesh->EditNormals().assign(vertices.size(), Vec3(0, 0, -1));
  mesh->MarkChanged();
}

}  // namespace cf
