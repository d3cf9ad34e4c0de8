/*
 * Builds triangle meshes in CPU memory, either by generating simple shapes or by parsing JSON
 * text. MeshLibrary::Load gives the cache a loader that tries the built-in shapes first and then a
 * file. ParseMeshFile fills the mesh through the public setters, so a file meets the same index
 * and blend-shape checks as calling code. Vertices go in first, because those checks compare
 * against the vertices present at that moment. Normals, tangents and bounds are derived data that
 * a change of vertices does not refresh, so the Recalculate methods run after the edit.
 */
#include "engine/render/Mesh.h"

#include <atomic>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"
#include "engine/render/ResourceCache.h"

namespace cf {
namespace {
// The atomic counter keeps ids distinct even when meshes are made on several threads.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

ResourceCache<Mesh>& Cache() {
  static ResourceCache<Mesh> c(".json");
  return c;
}

// Returns null for other names, which Load takes as the sign to look for a file.
MeshPtr Builtin(const std::string& name) {
  MeshPtr m;
  if (name == "Sphere")
    m = Mesh::CreateSphere();
  else if (name == "Quad")
    m = Mesh::CreateQuad();
  else if (name == "Cube")
    m = Mesh::CreateCube();
  else if (name == "Cylinder")
    m = Mesh::CreateCylinder();
  if (m) {
    m->SetName(name);
    m->SetShared(true);
  }
  return m;
}

// The error text names the key but not the file, which ParseMeshFile puts in front. After a
// failure `out` may hold the entries read so far, so callers drop it.
bool ReadVec3Array(const nlohmann::json& j, std::vector<Vec3>& out, const char* key, std::string& err) {
  if (!j.is_array()) {
    err = std::string("\"") + key + "\" must be an array of [x, y, z]";
    return false;
  }
  out.clear();
  for (const auto& e : j) {
    if (!e.is_array() || e.size() != 3 || !e[0].is_number() || !e[1].is_number() || !e[2].is_number()) {
      err = std::string("\"") + key + "\" must be an array of [x, y, z]";
      return false;
    }
    Vec3 v(e[0].get<float>(), e[1].get<float>(), e[2].get<float>());
    if (!math::IsFinite(v)) {
      err = std::string("\"") + key + "\" holds a value that is not a finite number";
      return false;
    }
    out.push_back(v);
  }
  return true;
}

// Once the text has parsed as an object, errors have one exit: failed checks, wrong JSON types and
// exceptions from the setters all land in the catch, which prefixes the file name and drops the
// half-built mesh.
MeshPtr ParseMeshFile(const std::string& text, const std::string& file, std::string& err) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    err = file + ": not a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Mesh>();
  std::vector<Vec3> v3;
  try {
    if (!ReadVec3Array(j.value("vertices", nlohmann::json()), v3, "vertices", err))
      throw std::invalid_argument(err);
    m->SetVertices(v3);
    if (j.contains("normals")) {
      if (!ReadVec3Array(j["normals"], v3, "normals", err)) throw std::invalid_argument(err);
      m->SetNormals(v3);
    }
    if (j.contains("uv")) {
      std::vector<Vec2> uv;
      for (const auto& e : j["uv"]) uv.emplace_back(e.at(0).get<float>(), e.at(1).get<float>());
      m->SetUV(uv);
    }
    // Both layouts become one list: without "subMeshes" the top-level "triangles" is sub-mesh 0,
    // and with neither key that sub-mesh is empty.
    std::vector<nlohmann::json> subs;
    if (j.contains("subMeshes")) {
      for (const auto& s : j["subMeshes"]) subs.push_back(s);
    } else {
      subs.push_back(j.value("triangles", nlohmann::json::array()));
    }
    m->SetSubMeshCount(static_cast<int>(subs.size()));
    // A negative index wraps when read as unsigned, -1 to 4294967295, and SetTriangles then
    // refuses it as out of range.
    for (std::size_t i = 0; i < subs.size(); ++i)
      m->SetTriangles(subs[i].get<std::vector<std::uint32_t>>(), static_cast<int>(i));
    if (j.contains("blendShapes")) {
      for (const auto& b : j["blendShapes"]) {
        BlendShape shape;
        shape.name = b.at("name").get<std::string>();
        if (!ReadVec3Array(b.at("deltaVertices"), shape.deltaVertices, "deltaVertices", err))
          throw std::invalid_argument(err);
        if (b.contains("deltaNormals") &&
            !ReadVec3Array(b["deltaNormals"], shape.deltaNormals, "deltaNormals", err))
          throw std::invalid_argument(err);
        m->AddBlendShape(std::move(shape));
      }
    }
  } catch (const std::exception& e) {
    err = file + ": " + e.what();
    return nullptr;
  }
  if (m->Normals().empty()) m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}
}  // namespace

