#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Layers.h"

namespace cf {
namespace {

using json = nlohmann::json;

constexpr const char* kConfigPath = "Configuration/Physics";

// Layer numbers that game code uses as numbers rather than by name.
struct FixedLayer {
  const char* name;
  int number;
};
constexpr FixedLayer kFixedLayers[] = {
    {"Border", 12}, {"SmallBall0", 16}, {"IgnoringBalls", 30}, {"IgnoringBalls2", 31}};

struct State {
  PhysicsSettings settings;
  std::uint32_t matrixVersion = 1;
  bool loaded = false;
};
State& Get() {
  static State s;
  return s;
}

bool ReadFiniteFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 1e6) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadIterations(const json& root, const char* key, int& out, std::string& error) {
  auto it = root.find(key);
  if (it == root.end()) return true;
  if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 100) {
    error = std::string(key) + ": expected an integer from 1 to 100";
    return false;
  }
  out = static_cast<int>(it->get<long long>());
  return true;
}

}  // namespace

PhysicsSettings& PhysicsSettings::Current() {
  State& s = Get();
  if (!s.loaded) {
    s.loaded = true;
    Reload();
  }
  return s.settings;
}

std::uint32_t PhysicsSettings::MatrixVersion() {
  return Get().matrixVersion;
}

void PhysicsSettings::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Physics: layer collision between " + std::to_string(a) + " and " + std::to_string(b) +
               " ignored: layers are 0 to 31");
    return;
  }
  auto& m = Current().collidesWith;
  const std::uint32_t bitA = 1u << a, bitB = 1u << b;
  if (collide) {
    m[static_cast<std::size_t>(a)] |= bitB;
    m[static_cast<std::size_t>(b)] |= bitA;
  } else {
    m[static_cast<std::size_t>(a)] &= ~bitB;
    m[static_cast<std::size_t>(b)] &= ~bitA;
  }
  ++Get().matrixVersion;
}

void PhysicsSettings::Defaults(PhysicsSettings& out, std::array<std::string, 32>& names) {
  out = PhysicsSettings();
  for (auto& n : names) n.clear();
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  for (const FixedLayer& f : kFixedLayers) names[static_cast<std::size_t>(f.number)] = f.name;
}

