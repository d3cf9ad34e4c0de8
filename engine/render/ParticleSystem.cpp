/*
 * Spawns particles, moves them over their lifetime and draws them as quads that face the camera.
 * Live particles fill the first _alive slots of a reusable buffer; the slots after them are free.
 * Each Update first moves and expires the existing particles, then emits new ones from bursts and
 * from the steady rate, and Collect later turns the live slots into vertices. Play resets the
 * clock, the delay and the burst counters that Update works from. Positions are kept in world or
 * object space depending on simulationSpace, and emission, gravity and drawing all have to agree
 * on which.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/FramePlan.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace cf {
namespace {
constexpr float kGravity = -9.81f;

// The multiplier is odd, so different counter values give different seeds even when the product
// wraps. The counter starts from a constant, so the n-th system made gets the same seed in every
// run.
std::uint64_t NextSeed() {
  static std::uint64_t n = 0x51A7E5u;
  return ++n * 0x9E3779B97F4A7C15ull;
}

// The angle itself is drawn evenly, so directions crowd towards the axis. Angles above 90 are cut
// to 90, the upper half of the sphere.
Vec3 RandomInCone(Rng& rng, float angleDeg, float arcDeg) {
  // Directions around +y within `angle` of it, over `arc` degrees of the circle around it.
  const float a = rng.Range(0.0f, math::Clamp(angleDeg, 0.0f, 90.0f)) * kDeg2Rad;
  const float phi = rng.Range(0.0f, math::Clamp(arcDeg, 0.0f, 360.0f)) * kDeg2Rad;
  return {std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi)};
}
}  // namespace

const std::vector<std::pair<std::string, int>>& EnumNames<ParticleSystem::SimulationSpace>::List() {
  static const std::vector<std::pair<std::string, int>> n = {{"Local", 0}, {"World", 1}};
  return n;
}
const std::vector<std::pair<std::string, int>>& EnumNames<ParticleSystem::ShapeType>::List() {
  static const std::vector<std::pair<std::string, int>> n = {
      {"Point", 0}, {"Sphere", 1}, {"Circle", 2}, {"Cone", 3}, {"Box", 4}};
  return n;
}

// Linear between keys and flat outside them: keys (0, 1) and (0.5, 2) give 1.5 at t = 0.25 and 2
// from 0.5 on. No keys means a factor of 1.
float LifetimeCurve::Evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().x) return keys.front().y;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].x) {
      const Vec2 a = keys[i - 1], b = keys[i];
      const float span = b.x - a.x;
      return span > 1e-6f ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
    }
  return keys.back().y;
}

bool FieldCodec<LifetimeCurve>::Read(const nlohmann::json& j, LifetimeCurve& out, FieldContext& ctx) {
  if (!j.is_array()) {
    ctx.Fail("expected [[t, value], ...], got " + codec::Describe(j));
    return false;
  }
  out.keys.clear();
  // Below the allowed range, so a first key at 0 passes. Equal t values are accepted too and make
  // a step.
  float last = -1.0f;
  for (std::size_t i = 0; i < j.size(); ++i) {
    Vec2 k;
    if (!j[i].is_array() || j[i].size() != 2 || !codec::ReadVec2(j[i], k, ctx)) {
      if (ctx.error.empty()) ctx.Fail("key " + std::to_string(i) + ": expected [t, value]");
      return false;
    }
    if (!(k.x >= 0.0f && k.x <= 1.0f) || k.x < last) {
      ctx.Fail("key " + std::to_string(i) + ": t must lie in [0, 1] and rise from key to key");
      return false;
    }
    last = k.x;
    out.keys.push_back(k);
  }
  return true;
}

bool FieldCodec<MinMax>::Read(const nlohmann::json& j, MinMax& out, FieldContext& ctx) {
  if (j.is_number()) {
    float v = 0;
    if (!codec::ReadFloat(j, v, ctx)) return false;
    out = MinMax(v);
    return true;
  }
  Vec2 v;
  if (!j.is_array() || j.size() != 2) {
    ctx.Fail("expected a number or [min, max], got " + codec::Describe(j));
    return false;
  }
  if (!codec::ReadVec2(j, v, ctx)) return false;
  out = MinMax(v.x, v.y);
  return true;
}

// Takes one colour or an object with "min" and "max". The object is read into a local, so `out` is
// untouched if a key fails, and a key left out keeps its default.
bool FieldCodec<ColorMinMax>::Read(const nlohmann::json& j, ColorMinMax& out, FieldContext& ctx) {
  if (j.is_object()) {
    ColorMinMax r;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "min") {
        if (!codec::ReadColor(it.value(), r.min, ctx)) return false;
      } else if (it.key() == "max") {
        if (!codec::ReadColor(it.value(), r.max, ctx)) return false;
      } else {
        ctx.Fail("unknown key \"" + it.key() + "\" (expected min and max)");
        return false;
      }
    }
    out = r;
    return true;
  }
  Color c;
  if (!codec::ReadColor(j, c, ctx)) return false;
  out = ColorMinMax(c);
  return true;
}

void ParticleSystem::Burst::Describe(Fields<Burst>& f) {
  f.Field("time", &Burst::time)
      .Field("count", &Burst::count)
      .Field("cycles", &Burst::cycles)
      .Field("interval", &Burst::interval);
}

void ParticleSystem::Shape::Describe(Fields<Shape>& f) {
  f.Field("type", &Shape::type)
      .Field("radius", &Shape::radius)
      .Field("angle", &Shape::angle)
      .Field("arc", &Shape::arc)
      .Field("boxSize", &Shape::boxSize)
      .Field("rotation", &Shape::rotation);
}

// The strings are the field names seen from outside, so renaming a member is harmless but changing
// a string is not.
void ParticleSystem::Describe(Fields<ParticleSystem>& f) {
  f.Inherit<Renderer>()
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startDelay", &ParticleSystem::startDelay)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startRotation", &ParticleSystem::startRotation)
      .Field("rotationSpeed", &ParticleSystem::rotationSpeed)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shape", &ParticleSystem::shape)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("speedOverLifetime", &ParticleSystem::speedOverLifetime);
}

void ParticleSystem::Awake() {
  _rng.Seed(NextSeed());
  // The buffer is sized when the system is made, not in the frame it first emits.
  _particles.resize(static_cast<std::size_t>(std::max(0, maxParticles)));
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
}

// A system that is still emitting is left alone, so repeated calls do not restart it. One that has
// stopped emitting starts over, and its live particles stay.
void ParticleSystem::Play(bool withChildren) {
  if (!_playing || !_emitting) {
    _playing = true;
    _emitting = true;
    _time = 0;
    _emitDebt = 0;
    _delay = std::max(0.0f, _rng.Range(startDelay.min, startDelay.max));
    // One counter per burst, matched by index in Update.
    _burstFired.assign(bursts.size(), 0);
  }
  if (withChildren) {
    std::vector<ParticleSystem*> all;
    GetObject()->GetComponentsInChildren<ParticleSystem>(all, false);
    for (ParticleSystem* p : all)
      if (p != this) p->Play(false);
  }
}

// Without clearing, _playing stays set while the remaining particles live out their time, and
// Update then resets it.
void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  _emitting = false;
  if (behavior == StopBehavior::StopEmittingAndClear) {
    _alive = 0;
    _playing = false;
  }
  if (withChildren) {
    std::vector<ParticleSystem*> all;
    GetObject()->GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all)
      if (p != this) p->Stop(false, behavior);
  }
}

void ParticleSystem::Clear(bool withChildren) {
  _alive = 0;
  if (withChildren) {
    std::vector<ParticleSystem*> all;
    GetObject()->GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* p : all)
      if (p != this) p->_alive = 0;
  }
}

void ParticleSystem::Emit(int count) {
  const Mat4& m = GetTransform().LocalToWorld();
  for (int i = 0; i < count; ++i) EmitOne(m);
}

// Takes the next free slot, or does nothing when maxParticles are alive. The buffer grows here if
// the limit was raised after Awake, and the reference to the slot is taken only after that, since
// resizing can move the storage.
void ParticleSystem::EmitOne(const Mat4& toWorld) {
  const int cap = maxParticles < 0 ? 0 : maxParticles;
  if (_alive >= cap) return;
  if (_particles.size() < static_cast<std::size_t>(cap)) _particles.resize(static_cast<std::size_t>(cap));
  Particle& p = _particles[static_cast<std::size_t>(_alive++)];
  Vec3 pos(0.0f), dir(0, 1, 0);
  switch (shape.type) {
    case ShapeType::Point:
      dir = RandomInCone(_rng, 180.0f, 360.0f);
      // RandomInCone covers only the upper half, so half of the directions are flipped downwards.
      if (_rng.Value() < 0.5f) dir.y = -dir.y;
      break;
    case ShapeType::Sphere:
      dir = _rng.OnUnitSphere();
      // The cube root spreads particles evenly through the volume; a plain random radius would
      // crowd the centre. The circle uses a square root for the same reason.
      pos = dir * shape.radius * std::cbrt(_rng.Value());
      break;
    case ShapeType::Circle: {
      const float a = _rng.Range(0.0f, math::Clamp(shape.arc, 0.0f, 360.0f)) * kDeg2Rad;
      dir = Vec3(std::cos(a), std::sin(a), 0.0f);
      pos = dir * shape.radius * std::sqrt(_rng.Value());
      break;
    }
    case ShapeType::Cone: {
      dir = RandomInCone(_rng, shape.angle, shape.arc);
      const Vec2 base = _rng.InsideUnitCircle() * shape.radius;
      pos = Vec3(base.x, 0.0f, base.y);
      break;
    }
    case ShapeType::Box:
      pos = Vec3(_rng.Range(-0.5f, 0.5f), _rng.Range(-0.5f, 0.5f), _rng.Range(-0.5f, 0.5f)) * shape.boxSize;
      break;
  }
  pos = shape.rotation * pos;
  dir = shape.rotation * dir;
  const float speed = _rng.Range(startSpeed.min, startSpeed.max);
  if (simulationSpace == SimulationSpace::World) {
    p.position = Vec3(toWorld * Vec4(pos, 1.0f));
    p.velocity = Vec3(toWorld * Vec4(dir, 0.0f));
    // Normalising again keeps the object's scale out of the speed. A zero scale leaves no
    // direction, so the particle stands still.
    const float l = glm::length(p.velocity);
    p.velocity = l > 0.0f ? p.velocity / l * speed : Vec3(0.0f);
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  p.color = Color::Lerp(startColor.min, startColor.max, _rng.Value());
  p.size = _rng.Range(startSize.min, startSize.max);
  p.rotation = _rng.Range(startRotation.min, startRotation.max);
  p.rotationSpeed = _rng.Range(rotationSpeed.min, rotationSpeed.max);
  p.age = 0;
  p.lifetime = std::max(1e-3f, _rng.Range(startLifetime.min, startLifetime.max));
}

void ParticleSystem::Simulate(float dt) {
  const Vec3 gravityWorld(0.0f, kGravity * gravityModifier, 0.0f);
  Vec3 gravity = gravityWorld;
  if (simulationSpace == SimulationSpace::Local && gravityModifier != 0.0f)
    gravity = GetTransform().InverseTransformDirection(gravityWorld);
  // Drag 2 with dt 0.1 keeps 0.8 of the velocity. The floor at 0 stops a long frame from reversing
  // the motion.
  const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (int i = 0; i < _alive;) {
    Particle& p = _particles[static_cast<std::size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live particle fills the gap, and i does not advance, so the moved one is still
      // simulated in this pass. Slot order is therefore not the order of birth.
      p = _particles[static_cast<std::size_t>(--_alive)];
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    // The curve scales only this step's movement, not the stored velocity, so its effect does not
    // build up from frame to frame.
    const float speed = speedOverLifetime.Empty() ? 1.0f : speedOverLifetime.Evaluate(p.age / p.lifetime);
    p.position += p.velocity * (speed * dt);
    p.rotation += p.rotationSpeed * dt;
    ++i;
  }
}

void ParticleSystem::Update() {
  const float dt = useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  if (dt <= 0.0f) return;
  // Runs before the _playing check, so particles made by calling Emit on a stopped system still
  // move and expire. New ones come later in Update and are first moved next frame.
  Simulate(dt);
  if (!_playing) return;
  if (_delay > 0.0f) {
    _delay -= dt;
    if (_delay > 0.0f) return;
  }
  const Mat4& m = GetTransform().LocalToWorld();
  if (_emitting) {
    _time += dt;
    const float dur = std::max(duration, 1e-3f);
    // Bursts due in this frame, each cycle once per loop of the effect.
    for (std::size_t b = 0; b < bursts.size(); ++b) {
      const Burst& burst = bursts[b];
      while (_burstFired[b] < std::max(1, burst.cycles)) {
        // With time 0.5, interval 0.2 and 3 cycles, bursts fall at 0.5, 0.7 and 0.9; a duration of
        // 0.8 drops the third. A long frame can fire several.
        const float due = burst.time + static_cast<float>(_burstFired[b]) * std::max(burst.interval, 0.0f);
        if (due > _time || due >= dur) break;
        Emit(burst.count);
        ++_burstFired[b];
      }
    }
    if (rateOverTime > 0.0f) {
      // Carries fractions between frames: a rate of 10 with dt 0.016 adds 0.16, so the seventh
      // frame emits one and keeps 0.12. The debt is paid even when the buffer is full, so blocked
      // particles are not made up later.
      _emitDebt += rateOverTime * dt;
      while (_emitDebt >= 1.0f) {
        EmitOne(m);
        _emitDebt -= 1.0f;
      }
    }
    if (_time >= dur) {
      if (loop) {
        // Keeps the overshoot so the loop does not drift: 2.03 with a duration of 2 goes on from
        // 0.03.
        _time = std::fmod(_time, dur);
        std::fill(_burstFired.begin(), _burstFired.end(), 0);
      } else {
        _emitting = false;
      }
    }
  }
  if (!_emitting && _alive == 0) _playing = false;
}

void ParticleSystem::Collect(FrameBuilder& builder) {
  if (_alive == 0) return;
  const CameraView& view = builder.View();
  const Mat4& m = GetTransform().LocalToWorld();
  const bool local = simulationSpace == SimulationSpace::Local;
  // Quads are built in world space, so local particles need the object's scale applied here. The
  // larger of the x and y scales is used, which keeps them square.
  const float scale = local ? std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[1]))) : 1.0f;
  const Material& mat = MaterialFor(0);
  DynamicBatch& b = builder.Dynamic(mat, nullptr, sortingOrder, Vec3(m[3]));
  const Vec3 normal = -view.forward;
  for (int i = 0; i < _alive; ++i) {
    const Particle& p = _particles[static_cast<std::size_t>(i)];
    const float t = p.age / p.lifetime;
    // The curve replaces endSize when it has keys. Without one, size 2 and endSize 0 give 1.5 at t
    // = 0.25.
    const float grow =
        sizeOverLifetime.Empty() ? math::LerpUnclamped(1.0f, endSize, t) : sizeOverLifetime.Evaluate(t);
    const float size = p.size * grow * scale;
    if (size <= 0.0f) continue;
    const Color c = p.color * Color::Lerp(Color::White(), endColor, t);
    if (c.a <= 0.0f) continue;
    const Vec3 center = local ? Vec3(m * Vec4(p.position, 1.0f)) : p.position;
    const float rad = p.rotation * kDeg2Rad;
    const float h = size * 0.5f;
    // The particle turns counter-clockwise on screen as its rotation grows.
    const Vec3 rx = (view.right * std::cos(rad) + view.up * std::sin(rad)) * h;
    const Vec3 ry = (view.up * std::cos(rad) - view.right * std::sin(rad)) * h;
    const std::uint32_t col = PackColor(c);
    // Read before the four Add calls, so the indices refer to this quad's corners.
    const std::uint32_t base = b.Base();
    b.Add(center - rx - ry, Vec2(0, 0), col, normal);
    b.Add(center + rx - ry, Vec2(1, 0), col, normal);
    b.Add(center - rx + ry, Vec2(0, 1), col, normal);
    b.Add(center + rx + ry, Vec2(1, 1), col, normal);
    b.QuadIndices(base);
  }
}

}  // namespace cf