Mesh::Mesh() : _subMeshes(1), _id(NextId()) {}

// The version and the shared flag are not copied but take their defaults, 1 and false, so a copy
// of a shared mesh may be edited in place.
Mesh::Mesh(const Mesh& o)
    : _name(o._name),
      _vertices(o._vertices),
      _normals(o._normals),
      _uv(o._uv),
      _colors(o._colors),
      _tangents(o._tangents),
      _subMeshes(o._subMeshes),
      _blendShapes(o._blendShapes),
      _bounds(o._bounds),
      _id(NextId()) {}

// One empty sub-mesh remains, so Triangles(0) stays valid. The lists are cleared before the
// resize, which alone would keep sub-mesh 0's indexes to vertices that are gone.
void Mesh::Clear() {
  _vertices.clear();
  _normals.clear();
  _uv.clear();
  _colors.clear();
  _tangents.clear();
  for (auto& s : _subMeshes) s.clear();
  _subMeshes.resize(1);
  _blendShapes.clear();
  _bounds = {};
  MarkChanged();
}

// Normals, bounds and triangles stay as they were, so the caller updates them after a change of
// shape or count.
void Mesh::SetVertices(const std::vector<Vec3>& v) {
  _vertices = v;
  MarkChanged();
}
void Mesh::SetNormals(const std::vector<Vec3>& n) {
  _normals = n;
  MarkChanged();
}
void Mesh::SetUV(const std::vector<Vec2>& uv) {
  _uv = uv;
  MarkChanged();
}
void Mesh::SetColors(const std::vector<Color>& c) {
  _colors = c;
  MarkChanged();
}

std::vector<std::uint32_t>& Mesh::EditTriangles(int subMesh) {
  if (subMesh < 0 || subMesh >= SubMeshCount())
    throw std::out_of_range("Mesh: no sub-mesh " + std::to_string(subMesh));
  return _subMeshes[static_cast<std::size_t>(subMesh)];
}

void Mesh::SetSubMeshCount(int count) {
  _subMeshes.resize(static_cast<std::size_t>(count < 1 ? 1 : count));
  MarkChanged();
}

const std::vector<std::uint32_t>& Mesh::Triangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= SubMeshCount())
    throw std::out_of_range("Mesh: no sub-mesh " + std::to_string(subMesh));
  return _subMeshes[static_cast<std::size_t>(subMesh)];
}

// Everything is checked before the assignment, so a call that throws leaves the old list in place.
// With 4 vertices the indexes 0 to 3 pass and 4 throws.
void Mesh::SetTriangles(const std::vector<std::uint32_t>& indexes, int subMesh) {
  if (subMesh < 0 || subMesh >= SubMeshCount())
    throw std::out_of_range("Mesh: no sub-mesh " + std::to_string(subMesh));
  if (indexes.size() % 3 != 0)
    throw std::out_of_range("Mesh \"" + _name + "\": " + std::to_string(indexes.size()) +
                            " triangle indexes is not a multiple of 3");
  for (std::uint32_t i : indexes)
    if (i >= _vertices.size())
      throw std::out_of_range("Mesh \"" + _name + "\": triangle index " + std::to_string(i) + " but only " +
                              std::to_string(_vertices.size()) + " vertices");
  _subMeshes[static_cast<std::size_t>(subMesh)] = indexes;
  MarkChanged();
}

