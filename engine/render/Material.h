#pragma once
// Materials: a shader and named float, colour, vector and texture properties.
//
// - Shared materials come from data/Materials/<name>.json by resource path ("Materials/Ball") and
//   are shared by every renderer that names them.
// - Renderer::GetMaterial() gives a renderer its own copy (an instance) on first use; changing it
//   changes only that renderer. Renderer::SharedMaterial() is the shared one.
// - A PropertyBlock on a renderer overrides properties for that renderer only, without copying the
//   material: balls that differ only by colour keep one material and still draw as one batch.
//
// Material file:
//   { "shader": "Toon",
//     "colors":   { "_LightColor": "#FF8040", "_ShadowColor": [0.5, 0.2, 0.1, 1] },
//     "floats":   { "_Glossiness": 0.6 },
//     "vectors":  { "_Curvature": [0, 0, 0, 0] },
//     "textures": { "_MainTex": "Textures/Dots" },
//     "renderQueue": 3000, "blend": "Alpha" | "Additive" | "Premultiplied" | "Opaque",
//     "cull": "Back" | "Front" | "Off", "zWrite": false }
// Everything but "shader" is optional; the render-state keys default to the shader's, except that
// a blended material with no "renderQueue" of its own goes to the transparent queue.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/templates/Fields.h"

namespace cf {

// Storage of named properties shared by materials and property blocks: a short list searched
// linearly (materials hold a handful of properties).
class PropertySet {
 public:
  struct Entry {
    int id;
    PropertyType type;
    Vec4 value;          // floats in .x, colours as rgba
    TexturePtr texture;  // for textures
  };

  bool IsEmpty() const { return _entries.empty(); }
  void Clear() { _entries.clear(); }
  const std::vector<Entry>& Entries() const { return _entries; }

  void SetFloat(int id, float v) { Set(id, PropertyType::Float, Vec4(v, 0, 0, 0)); }
  void SetColor(int id, const Color& c) { Set(id, PropertyType::Color, c.ToVec4()); }
  void SetVector(int id, const Vec4& v) { Set(id, PropertyType::Vector, v); }
  void SetTexture(int id, TexturePtr t);

  // A found entry of any numeric type; null when absent (textures are never returned here).
  const Entry* Find(int id) const {
    for (const Entry& e : _entries)
      if (e.id == id) return &e;
    return nullptr;
  }
  bool Has(int id) const { return Find(id) != nullptr; }
  // Properties that are not set read as 0, (0, 0, 0, 0) or null.
  float GetFloat(int id) const;
  Color GetColor(int id) const;
  Vec4 GetVector(int id) const;
  const TexturePtr& GetTexture(int id) const;
  bool Remove(int id);

  friend bool operator==(const PropertySet& a, const PropertySet& b);

 private:
  void Set(int id, PropertyType type, const Vec4& v);
  std::vector<Entry> _entries;
};

class Material {
 public:
  explicit Material(const ShaderInfo* shader = nullptr);
  Material(const Material& other);  // a copy has its own identity
  Material& operator=(const Material&) = delete;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // Null means the "Unlit" shader.
  const ShaderInfo& Shader() const;
  void SetShader(const ShaderInfo* shader) { _shader = shader; }

  RenderState state;  // starts as the shader's

  // By id (Shader::PropertyToID) or by name.
  void SetFloat(int id, float v) { _props.SetFloat(id, v); }
  void SetColor(int id, const Color& c) { _props.SetColor(id, c); }
  void SetVector(int id, const Vec4& v) { _props.SetVector(id, v); }
  void SetTexture(int id, TexturePtr t) { _props.SetTexture(id, std::move(t)); }
  float GetFloat(int id) const { return _props.GetFloat(id); }
  Color GetColor(int id) const { return _props.GetColor(id); }
  Vec4 GetVector(int id) const { return _props.GetVector(id); }
  const TexturePtr& GetTexture(int id) const { return _props.GetTexture(id); }
  bool HasProperty(int id) const;

  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
  void SetVector(std::string_view name, const Vec4& v) { SetVector(Shader::PropertyToID(name), v); }
  void SetTexture(std::string_view name, TexturePtr t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  const TexturePtr& GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

  // "_Color" and "_MainTex", the usual shorthands.
  Color GetMainColor() const;
  void SetMainColor(const Color& c);
  const TexturePtr& GetMainTexture() const;
  void SetMainTexture(TexturePtr t);

  // Sets every numeric property that both materials have to the blend of a and b at t (clamped
  // to [0, 1]); textures and state come from b once t reaches 1, from a before.
  void Lerp(const Material& a, const Material& b, float t);
  // Copies shader, state and properties (identity and name stay).
  void CopyPropertiesFrom(const Material& other);

  const PropertySet& Properties() const { return _props; }
  std::uint64_t Id() const { return _id; }
  // Resource path of a shared material ("Materials/Ball"), empty for instances made in code.
  const std::string& Path() const { return _path; }

  // Parses a material file's text; null with `error` naming `nameForErrors` and the bad key.
  static std::shared_ptr<Material> FromJson(const std::string& text, const std::string& nameForErrors,
                                            std::string* error);

 private:
  friend class MaterialLibrary;
  std::string _name, _path;
  const ShaderInfo* _shader = nullptr;
  PropertySet _props;
  std::uint64_t _id;
};

using MaterialPtr = std::shared_ptr<Material>;

// Per-renderer overrides (see the header comment). Renderers copy a block when it is set.
class PropertyBlock {
 public:
  bool IsEmpty() const { return _props.IsEmpty(); }
  void Clear() { _props.Clear(); }
  void SetFloat(int id, float v) { _props.SetFloat(id, v); }
  void SetColor(int id, const Color& c) { _props.SetColor(id, c); }
  void SetVector(int id, const Vec4& v) { _props.SetVector(id, v); }
  void SetTexture(int id, TexturePtr t) { _props.SetTexture(id, std::move(t)); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
  void SetVector(std::string_view name, const Vec4& v) { SetVector(Shader::PropertyToID(name), v); }
  void SetTexture(std::string_view name, TexturePtr t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  float GetFloat(int id) const { return _props.GetFloat(id); }
  Color GetColor(int id) const { return _props.GetColor(id); }
  Vec4 GetVector(int id) const { return _props.GetVector(id); }
  const TexturePtr& GetTexture(int id) const { return _props.GetTexture(id); }
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  bool HasProperty(int id) const { return _props.Has(id) || _props.GetTexture(id) != nullptr; }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  const PropertySet& Properties() const { return _props; }

 private:
  PropertySet _props;
};

// Shared materials by resource path ("Materials/Ball" reads data/Materials/Ball.json).
class MaterialLibrary {
 public:
  // Null with `error` set (file, key and what was wrong) when the file is missing or broken.
  static MaterialPtr Load(const std::string& path, std::string* error = nullptr);
  static void ClearCache();
  // The plain material of a built-in shader ("Toon", "Sprite"...), used by renderers that were
  // given none. Never null: an unknown name gives the "Unlit" one.
  static const MaterialPtr& Default(std::string_view shaderName);
};

// Template fields naming a material by resource path; null clears the field. A missing or broken
// material file fails the field, so the template reports it with its path.
template <>
struct FieldCodec<MaterialPtr> {
  static bool Read(const nlohmann::json& j, MaterialPtr& out, FieldContext& ctx);
  static std::string Type() { return "path to a material"; }
};

}  // namespace cf
