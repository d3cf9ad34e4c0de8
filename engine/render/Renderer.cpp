/*
 * Supplies the frame builder with meshes and materials, and manages which of them are shared and
 * which belong to one renderer. Enabling a renderer puts it in the scene's RenderList; Collect
 * then submits each non-empty submesh with the material MaterialFor picks and the object's world
 * matrix. GetMaterial and GetMesh replace a shared resource with a private copy before handing it
 * out for editing, while the SetShared methods put shared ones back. Skinned renderers submit
 * either the shared mesh or a cached bake of its blend shapes.
 */
#include "engine/render/Renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/FramePlan.h"
#include "engine/render/RenderList.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cf {

void Renderer::Describe(Fields<Renderer>& f) {
  f.Field("materials", &Renderer::materials)
      .Custom(
          "material",
          [](Renderer& r, const nlohmann::json& j, FieldContext& ctx) {
            // Read into a local first, so a failed read leaves the existing materials alone. A
            // null material that reads successfully empties the list.
            MaterialPtr m;
            if (!FieldCodec<MaterialPtr>::Read(j, m, ctx)) return false;
            r.materials.clear();
            if (m) r.materials.push_back(std::move(m));
            return true;
          },
          &FieldCodec<MaterialPtr>::Type)
      .Field("sortingOrder", &Renderer::sortingOrder);
}

const MaterialPtr& Renderer::SharedMaterial() const {
  // Static, so the returned reference stays valid when there are no materials.
  static const MaterialPtr none;
  return materials.empty() ? none : materials[0];
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
  if (materials.empty())
    materials.push_back(std::move(material));
  else
    materials[0] = std::move(material);
  // The first entry is now the caller's material, so the next GetMaterial must copy it again
  // before it can be edited.
  if (!_ownsMaterial.empty()) _ownsMaterial[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> list) {
  materials = std::move(list);
  _ownsMaterial.clear();
}

// The first call clones the first material and marks it owned; later calls return that same clone,
// so edits stay with this renderer. Returns null when there is nothing to clone.
Material* Renderer::GetMaterial() {
  if (materials.empty() || !materials[0]) return nullptr;
  if (_ownsMaterial.size() < materials.size()) _ownsMaterial.resize(materials.size(), false);
  if (!_ownsMaterial[0]) {
    auto copy = std::make_shared<Material>(*materials[0]);
    copy->SetName(materials[0]->Name() + " (Instance)");
    materials[0] = std::move(copy);
    _ownsMaterial[0] = true;
  }
  return materials[0].get();
}

const Material& Renderer::MaterialFor(int subMesh) const {
  if (!materials.empty()) {
    // Submeshes beyond the list reuse the last material: with two materials, submesh 3 gets
    // materials[1]. An empty list or a null entry falls through to the default.
    std::size_t i = static_cast<std::size_t>(subMesh) < materials.size() ? static_cast<std::size_t>(subMesh)
                                                                         : materials.size() - 1;
    if (materials[i]) return *materials[i];
  }
  return *MaterialLibrary::Default(DefaultShader());
}

void Renderer::OnEnable() {
  GetScene()->System<RenderList>().Add(this);
}

void Renderer::OnDisable() {
  if (RenderList* list = GetScene()->FindSystem<RenderList>()) list->Remove(this);
}

Mesh* MeshFilter::GetMesh() {
  // The result is editable, so a missing mesh is created and a shared one is copied first; other
  // users of the shared mesh do not see the edits.
  if (!mesh)
    mesh = std::make_shared<Mesh>();
  else if (mesh->IsShared())
    mesh = std::make_shared<Mesh>(*mesh);
  return mesh.get();
}

void MeshRenderer::Collect(FrameBuilder& builder) {
  // The filter is looked up once and remembered; the search runs again only while the stored
  // reference yields null.
  MeshFilter* filter = _filter.Get();
  if (!filter) {
    filter = GetComponent<MeshFilter>();
    if (!filter) return;
    _filter = filter;
  }
  const Mesh* mesh = filter->mesh.get();
  if (!mesh || mesh->VertexCount() == 0) return;
  const Mat4& model = GetTransform().LocalToWorld();
  for (int i = 0; i < mesh->SubMeshCount(); ++i)
    if (!mesh->Triangles(i).empty()) builder.AddMesh(*this, *mesh, i, MaterialFor(i), model);
}

void SkinnedMeshRenderer::Describe(Fields<SkinnedMeshRenderer>& f) {
  f.Inherit<Renderer>()
      .Field("mesh", &SkinnedMeshRenderer::sharedMesh)
      .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  const int count = sharedMesh ? sharedMesh->BlendShapeCount() : 0;
  if (index < 0 || index >= count || !math::IsFinite(weight)) {
    // Reported once per renderer, since a bad index set from an update would otherwise flood the
    // log.
    if (!_warned) {
      _warned = true;
      Log::Error("SkinnedMeshRenderer on \"" + GetObject()->Name() + "\": cannot set blend shape " +
                 std::to_string(index) + " to " + std::to_string(weight) + " (the mesh has " +
                 std::to_string(count) + " shapes)");
    }
    return;
  }
  // Grows to the mesh's full shape count, with the new entries at zero, so the index checked above
  // is in range.
  if (blendShapeWeights.size() < static_cast<std::size_t>(count))
    blendShapeWeights.resize(static_cast<std::size_t>(count), 0.0f);
  float& w = blendShapeWeights[static_cast<std::size_t>(index)];
  w = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= blendShapeWeights.size()) return 0.0f;
  return blendShapeWeights[static_cast<std::size_t>(index)];
}