void Mesh::SetTriangles(const std::vector<int>& indexes, int subMesh) {
  std::vector<std::uint32_t> u;
  u.reserve(indexes.size());
  for (int i : indexes) {
    if (i < 0) throw std::out_of_range("Mesh \"" + _name + "\": negative triangle index");
    u.push_back(static_cast<std::uint32_t>(i));
  }
  SetTriangles(u, subMesh);
}

int Mesh::IndexCount() const {
  std::size_t n = 0;
  for (const auto& s : _subMeshes) n += s.size();
  return static_cast<int>(n);
}

// Starts from the first vertex rather than zero, so a mesh away from the origin gets a tight box.
// Vertices with x from -1 to 3 give centre 1 and extent 2 on that axis.
void Mesh::RecalculateBounds() {
  if (_vertices.empty()) {
    _bounds = {};
    return;
  }
  Vec3 lo = _vertices[0], hi = _vertices[0];
  for (const Vec3& v : _vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  _bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  _normals.assign(_vertices.size(), Vec3(0.0f));
  for (const auto& tris : _subMeshes)
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      // A right-angled triangle with two sides of 2 adds a vector of length 4, one with sides of 1
      // adds length 1, so the larger pulls a shared vertex four times as hard.
      const std::uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      // Unnormalised: the cross product's length is twice the area, which weights the sum.
      Vec3 n = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
      _normals[a] += n;
      _normals[b] += n;
      _normals[c] += n;
    }
  // With x right, y up and z away from the viewer, the cross product of a triangle that runs
  // clockwise on screen points towards the viewer: the front side.
  for (Vec3& n : _normals) {
    // A vertex that no triangle uses, or whose triangles cancel out, has a sum near zero that
    // cannot be normalised, so it gets a fixed normal.
    float l = glm::length(n);
    n = l > 1e-20f ? n / l : Vec3(0, 0, -1);
  }
  MarkChanged();
}

// Finds the directions in which u and v grow across each triangle, sums them per vertex and makes
// the u direction perpendicular to the normal, so normals should be up to date first. The sign in
// w tells whether cross(normal, tangent) runs with v or against it. Vertices with no usable answer
// keep (1, 0, 0, 1).
void Mesh::RecalculateTangents() {
  _tangents.assign(_vertices.size(), Vec4(1, 0, 0, 1));
  if (_uv.size() != _vertices.size()) return;
  std::vector<Vec3> tan(_vertices.size(), Vec3(0.0f)), bit(_vertices.size(), Vec3(0.0f));
  for (const auto& tris : _subMeshes)
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      const std::uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      Vec3 e1 = _vertices[b] - _vertices[a], e2 = _vertices[c] - _vertices[a];
      Vec2 d1 = _uv[b] - _uv[a], d2 = _uv[c] - _uv[a];
      float r = d1.x * d2.y - d2.x * d1.y;
      if (std::fabs(r) < 1e-20f) continue;
      r = 1.0f / r;
      // Solves e1 = sdir*d1.x + tdir*d1.y and the same for e2. For the unit quad's first triangle
      // d1 is (0, 1), d2 is (1, 0) and the determinant is -1, giving sdir (1, 0, 0) and tdir (0,
      // 1, 0).
      Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r, tdir = (e2 * d1.x - e1 * d2.x) * r;
      for (std::uint32_t i : {a, b, c}) {
        tan[i] += sdir;
        bit[i] += tdir;
      }
    }
  for (std::size_t i = 0; i < _vertices.size(); ++i) {
    Vec3 n = i < _normals.size() ? _normals[i] : Vec3(0, 0, -1);
    Vec3 t = tan[i] - n * glm::dot(n, tan[i]);
    float l = glm::length(t);
    if (l < 1e-20f) continue;
    t /= l;
    // On the quad, cross((0, 0, -1), (1, 0, 0)) is (0, -1, 0) while v grows towards +y, so w is
    // -1.
    float w = glm::dot(glm::cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
    _tangents[i] = Vec4(t, w);
  }
  MarkChanged();
}