bool PhysicsSettings::Parse(const std::string& text, PhysicsSettings& out, std::array<std::string, 32>& names,
                            std::string& error) {
  json root;
  try {
    root = json::parse(text);
  } catch (const std::exception& e) {
    error = std::string("malformed JSON: ") + e.what();
    return false;
  }
  if (!root.is_object()) {
    error = "expected an object at the top";
    return false;
  }
  PhysicsSettings s;
  std::array<std::string, 32> n;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& k = it.key();
    if (k.rfind("//", 0) == 0) continue;
    static const char* known[] = {"gravity",
                                  "velocityIterations",
                                  "positionIterations",
                                  "queriesHitTriggers",
                                  "continuous",
                                  "continuousThreshold",
                                  "layers",
                                  "ignoredCollisions"};
    bool ok = false;
    for (const char* kk : known) ok = ok || k == kk;
    if (!ok) {
      error = k + ": unknown key";
      return false;
    }
  }

  if (auto it = root.find("gravity"); it != root.end()) {
    if (!it->is_array() || it->size() != 2 || !ReadFiniteFloat((*it)[0], s.gravity.x) ||
        !ReadFiniteFloat((*it)[1], s.gravity.y)) {
      error = "gravity: expected [x, y] with finite numbers";
      return false;
    }
  }
  if (!ReadIterations(root, "velocityIterations", s.velocityIterations, error)) return false;
  if (!ReadIterations(root, "positionIterations", s.positionIterations, error)) return false;
  if (auto it = root.find("queriesHitTriggers"); it != root.end()) {
    if (!it->is_boolean()) {
      error = "queriesHitTriggers: expected true or false";
      return false;
    }
    s.queriesHitTriggers = it->get<bool>();
  }
  if (auto it = root.find("continuous"); it != root.end()) {
    const std::string v = it->is_string() ? it->get<std::string>() : "";
    if (v == "Always")
      s.continuous = ContinuousMode::Always;
    else if (v == "Never")
      s.continuous = ContinuousMode::Never;
    else if (v == "Adaptive")
      s.continuous = ContinuousMode::Adaptive;
    else if (v == "Guarded")
      s.continuous = ContinuousMode::Guarded;
    else {
      error = "continuous: expected \"Always\", \"Never\", \"Adaptive\" or \"Guarded\"";
      return false;
    }
  }
  if (auto it = root.find("continuousThreshold"); it != root.end()) {
    if (!ReadFiniteFloat(*it, s.continuousThreshold) || s.continuousThreshold < 0.0f) {
      error = "continuousThreshold: expected a number of at least 0";
      return false;
    }
  }

  auto layers = root.find("layers");
  if (layers == root.end() || !layers->is_array() || layers->size() != 32) {
    error = "layers: expected an array of the 32 layer names (\"\" for an unused layer)";
    return false;
  }
  for (std::size_t i = 0; i < 32; ++i) {
    const json& e = (*layers)[i];
    if (!e.is_string()) {
      error = "layers[" + std::to_string(i) + "]: expected a string";
      return false;
    }
    n[i] = e.get<std::string>();
    if (n[i].empty()) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (n[j] == n[i]) {
        error = "layers[" + std::to_string(i) + "]: \"" + n[i] + "\" is already layer " + std::to_string(j);
        return false;
      }
  }
  for (const FixedLayer& f : kFixedLayers)
    if (n[static_cast<std::size_t>(f.number)] != f.name) {
      error = "layers[" + std::to_string(f.number) + "]: must be \"" + f.name + "\"";
      return false;
    }

  if (auto it = root.find("ignoredCollisions"); it != root.end()) {
    if (!it->is_array()) {
      error = "ignoredCollisions: expected an array of [layer, layer] pairs";
      return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& p = (*it)[i];
      const std::string where = "ignoredCollisions[" + std::to_string(i) + "]";
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
        error = where + ": expected [\"LayerA\", \"LayerB\"]";
        return false;
      }
      int ab[2];
      for (int k = 0; k < 2; ++k) {
        const std::string name = p[static_cast<std::size_t>(k)].get<std::string>();
        ab[k] = -1;
        for (int l = 0; l < 32 && !name.empty(); ++l)
          if (n[static_cast<std::size_t>(l)] == name) ab[k] = l;
        if (ab[k] < 0) {
          error = where + ": no layer is named \"" + name + "\"";
          return false;
        }
      }
      s.collidesWith[static_cast<std::size_t>(ab[0])] &= ~(1u << ab[1]);
      s.collidesWith[static_cast<std::size_t>(ab[1])] &= ~(1u << ab[0]);
    }
  }
  out = s;
  names = n;
  return true;
}

void PhysicsSettings::Apply(const PhysicsSettings& settings, const std::array<std::string, 32>& names) {
  State& st = Get();
  st.loaded = true;
  st.settings = settings;
  ++st.matrixVersion;
  for (int i = 0; i < 32; ++i) Layers::SetName(i, names[static_cast<std::size_t>(i)]);
}

void PhysicsSettings::Reload() {
  PhysicsSettings s;
  std::array<std::string, 32> names;
  std::string text, error;
  if (!Resources::ReadText(kConfigPath, ".json", text, error)) {
    Log::Error("Physics settings: " + error + "; using the built-in layers");
    Defaults(s, names);
  } else if (!Parse(text, s, names, error)) {
    Log::Error(std::string("Physics settings: ") + kConfigPath + ".json: " + error +
               "; using the built-in layers");
    Defaults(s, names);
  }
  Apply(s, names);
}

}  // namespace cf
