#pragma once
// A particle effect: emits camera-facing particles over time and in bursts from a shape, moves
// them with a start speed, gravity and drag, and fades and scales them over their lifetime. It
// simulates in Update whether or not anything is drawn, so effects behave the same headless.
// Random draws come from the effect's own generator, never from the game's.
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/render/Renderer.h"

namespace cf {

// A value drawn uniformly between min and max each time it is used. In data: a number (both the
// same) or [min, max].
struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float lo, float hi) : min(lo), max(hi) {}
};

// A colour drawn between two colours (one random blend per particle). In data: a colour, or
// {"min": colour, "max": colour}.
struct ColorMinMax {
  Color min = Color::White(), max = Color::White();
  ColorMinMax() = default;
  ColorMinMax(Color c) : min(c), max(c) {}
  ColorMinMax(Color lo, Color hi) : min(lo), max(hi) {}
};

// A value over a particle's life: keys of (fraction of the lifetime, value), straight lines
// between them, the first and last values held before and after. In data: [[t, v], ...] with t
// in [0, 1] rising. Empty: not used.
struct LifetimeCurve {
  std::vector<Vec2> keys;
  bool Empty() const { return keys.empty(); }
  float Evaluate(float t) const;
};

template <>
struct FieldCodec<LifetimeCurve> {
  static bool Read(const nlohmann::json& j, LifetimeCurve& out, FieldContext& ctx);
  static std::string Type() { return R"(curve: [[t, value], ...], t from 0 to 1)"; }
};

template <>
struct FieldCodec<MinMax> {
  static bool Read(const nlohmann::json& j, MinMax& out, FieldContext& ctx);
  static std::string Type() { return R"(number or [min, max])"; }
};
template <>
struct FieldCodec<ColorMinMax> {
  static bool Read(const nlohmann::json& j, ColorMinMax& out, FieldContext& ctx);
  static std::string Type() { return R"(colour or {"min": colour, "max": colour})"; }
};

class ParticleSystem : public Renderer {
 public:
  enum class SimulationSpace { Local = 0, World = 1 };
  enum class ShapeType { Point = 0, Sphere = 1, Circle = 2, Cone = 3, Box = 4 };
  enum class StopBehavior { StopEmitting = 0, StopEmittingAndClear = 1 };

  struct Burst {
    float time = 0;  // seconds after the start of each cycle of the effect
    int count = 10;
    int cycles = 1;  // how many times it repeats
    float interval = 0.1f;
    static void Describe(Fields<Burst>& f);
  };

  // Where particles start and which way they go: outward from the centre for the sphere and the
  // circle (the circle lies in the local x-y plane), along the local +y axis spread over `angle`
  // degrees for the cone, along +y from anywhere in the box. `rotation` turns the shape.
  struct Shape {
    ShapeType type = ShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    float arc = 360.0f;  // degrees of the circle or cone base in use
    Vec3 boxSize{1.0f};
    Quat rotation{1, 0, 0, 0};
    static void Describe(Fields<Shape>& f);
  };

  // Main settings.
  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;
  MinMax startDelay{0.0f};
  MinMax startLifetime{5.0f};
  MinMax startSpeed{5.0f};
  MinMax startSize{1.0f};
  MinMax startRotation{0.0f};  // degrees
  MinMax rotationSpeed{0.0f};  // degrees per second
  ColorMinMax startColor;
  float gravityModifier = 0.0f;  // times (0, -9.81, 0)
  float drag = 0.0f;             // fraction of the speed lost per second
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
  // Emission.
  float rateOverTime = 10.0f;  // particles per second while emitting
  std::vector<Burst> bursts;
  Shape shape;
  // Over the lifetime: the colour is multiplied by a blend from white to `endColor`, the size by
  // a blend from 1 to `endSize`.
  Color endColor = Color::White();
  float endSize = 1.0f;
  // Curves over the lifetime, when given: the size is multiplied by sizeOverLifetime instead of
  // the blend to endSize, and a particle moves at its velocity times speedOverLifetime (a pop
  // that flies out and stops, a spark that swells and fades).
  LifetimeCurve sizeOverLifetime;
  LifetimeCurve speedOverLifetime;

  static void Describe(Fields<ParticleSystem>& f);

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  bool IsPlaying() const { return _playing; }
  bool IsEmitting() const { return _playing && _emitting; }
  // Playing, or particles still alive.
  bool IsAlive() const { return _playing || _alive > 0; }
  int ParticleCount() const { return _alive; }
  float PlaybackTime() const { return _time; }
  // Seeds this effect's generator (tests and replays that want the same pattern).
  void SetRandomSeed(std::uint64_t seed) { _rng.Seed(seed); }

  // A particle as the simulation keeps it (positions in world space or local space, per
  // simulationSpace).
  struct Particle {
    Vec3 position, velocity;
    Color color;
    float size, rotation, rotationSpeed, age, lifetime;
  };
  const Particle* Particles() const { return _particles.data(); }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Collect(FrameBuilder& builder) override;

 protected:
  const char* DefaultShader() const override { return "Particles"; }

 private:
  void EmitOne(const Mat4& toWorld);
  void Simulate(float dt);

  std::vector<Particle> _particles;  // the first _alive entries are alive
  int _alive = 0;
  bool _playing = false, _emitting = false;
  float _time = 0, _delay = 0, _emitDebt = 0;
  std::vector<int> _burstFired;  // per burst: cycles fired in the current loop
  Rng _rng;
};

template <>
struct EnumNames<ParticleSystem::SimulationSpace> {
  static const std::vector<std::pair<std::string, int>>& List();
};
template <>
struct EnumNames<ParticleSystem::ShapeType> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