// Deltas pair with vertices by index, so the vertices have to be set first.
void Mesh::AddBlendShape(BlendShape shape) {
  if (shape.deltaVertices.size() != _vertices.size() ||
      (!shape.deltaNormals.empty() && shape.deltaNormals.size() != _vertices.size()))
    throw std::invalid_argument("Mesh \"" + _name + "\": blend shape \"" + shape.name + "\" has " +
                                std::to_string(shape.deltaVertices.size()) + " deltas for " +
                                std::to_string(_vertices.size()) + " vertices");
  _blendShapes.push_back(std::move(shape));
  MarkChanged();
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
  for (std::size_t i = 0; i < _blendShapes.size(); ++i)
    if (_blendShapes[i].name == name) return static_cast<int>(i);
  return -1;
}

// Each row's last vertex repeats the first position with u = 1 instead of 0, so the texture does
// not run backwards across the seam. The defaults give 17 rows of 25, or 425 vertices.
MeshPtr Mesh::CreateSphere(float radius, int segments, int rings) {
  segments = segments < 3 ? 3 : segments;
  rings = rings < 2 ? 2 : rings;
  auto m = std::make_shared<Mesh>();
  m->SetName("Sphere");
  auto& v = m->_vertices;
  auto& n = m->_normals;
  auto& uv = m->_uv;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      v.push_back(d * radius);
      n.push_back(d);
      uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                      1.0f - static_cast<float>(r) / static_cast<float>(rings));
    }
  }
  auto& t = m->_subMeshes[0];
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // a and b are neighbours on the upper row, with c and d below them.
      std::uint32_t a = static_cast<std::uint32_t>(r * row + s), b = a + 1;
      std::uint32_t c = static_cast<std::uint32_t>((r + 1) * row + s), d = c + 1;
      // Clockwise seen from outside.
      t.insert(t.end(), {a, b, c, b, d, c});
    }
  m->RecalculateBounds();
  return m;
}

MeshPtr Mesh::CreateQuad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  m->SetName("Quad");
  float hx = width * 0.5f, hy = height * 0.5f;
  m->_vertices = {{-hx, -hy, 0}, {hx, -hy, 0}, {-hx, hy, 0}, {hx, hy, 0}};
  m->_normals.assign(4, Vec3(0, 0, -1));
  m->_uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  m->_subMeshes[0] = {0, 2, 1, 2, 3, 1};
  m->RecalculateBounds();
  return m;
}

