#pragma once
// Process-wide physics settings: gravity, solver iterations, continuous collision, and the
// 32-layer collision matrix. They are loaded once from "Configuration/Physics" (when the first
// physics world is created) and changed at run time through Physics2D; every world reads them
// before each step, so a change takes effect at the next step of every scene.
#include <array>
#include <cstdint>
#include <string>

#include "engine/math/Math.h"

namespace cf {

template <class T>
class Fields;

// When the solver sweeps moving bodies against walls between steps.
enum class ContinuousMode {
  Always = 0,    // every step (Box2D's default)
  Never = 1,     // never: fast balls can pass thin walls
  Adaptive = 2,  // only in steps where some awake body would move further than the threshold
  // Box2D's sweeps off; instead each small body that would move further than the threshold in a
  // step casts one ray along its way and is held at the first wall it would sink into deeply.
  Guarded = 3,
};

struct PhysicsSettings {
  Vec2 gravity{0.0f, -9.81f};
  int velocityIterations = 8;  // 1..100
  int positionIterations = 3;  // 1..100
  bool queriesHitTriggers = true;
  ContinuousMode continuous = ContinuousMode::Adaptive;
  // Adaptive and Guarded: distance in units a body must move within one step to be swept.
  float continuousThreshold = 0.1f;
  // collidesWith[a] bit b: layers a and b collide. Always symmetric.
  std::array<std::uint32_t, 32> collidesWith{};

  PhysicsSettings() { collidesWith.fill(0xFFFFFFFFu); }

  // The settings in use (loaded on first call).
  static PhysicsSettings& Current();
  // Bumped whenever the collision matrix changes; worlds refilter their shapes when it moves.
  static std::uint32_t MatrixVersion();
  static void SetLayerCollision(int a, int b, bool collide);

  // Reads "Configuration/Physics" again and applies it (layer names included). A missing or bad
  // file logs an error naming the fault and leaves the built-in defaults: the four layer numbers
  // the game relies on, and every layer colliding with every other.
  static void Reload();
  // The file's settings keys (the layer names and "ignoredCollisions" are read beside them).
  static void Describe(Fields<PhysicsSettings>& f);
  // Parses settings text; false with `error` set on the first fault ("Configuration/Physics.json:
  // <place>: <what>"; nothing is applied then).
  static bool Parse(const std::string& text, PhysicsSettings& out, std::array<std::string, 32>& names,
                    std::string& error);
  static void Apply(const PhysicsSettings& settings, const std::array<std::string, 32>& names);
  // The built-in defaults described above.
  static void Defaults(PhysicsSettings& out, std::array<std::string, 32>& names);
};

}  // namespace cf