// Writes the deformed mesh into `out`, replacing its contents; the shared mesh is only read.
void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  if (!sharedMesh) {
    out.Clear();
    return;
  }
  const Mesh& src = *sharedMesh;
  auto& v = out.EditVertices();
  auto& n = out.EditNormals();
  v = src.Vertices();
  n = src.Normals();
  out.EditUV() = src.UV();
  out.EditColors() = src.Colors();
  out.SetSubMeshCount(src.SubMeshCount());
  for (int s = 0; s < src.SubMeshCount(); ++s) out.EditTriangles(s) = src.Triangles(s);
  bool normalsMoved = false;
  // The weight list may be shorter or longer than the shape list; only indices present in both are
  // applied.
  const std::size_t shapes = std::min(blendShapeWeights.size(), src.BlendShapes().size());
  for (std::size_t i = 0; i < shapes; ++i) {
    // Weights are percentages: 50 adds half of each delta, and 100 adds all of it.
    const float w = blendShapeWeights[i] * 0.01f;
    if (w == 0.0f) continue;
    const BlendShape& b = src.BlendShapes()[i];
    for (std::size_t k = 0; k < v.size(); ++k) v[k] += b.deltaVertices[k] * w;
    if (!b.deltaNormals.empty() && n.size() == v.size()) {
      for (std::size_t k = 0; k < n.size(); ++k) n[k] += b.deltaNormals[k] * w;
      normalsMoved = true;
    }
  }
  // Adding deltas changes the length of normals, so they are brought back to unit length once,
  // after all shapes are summed.
  if (normalsMoved)
    for (Vec3& x : n) x = math::SafeNormalize(x);
  out.RecalculateBounds();
  out.MarkChanged();
}

// With no non-zero weight or no shapes, this returns the shared mesh itself and costs no bake.
// Otherwise the bake is reused until the weights, the mesh or its version change.
const Mesh* SkinnedMeshRenderer::CurrentMesh() {
  if (!sharedMesh) return nullptr;
  bool any = false;
  for (float w : blendShapeWeights) any = any || w != 0.0f;
  if (!any || sharedMesh->BlendShapeCount() == 0) return sharedMesh.get();
  if (!_baked) _baked = std::make_unique<Mesh>();
  // Weights are public, so compare them rather than trusting a flag.
  if (_bakedWeights != blendShapeWeights || _bakedFrom != sharedMesh->Id() ||
      _bakedVersion != sharedMesh->Version()) {
    BakeMesh(*_baked);
    _bakedFrom = sharedMesh->Id();
    _bakedVersion = sharedMesh->Version();
    _bakedWeights = blendShapeWeights;
  }
  return _baked.get();
}

void SkinnedMeshRenderer::Collect(FrameBuilder& builder) {
  const Mesh* mesh = CurrentMesh();
  // Covers both a missing shared mesh, for which CurrentMesh returns null, and one without
  // vertices.
  if (!mesh || mesh->VertexCount() == 0) return;
  const Mat4& model = GetTransform().LocalToWorld();
  for (int i = 0; i < mesh->SubMeshCount(); ++i)
    if (!mesh->Triangles(i).empty()) builder.AddMesh(*this, *mesh, i, MaterialFor(i), model);
}

}  // namespace cf