// Each face has its own four vertices, 24 in all, because a corner needs a different normal on
// each face that meets there.
MeshPtr Mesh::CreateCube(float size) {
  auto m = std::make_shared<Mesh>();
  m->SetName("Cube");
  const float h = size * 0.5f;
  const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (const Vec3& nrm : normals) {
    // Two axes spanning the face with cross(u, v) = n, so corners 0, 1, 2 run clockwise from outside.
    Vec3 up = std::fabs(nrm.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // With y as `up`, a face pointing along y would make this product zero. For the face (0, 0,
    // -1), u is (-1, 0, 0) and vdir is (0, 1, 0).
    Vec3 u = glm::cross(up, nrm);
    Vec3 vdir = glm::cross(nrm, u);
    std::uint32_t base = static_cast<std::uint32_t>(m->_vertices.size());
    Vec3 c = nrm * h;
    m->_vertices.push_back(c - u * h - vdir * h);
    m->_vertices.push_back(c + u * h - vdir * h);
    m->_vertices.push_back(c - u * h + vdir * h);
    m->_vertices.push_back(c + u * h + vdir * h);
    for (int i = 0; i < 4; ++i) m->_normals.push_back(nrm);
    m->_uv.insert(m->_uv.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->_subMeshes[0].insert(m->_subMeshes[0].end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
  }
  m->RecalculateBounds();
  return m;
}

// The caps have their own vertices because their normals point along y, not outwards like the
// side's. 24 segments give 50 side vertices and 26 per cap.
MeshPtr Mesh::CreateCylinder(float radius, float height, int segments) {
  segments = segments < 3 ? 3 : segments;
  auto m = std::make_shared<Mesh>();
  m->SetName("Cylinder");
  const float h = height * 0.5f;
  auto& v = m->_vertices;
  auto& n = m->_normals;
  auto& uv = m->_uv;
  auto& t = m->_subMeshes[0];
  for (int s = 0; s <= segments; ++s) {
    float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vec3 d(std::cos(a), 0, std::sin(a));
    v.push_back(d * radius + Vec3(0, -h, 0));
    v.push_back(d * radius + Vec3(0, h, 0));
    n.push_back(d);
    n.push_back(d);
    uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments), 0.0f);
    uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments), 1.0f);
  }
  for (int s = 0; s < segments; ++s) {
    std::uint32_t a = static_cast<std::uint32_t>(2 * s), b = a + 1, c = a + 2, d = a + 3;
    t.insert(t.end(), {a, b, c, c, b, d});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? h : -h;
    Vec3 nrm(0, cap ? 1.0f : -1.0f, 0);
    std::uint32_t center = static_cast<std::uint32_t>(v.size());
    v.emplace_back(0, y, 0);
    n.push_back(nrm);
    uv.emplace_back(0.5f, 0.5f);
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      v.emplace_back(std::cos(a) * radius, y, std::sin(a) * radius);
      n.push_back(nrm);
      uv.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int s = 0; s < segments; ++s) {
      std::uint32_t p = center + 1 + static_cast<std::uint32_t>(s), q = p + 1;
      // Seen from outside, the angle runs in opposite directions on the two caps, so the top swaps
      // p and q to face outwards too.
      if (cap)
        t.insert(t.end(), {center, q, p});
      else
        t.insert(t.end(), {center, p, q});
    }
  }
  m->RecalculateBounds();
  return m;
}

// Built-in names win, so for the key "Sphere" the loader does not read a file. `out` may be null
// and is checked before each write.
MeshPtr MeshLibrary::Load(const std::string& path, std::string* error) {
  return Cache().Get(path, error, [](const std::string& key, std::string* out) -> MeshPtr {
    if (MeshPtr m = Builtin(key)) return m;
    std::string text, err;
    if (!Resources::ReadText(key, ".json", text, err)) {
      if (out) *out = "mesh \"" + key + "\": no built-in mesh of that name and " + err;
      return nullptr;
    }
    MeshPtr m = ParseMeshFile(text, key + ".json", err);
    if (!m) {
      if (out) *out = err;
      return nullptr;
    }
    m->SetName(key);
    m->SetShared(true);
    return m;
  });
}

// The flag goes on the caller's own object, so whoever registers a mesh should stop editing it in
// place.
void MeshLibrary::Register(const std::string& name, MeshPtr mesh) {
  if (mesh) mesh->SetShared(true);
  Cache().Put(name, std::move(mesh));
}

void MeshLibrary::ClearCache() {
  Cache().Clear();
}

bool FieldCodec<MeshPtr>::Read(const nlohmann::json& j, MeshPtr& out, FieldContext& ctx) {
  return ReadResourceField(j, out, ctx, &MeshLibrary::Load);
}

}  // namespace cf
