/*
 * Loads the physics configuration, validates it and keeps the result in one process-wide State.
 * The first call to Current goes through Reload, which reads the text, has Parse check it into
 * local values and passes those, or the built-in defaults on failure, to Apply. Apply installs the
 * settings and layer names and advances the matrix version. SetLayerCollision edits the live
 * matrix and advances the version too; code that writes collidesWith through the reference from
 * Current gets no such bump.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/templates/DataFile.h"

namespace cf {

// The numbers must match the ContinuousMode enumerators, so a change to the enum has to be
// repeated here.
template <>
struct EnumNames<ContinuousMode> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Always", 0}, {"Never", 1}, {"Adaptive", 2}, {"Guarded", 3}};
    return names;
  }
};

namespace {

constexpr const char* kConfigPath = "Configuration/Physics";

// Layer numbers that game code uses as numbers rather than by name.
struct FixedLayer {
  const char* name;
  int number;
};
// Defaults writes these names and Parse insists on them, so an entry added here makes any file
// without that name at that number fail to load.
constexpr FixedLayer kFixedLayers[] = {
    {"Border", 12}, {"SmallBall0", 16}, {"IgnoringBalls", 30}, {"IgnoringBalls2", 31}};

struct State {
  PhysicsSettings settings;
  // Starts at 1 while a world's own copy starts at 0, so a new world differs from it from the
  // outset.
  std::uint32_t matrixVersion = 1;
  bool loaded = false;
};
State& Get() {
  static State s;
  return s;
}

// The file: the settings themselves, the layer names and the pairs of layers that never collide.
struct PhysicsFile : PhysicsSettings {
  std::array<std::string, 32> layers;  // "" for an unused layer
  std::vector<std::array<std::string, 2>> ignoredCollisions;

  static void Describe(Fields<PhysicsFile>& f) {
    // "layers" must be present. Without "ignoredCollisions" the list stays empty and every pair of
    // layers collides.
    f.Inherit<PhysicsSettings>()
        .Field("layers", &PhysicsFile::layers)
        .Required()
        .Field("ignoredCollisions", &PhysicsFile::ignoredCollisions);
  }
};

// The layer numbered `name`, or -1.
int LayerNumber(const std::array<std::string, 32>& names, const std::string& name) {
  // An empty name matches nothing; otherwise it would find the first unused layer. The lowest
  // match wins, which Parse relies on to spot duplicates.
  for (int l = 0; l < 32 && !name.empty(); ++l)
    if (names[static_cast<std::size_t>(l)] == name) return l;
  return -1;
}

}  // namespace

PhysicsSettings& PhysicsSettings::Current() {
  State& s = Get();
  if (!s.loaded) {
    // Set before loading, so a call back into Current during Reload cannot recurse. A failed load
    // counts as well: the defaults stay until Reload is called explicitly.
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
  // Going through Current loads the file first; otherwise a later first load would overwrite this
  // change. Both rows are edited to keep the matrix symmetric: for layers 12 and 16, bit 16 of row
  // 12 and bit 12 of row 16.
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

void PhysicsSettings::Describe(Fields<PhysicsSettings>& f) {
  f.Field("gravity", &PhysicsSettings::gravity)
      .Check<Vec2>(
          [](const Vec2& g) {
            // An empty string means the value is accepted. NaN fails both comparisons and is
            // refused.
            return std::fabs(g.x) <= 1e6f && std::fabs(g.y) <= 1e6f
                       ? std::string()
                       : std::string("expected values within 1000000");
          },
          "within 1000000")
      .Field("velocityIterations", &PhysicsSettings::velocityIterations)
      .Range(1, 100)
      .Field("positionIterations", &PhysicsSettings::positionIterations)
      .Range(1, 100)
      .Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers)
      .Field("continuous", &PhysicsSettings::continuous)
      .Field("continuousThreshold", &PhysicsSettings::continuousThreshold)
      .Range(0.0f, 1e6f);
}

bool PhysicsSettings::Parse(const std::string& text, PhysicsSettings& out, std::array<std::string, 32>& names,
                            std::string& error) {
  const std::string file = std::string(kConfigPath) + ".json";
  PhysicsFile f;
  if (!ParseData(text, f, file, error)) return false;
  for (std::size_t i = 0; i < 32; ++i) {
    if (f.layers[i].empty()) continue;
    // Names must be unique for the pair lookup below to be unambiguous. With "Water" at 4 and 9,
    // index 9 finds 4 and is reported.
    const int first = LayerNumber(f.layers, f.layers[i]);
    if (first != static_cast<int>(i)) {
      error = DataError(file, "layers[" + std::to_string(i) + "]",
                        "\"" + f.layers[i] + "\" is already layer " + std::to_string(first));
      return false;
    }
  }
  for (const FixedLayer& fixed : kFixedLayers)
    if (f.layers[static_cast<std::size_t>(fixed.number)] != fixed.name) {
      error = DataError(file, "layers[" + std::to_string(fixed.number) + "]",
                        std::string("must be \"") + fixed.name + "\"");
      return false;
    }
  // Copies just the settings part of the file. The matrix is not a described field, so it still
  // has every bit set, and the listed pairs are then cleared from it.
  PhysicsSettings s = f;
  for (std::size_t i = 0; i < f.ignoredCollisions.size(); ++i) {
    int ab[2];
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string& name = f.ignoredCollisions[i][k];
      ab[k] = LayerNumber(f.layers, name);
      if (ab[k] < 0) {
        error = DataError(file, "ignoredCollisions[" + std::to_string(i) + "][" + std::to_string(k) + "]",
                          "no layer is named \"" + name + "\"");
        return false;
      }
    }
    // Cleared in both rows for symmetry. A layer paired with itself loses its own bit, so its
    // members stop colliding with each other.
    s.collidesWith[static_cast<std::size_t>(ab[0])] &= ~(1u << ab[1]);
    s.collidesWith[static_cast<std::size_t>(ab[1])] &= ~(1u << ab[0]);
  }
  // Outputs are written only after every check has passed, so a failed parse leaves the caller's
  // values untouched.
  out = s;
  names = f.layers;
  return true;
}

void PhysicsSettings::Apply(const PhysicsSettings& settings, const std::array<std::string, 32>& names) {
  State& st = Get();
  // Marks the state as loaded, so that a later Current does not read the file over settings
  // applied directly.
  st.loaded = true;
  st.settings = settings;
  ++st.matrixVersion;
  for (int i = 0; i < 32; ++i) Layers::SetName(i, names[static_cast<std::size_t>(i)]);
}

// Replaces everything, including collisions changed at run time through SetLayerCollision.
// Whichever branch runs, Apply receives a complete set.
void PhysicsSettings::Reload() {
  PhysicsSettings s;
  std::array<std::string, 32> names;
  std::string text, error;
  if (!Resources::ReadText(kConfigPath, ".json", text, error)) {
    Log::Error("Physics settings: " + error + "; using the built-in layers");
    Defaults(s, names);
  } else if (!Parse(text, s, names, error)) {
    Log::Error("Physics settings: " + error + "; using the built-in layers");
    Defaults(s, names);
  }
  Apply(s, names);
}

}  // namespace cf
