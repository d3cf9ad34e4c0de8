#pragma once
// Renderers: components that put something on screen. Each registers with its scene's render
// list while enabled; the frame builder asks each one to Collect what it draws. Nothing here needs
// a GL context, so scenes with renderers run headless.
//
// Materials: SharedMaterial() is the material the renderer was given (shared with every other
// renderer that names it); GetMaterial() makes the renderer its own copy on first use and returns
// it (changes to it touch this renderer only). SetPropertyBlock overrides properties for this
// renderer only, without a copy: that is how thousands of balls of different colours share one
// material and one draw call.
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Fields.h"

namespace cf {

class FrameBuilder;

class Renderer : public Component {
 public:
  // Designer fields: "materials": ["Materials/Ball", ...] (one per sub-mesh; the last serves the
  // rest) or "material": "Materials/Ball"; "sortingOrder" orders transparent draws of one queue.
  std::vector<MaterialPtr> materials;
  int sortingOrder = 0;

  static void Describe(Fields<Renderer>& f);

  const MaterialPtr& SharedMaterial() const;
  void SetSharedMaterial(MaterialPtr material);
  const std::vector<MaterialPtr>& SharedMaterials() const { return materials; }
  void SetSharedMaterials(std::vector<MaterialPtr> list);
  // This renderer's own copy of its first material (made on first call; null without material).
  Material* GetMaterial();
  // The material drawn for sub-mesh `i`, or the renderer type's default material.
  const Material& MaterialFor(int subMesh) const;

  void SetPropertyBlock(const PropertyBlock& block) { _block = block; }
  void GetPropertyBlock(PropertyBlock& out) const { out = _block; }
  void ClearPropertyBlock() { _block.Clear(); }
  bool HasPropertyBlock() const { return !_block.IsEmpty(); }
  // The block as the frame builder reads it; null when empty.
  const PropertySet* Block() const { return _block.IsEmpty() ? nullptr : &_block.Properties(); }

  // Adds what this renderer draws for the builder's camera.
  virtual void Collect(FrameBuilder& builder) = 0;

  void OnEnable() override;
  void OnDisable() override;

  int renderListSlot = -1;  // used by the render list

 protected:
  // The built-in shader whose plain material draws a renderer that was given none.
  virtual const char* DefaultShader() const { return "Toon"; }

 private:
  std::vector<bool> _ownsMaterial;
  PropertyBlock _block;
};

// Holds the mesh that a MeshRenderer on the same object draws. Designer field "mesh": a built-in
// mesh name ("Sphere", "Quad", "Cube", "Cylinder") or a mesh file path.
class MeshFilter : public Component {
 public:
  MeshPtr mesh;

  static void Describe(Fields<MeshFilter>& f) { f.Field("mesh", &MeshFilter::mesh); }

  const MeshPtr& SharedMesh() const { return mesh; }
  void SetSharedMesh(MeshPtr m) { mesh = std::move(m); }
  // A mesh this filter may edit: a shared mesh is copied first; with none, a new empty mesh.
  Mesh* GetMesh();
};

class MeshRenderer : public Renderer {
 public:
  static void Describe(Fields<MeshRenderer>& f) { f.Inherit<Renderer>(); }
  void Collect(FrameBuilder& builder) override;

 private:
  Ref<MeshFilter> _filter;
};

// A mesh whose blend shapes are mixed on the CPU by weight (0 to 100 per shape) before drawing.
// Designer fields: "mesh" and "blendShapeWeights".
class SkinnedMeshRenderer : public Renderer {
 public:
  MeshPtr sharedMesh;
  std::vector<float> blendShapeWeights;

  static void Describe(Fields<SkinnedMeshRenderer>& f);

  // A weight for a shape the mesh does not have is refused with a logged error (once per
  // renderer), as is a weight that is not a finite number.
  void SetBlendShapeWeight(int index, float weight);
  float GetBlendShapeWeight(int index) const;
  // The mesh as it is drawn now: the shared mesh when every weight is 0, else the blended copy.
  const Mesh* CurrentMesh();
  // Writes the blended vertices and normals into `out` (replacing its contents).
  void BakeMesh(Mesh& out) const;

  void Collect(FrameBuilder& builder) override;

 private:
  std::unique_ptr<Mesh> _baked;
  std::uint64_t _bakedFrom = 0;
  std::uint32_t _bakedVersion = 0;
  std::vector<float> _bakedWeights;
  bool _warned = false;
};

}  // namespace cf
