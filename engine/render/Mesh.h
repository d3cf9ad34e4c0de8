#pragma once
// Meshes: vertices, triangles in sub-meshes, normals, texture coordinates, vertex colours and
// blend shapes, all on the CPU. The renderer uploads a mesh when it first draws it and again when
// its version changes; every setter bumps the version.
//
// Winding: a triangle whose corners run clockwise as seen from the camera faces the camera, and
// RecalculateNormals gives it a normal that points towards the camera.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/templates/Fields.h"

namespace cf {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

// Offsets applied to every vertex (and normal) in proportion to the shape's weight.
struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaVertices;
  std::vector<Vec3> deltaNormals;  // empty: normals are left alone
};

class Mesh {
 public:
  Mesh();
  Mesh(const Mesh& other);  // a copy is a new mesh with its own identity
  Mesh& operator=(const Mesh&) = delete;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // Removes every vertex, triangle and blend shape (the vectors keep their capacity).
  void Clear();

  const std::vector<Vec3>& Vertices() const { return _vertices; }
  const std::vector<Vec3>& Normals() const { return _normals; }
  const std::vector<Vec2>& UV() const { return _uv; }
  const std::vector<Color>& Colors() const { return _colors; }
  const std::vector<Vec4>& Tangents() const { return _tangents; }
  void SetVertices(const std::vector<Vec3>& v);
  void SetNormals(const std::vector<Vec3>& n);
  void SetUV(const std::vector<Vec2>& uv);
  void SetColors(const std::vector<Color>& c);
  // Direct access for code that rebuilds a mesh every frame without copying; call MarkChanged
  // when done. Attribute arrays other than vertices must be empty or as long as the vertices.
  std::vector<Vec3>& EditVertices() { return _vertices; }
  std::vector<Vec3>& EditNormals() { return _normals; }
  std::vector<Vec2>& EditUV() { return _uv; }
  std::vector<Color>& EditColors() { return _colors; }
  std::vector<std::uint32_t>& EditTriangles(int subMesh = 0);

  int VertexCount() const { return static_cast<int>(_vertices.size()); }
  int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
  void SetSubMeshCount(int count);
  const std::vector<std::uint32_t>& Triangles(int subMesh = 0) const;
  // Triangle indexes, three per triangle. Throws std::out_of_range for an index that names no
  // vertex, or a count that is not a multiple of 3: a broken mesh must never reach the GPU.
  void SetTriangles(const std::vector<std::uint32_t>& indexes, int subMesh = 0);
  void SetTriangles(const std::vector<int>& indexes, int subMesh = 0);
  int IndexCount() const;

  const Bounds& GetBounds() const { return _bounds; }
  void SetBounds(const Bounds& b) { _bounds = b; }
  void RecalculateBounds();
  // Smooth normals: each vertex gets the normalised sum of the area-weighted normals of its
  // triangles. Vertices that share a position but not an index stay separate (hard edges).
  void RecalculateNormals();
  void RecalculateTangents();

  const std::vector<BlendShape>& BlendShapes() const { return _blendShapes; }
  int BlendShapeCount() const { return static_cast<int>(_blendShapes.size()); }
  // Throws std::invalid_argument when the deltas do not match the vertex count.
  void AddBlendShape(BlendShape shape);
  int GetBlendShapeIndex(const std::string& name) const;

  void MarkChanged() { ++_version; }
  std::uint64_t Id() const { return _id; }
  std::uint32_t Version() const { return _version; }
  // Meshes built into the engine or loaded from a file are shared and must not be edited in place;
  // MeshFilter::GetMesh copies them first.
  bool IsShared() const { return _shared; }
  void SetShared(bool shared) { _shared = shared; }

  // Built-in shapes, centred on the origin.
  static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24, int rings = 16);
  static std::shared_ptr<Mesh> CreateQuad(float width = 1.0f, float height = 1.0f);  // faces the camera
  static std::shared_ptr<Mesh> CreateCube(float size = 1.0f);
  static std::shared_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);

 private:
  std::string _name;
  std::vector<Vec3> _vertices, _normals;
  std::vector<Vec2> _uv;
  std::vector<Color> _colors;
  std::vector<Vec4> _tangents;
  std::vector<std::vector<std::uint32_t>> _subMeshes;
  std::vector<BlendShape> _blendShapes;
  Bounds _bounds;
  std::uint64_t _id;
  std::uint32_t _version = 1;
  bool _shared = false;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Shared meshes by name: the built-in "Sphere", "Quad", "Cube" and "Cylinder", or a mesh file
// "Meshes/<name>" (data/Meshes/<name>.json: {"vertices": [[x,y,z]...], "triangles": [...],
// optional "normals", "uv", "subMeshes": [[...], ...], "blendShapes": [{"name", "deltaVertices"}]}).
class MeshLibrary {
 public:
  // Null with `error` set when the name is unknown or the file is broken.
  static MeshPtr Load(const std::string& path, std::string* error = nullptr);
  // Registers a mesh under a name (procedural meshes that templates refer to).
  static void Register(const std::string& name, MeshPtr mesh);
  static void ClearCache();
};

template <>
struct FieldCodec<MeshPtr> {
  static bool Read(const nlohmann::json& j, MeshPtr& out, FieldContext& ctx);
  static std::string Type() { return "path to a mesh"; }
};

}  // namespace cf
