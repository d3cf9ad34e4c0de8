/*
 * Holds material properties, builds materials from JSON and hands out loaded or default ones. A
 * PropertySet is a small list with one typed entry per property id; a Material joins such a set
 * with a shader, a render state and an id of its own. MaterialLibrary::Load goes through the cache
 * to a loader that reads the text, passes it to Material::FromJson and then fills in name and
 * path. FromJson starts from the shader's own state and lets the file's keys override it, so the
 * shader has to be resolved first.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"
#include "engine/render/ResourceCache.h"

namespace cf {
namespace {
// Ids start at 1, and the atomic counter keeps them distinct even when materials are made on
// several threads.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

ResourceCache<Material>& Cache() {
  static ResourceCache<Material> c(".json");
  return c;
}

// Resolved once during static initialisation, so the main colour and texture accessors work with
// integer ids rather than names.
const int kColorId = Shader::PropertyToID("_Color");
const int kMainTexId = Shader::PropertyToID("_MainTex");

// Accepts an array of lo to hi numbers; `out` needs room for hi. Elements the array lacks keep the
// caller's defaults, and a failure may leave `out` partly written.
bool ReadNumbers(const nlohmann::json& j, float* out, std::size_t lo, std::size_t hi) {
  if (!j.is_array() || j.size() < lo || j.size() > hi) return false;
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
    // Tested after the conversion to float, so a number too large for a float is refused too.
    if (!math::IsFinite(out[i])) return false;
  }
  return true;
}

// The match is exact, case included, and `out` is left alone when nothing matches.
template <class E>
bool ReadName(const nlohmann::json& j, const std::vector<std::pair<const char*, E>>& names, E& out) {
  if (!j.is_string()) return false;
  const std::string s = j.get<std::string>();
  for (const auto& [n, v] : names)
    if (s == n) {
      out = v;
      return true;
    }
  return false;
}
}  // namespace

// Overwrites an existing entry in place, type included, which keeps ids unique. The other members
// rely on that when they stop at the first match.
void PropertySet::Set(int id, PropertyType type, const Vec4& v) {
  for (Entry& e : _entries)
    if (e.id == id) {
      e.type = type;
      e.value = v;
      // A number may replace a texture here, so the entry lets go of its reference.
      e.texture.reset();
      return;
    }
  _entries.push_back(Entry{id, type, v, nullptr});
}

void PropertySet::SetTexture(int id, TexturePtr t) {
  for (Entry& e : _entries)
    if (e.id == id) {
      e.type = PropertyType::Texture;
      e.texture = std::move(t);
      return;
    }
  _entries.push_back(Entry{id, PropertyType::Texture, Vec4(0.0f), std::move(t)});
}

float PropertySet::GetFloat(int id) const {
  const Entry* e = Find(id);
  // A colour or vector read as a float gives its first component; a texture or a missing id gives
  // 0.
  return e && e->type != PropertyType::Texture ? e->value.x : 0.0f;
}
Color PropertySet::GetColor(int id) const {
  const Entry* e = Find(id);
  if (!e || e->type == PropertyType::Texture) return Color(0, 0, 0, 0);
  return Color(e->value.x, e->value.y, e->value.z, e->value.w);
}
Vec4 PropertySet::GetVector(int id) const {
  const Entry* e = Find(id);
  return e && e->type != PropertyType::Texture ? e->value : Vec4(0.0f);
}
const TexturePtr& PropertySet::GetTexture(int id) const {
  // A lasting null pointer to refer to when there is no texture, since the function returns a
  // reference. Otherwise the reference can point into the entries, so don't hold it across a
  // change to the set.
  static const TexturePtr none;
  const Entry* e = Find(id);
  return e && e->type == PropertyType::Texture ? e->texture : none;
}
bool PropertySet::Remove(int id) {
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (_entries[i].id == id) {
      _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

// Order does not matter: with equal sizes and unique ids, finding each entry of a in b is enough.
// Textures are equal only when they are the same object.
bool operator==(const PropertySet& a, const PropertySet& b) {
  if (a._entries.size() != b._entries.size()) return false;
  for (const PropertySet::Entry& e : a._entries) {
    const PropertySet::Entry* o = b.Find(e.id);
    if (!o || o->type != e.type || o->value != e.value || o->texture != e.texture) return false;
  }
  return true;
}

// Shader() is the member function, so a null shader takes its state from the fallback.
Material::Material(const ShaderInfo* shader) : _shader(shader), _id(NextId()) {
  state = Shader().state;
}

// The copy gets a fresh id, and _path is not carried over. Textures are shared, not duplicated.
Material::Material(const Material& o)
    : state(o.state), _name(o._name), _shader(o._shader), _props(o._props), _id(NextId()) {}

const ShaderInfo& Material::Shader() const {
  if (_shader) return *_shader;
  // Before `::` the name means the class, although a member function is also called Shader. The
  // fallback is dereferenced unchecked, so a shader named "Unlit" must exist.
  static const ShaderInfo* unlit = Shader::Find("Unlit");
  return *unlit;
}

bool Material::HasProperty(int id) const {
  return _props.Has(id);
}

// A material that sets no "_Color" of its own counts as white.
Color Material::GetMainColor() const {
  return _props.Has(kColorId) ? GetColor(kColorId) : Color::White();
}
void Material::SetMainColor(const Color& c) {
  SetColor(kColorId, c);
}
const TexturePtr& Material::GetMainTexture() const {
  return GetTexture(kMainTexId);
}
void Material::SetMainTexture(TexturePtr t) {
  SetTexture(kMainTexId, std::move(t));
}

void Material::Lerp(const Material& a, const Material& b, float t) {
  t = math::Clamp01(t);
  // Whatever cannot be blended comes from a until t reaches 1, and only then from b: at t = 0.9
  // the shader, state and textures are still those of a.
  const Material& from = t < 1.0f ? a : b;
  _shader = from._shader;
  state = from.state;
  // Built aside and moved in last, so this material may itself be a or b.
  PropertySet result;
  for (const PropertySet::Entry& e : a._props.Entries()) {
    if (e.type == PropertyType::Texture) continue;
    // Only properties that both sides hold with the same type are blended: floats 2 and 6 at t =
    // 0.25 give 3.
    if (const PropertySet::Entry* o = b._props.Find(e.id); o && o->type == e.type) {
      Vec4 v = e.value + (o->value - e.value) * t;
      if (e.type == PropertyType::Float)
        result.SetFloat(e.id, v.x);
      else if (e.type == PropertyType::Color)
        result.SetColor(e.id, Color(v.x, v.y, v.z, v.w));
      else
        result.SetVector(e.id, v);
    }
  }
  // Properties only one side has, and textures, come from the side that is nearer.
  for (const PropertySet::Entry& e : from._props.Entries()) {
    // Ids blended above keep their result.
    if (result.Has(e.id) || result.GetTexture(e.id)) continue;
    if (e.type == PropertyType::Texture)
      result.SetTexture(e.id, e.texture);
    else if (e.type == PropertyType::Float)
      result.SetFloat(e.id, e.value.x);
    else if (e.type == PropertyType::Color)
      result.SetColor(e.id, Color(e.value.x, e.value.y, e.value.z, e.value.w));
    else
      result.SetVector(e.id, e.value);
  }
  _props = std::move(result);
}

// The id, name and path stay this material's own.
void Material::CopyPropertiesFrom(const Material& other) {
  _shader = other._shader;
  state = other.state;
  _props = other._props;
}

std::shared_ptr<Material> Material::FromJson(const std::string& text, const std::string& file,
                                             std::string* error) {
  // Returning at the first error drops the half-built material, so callers get either a complete
  // one or null.
  auto fail = [&](const std::string& msg) -> std::shared_ptr<Material> {
    if (error) *error = file + ": " + msg;
    return nullptr;
  };
  // The last argument turns parse exceptions off; bad text comes back as a discarded value
  // instead.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("a material file must be a JSON object");
  if (!j.contains("shader") || !j["shader"].is_string()) return fail("\"shader\" must name a shader");
  const ShaderInfo* shader = Shader::Find(j["shader"].get<std::string>());
  if (!shader) {
    std::string names;
    for (const ShaderInfo* s : Shader::All()) names += (names.empty() ? "" : ", ") + s->name;
    return fail("unknown shader \"" + j["shader"].get<std::string>() + "\" (known: " + names + ")");
  }
  auto m = std::make_shared<Material>(shader);
  // Remembers an explicit queue so that the adjustment after the loop leaves it alone. Without
  // one, a blended material below the transparent queue is raised to it, even when the blend mode
  // comes from the shader.
  bool queueGiven = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    // Keys starting with "//" serve as comments, at this top level only; inside "floats" and its
    // siblings they would be taken as property names.
    if (key == "shader" || key.rfind("//", 0) == 0) continue;
    if (key == "floats" || key == "colors" || key == "vectors" || key == "textures") {
      if (!v.is_object()) return fail("\"" + key + "\" must be an object of property names");
      for (auto p = v.begin(); p != v.end(); ++p) {
        const std::string where = "\"" + key + "\"/\"" + p.key() + "\": ";
        const int id = Shader::PropertyToID(p.key());
        if (key == "floats") {
          if (!p.value().is_number() || !math::IsFinite(p.value().get<float>()))
            return fail(where + "expected a number");
          m->SetFloat(id, p.value().get<float>());
        } else if (key == "colors") {
          Color c;
          // Alpha defaults to 1, so [1, 0.5, 0] is an opaque colour.
          float f[4] = {1, 1, 1, 1};
          if (p.value().is_string()) {
            if (!Color::FromHex(p.value().get<std::string>().c_str(), c))
              return fail(where + "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
          } else if (ReadNumbers(p.value(), f, 3, 4)) {
            c = Color(f[0], f[1], f[2], f[3]);
          } else {
            return fail(where + "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
          }
          m->SetColor(id, c);
        } else if (key == "vectors") {
          // Missing components are 0: [2, 3] becomes (2, 3, 0, 0).
          float f[4] = {0, 0, 0, 0};
          if (!ReadNumbers(p.value(), f, 2, 4)) return fail(where + "expected [x, y(, z(, w))]");
          m->SetVector(id, Vec4(f[0], f[1], f[2], f[3]));
        } else {
          if (!p.value().is_string())
            return fail(where + "expected a texture path such as \"Textures/Dots\"");
          std::string err;
          TexturePtr t = TextureLibrary::Load(p.value().get<std::string>(), &err);
          // A texture that fails to load fails the whole material, with the property named in the
          // message.
          if (!t) return fail(where + err);
          m->SetTexture(id, std::move(t));
        }
      }
    } else if (key == "renderQueue") {
      // 3000 passes, but 3000.0 is a floating-point value in JSON terms and is refused.
      if (!v.is_number_integer()) return fail("\"renderQueue\" must be a whole number");
      m->state.queue = v.get<int>();
      queueGiven = true;
    } else if (key == "blend") {
      if (!ReadName<BlendMode>(v,
                               {{"Opaque", BlendMode::Opaque},
                                {"Alpha", BlendMode::Alpha},
                                {"Additive", BlendMode::Additive},
                                {"Premultiplied", BlendMode::Premultiplied}},
                               m->state.blend))
        return fail("\"blend\" must be \"Opaque\", \"Alpha\", \"Additive\" or \"Premultiplied\"");
    } else if (key == "cull") {
      if (!ReadName<CullMode>(v,
                              {{"Back", CullMode::Back}, {"Front", CullMode::Front}, {"Off", CullMode::Off}},
                              m->state.cull))
        return fail("\"cull\" must be \"Back\", \"Front\" or \"Off\"");
    } else if (key == "zWrite" || key == "zTest") {
      if (!v.is_boolean()) return fail("\"" + key + "\" must be true or false");
      (key == "zWrite" ? m->state.zWrite : m->state.zTest) = v.get<bool>();
    } else {
      // Unknown keys are errors, so a misspelt setting is reported rather than silently ignored.
      return fail(
          "unknown key \"" + key +
          "\" (expected shader, floats, colors, vectors, textures, renderQueue, blend, cull, zWrite, zTest)");
    }
  }
  // A blended material drawn among the opaque ones would be drawn unsorted, before what is behind it.
  if (!queueGiven && m->state.blend != BlendMode::Opaque && m->state.queue < RenderQueue::Transparent)
    m->state.queue = RenderQueue::Transparent;
  return m;
}

MaterialPtr MaterialLibrary::Load(const std::string& path, std::string* error) {
  return Cache().Get(path, error, [](const std::string& key, std::string* out) -> MaterialPtr {
    std::string text, err;
    if (!Resources::ReadText(key, ".json", text, err)) {
      if (out) *out = "material \"" + key + "\": " + err;
      return nullptr;
    }
    // FromJson puts the file name into its own messages, so nothing is added to them here.
    MaterialPtr m = Material::FromJson(text, key + ".json", out);
    if (!m) return nullptr;
    // "Materials/Ball" gets the name "Ball"; a key without a slash is used whole.
    const std::size_t slash = key.rfind('/');
    m->_name = slash == std::string::npos ? key : key.substr(slash + 1);
    m->_path = key;
    return m;
  });
}

// The default materials live in a separate map and are not affected.
void MaterialLibrary::ClearCache() {
  Cache().Clear();
}

// Creates one material per shader on first request and then shares it, so a change to it shows up
// wherever that default is used.
const MaterialPtr& MaterialLibrary::Default(std::string_view shaderName) {
  static std::unordered_map<std::string, MaterialPtr> defaults;
  const ShaderInfo* shader = Shader::Find(shaderName);
  if (!shader) shader = Shader::Find("Unlit");
  // Keyed by the shader actually found, so unknown names all share the "Unlit" entry. References
  // to the values of an unordered_map survive rehashing, which lets this one be returned.
  MaterialPtr& m = defaults[shader->name];
  if (!m) {
    m = std::make_shared<Material>(shader);
    m->SetName("Default-" + shader->name);
  }
  return m;
}

bool FieldCodec<MaterialPtr>::Read(const nlohmann::json& j, MaterialPtr& out, FieldContext& ctx) {
  return ReadResourceField(j, out, ctx, &MaterialLibrary::Load);
}

}  // namespace cf
