/*
 * Interns property names as small integer ids and serves one table of built-in shaders, each kept
 * in a function-local static built on first use. Building the shader table itself interns names,
 * so ids depend on the order of first use and must not be saved between runs. Callers receive
 * pointers and references into these tables.
 */
#include "engine/render/Shader.h"

#include <deque>
#include <unordered_map>

namespace cf {

// Defined in ShaderSources.cpp.
std::vector<ShaderInfo> BuildShaderInfos();

namespace {
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  std::deque<std::string> names;  // stable addresses for PropertyName
};
PropertyNames& Names() {
  static PropertyNames n;
  return n;
}

// Find and All hand out pointers into this vector, so it must stay const and never be resized
// after the build.
const std::vector<ShaderInfo>& Infos() {
  static const std::vector<ShaderInfo> infos = [] {
    std::vector<ShaderInfo> v = BuildShaderInfos();
    for (std::size_t i = 0; i < v.size(); ++i) v[i].index = static_cast<int>(i);
    return v;
  }();
  return infos;
}

const char* kCoreHeader = "#version 330 core\n#define CF_ES 0\n";
// GLSL wants #version first, so a header always precedes the body. ES has no default float
// precision in fragment shaders.
const char* kEsHeader =
    "#version 300 es\n#define CF_ES 1\nprecision highp float;\nprecision highp int;\n"
    "precision mediump sampler2D;\n";
}  // namespace

int Shader::PropertyToID(std::string_view name) {
  PropertyNames& n = Names();
  std::string key(name);
  if (auto it = n.ids.find(key); it != n.ids.end()) return it->second;
  // The next id is the name's position in the deque, which lets PropertyName index it directly.
  const int id = static_cast<int>(n.names.size());
  n.names.push_back(key);
  n.ids.emplace(std::move(key), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  static const std::string empty;
  PropertyNames& n = Names();
  if (id < 0 || id >= static_cast<int>(n.names.size())) return empty;
  return n.names[static_cast<std::size_t>(id)];
}

const ShaderInfo* Shader::Find(std::string_view name) {
  for (const ShaderInfo& s : Infos())
    if (s.name == name) return &s;
  return nullptr;
}

const std::vector<const ShaderInfo*>& Shader::All() {
  static const std::vector<const ShaderInfo*> all = [] {
    std::vector<const ShaderInfo*> v;
    for (const ShaderInfo& s : Infos()) v.push_back(&s);
    return v;
  }();
  return all;
}

std::string Shader::VertexSource(const ShaderInfo& shader, bool es) {
  return std::string(es ? kEsHeader : kCoreHeader) + shader.vertexBody;
}

std::string Shader::FragmentSource(const ShaderInfo& shader, bool es) {
  return std::string(es ? kEsHeader : kCoreHeader) + shader.fragmentBody;
}

}  // namespace cf
