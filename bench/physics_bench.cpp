// What the physics layer costs against plain Box2D 2.4, and what a fixed step of the game costs.
//
//   BM_Box2DRaw/N    one b2World::Step of N settled balls in a cup below a V-shaped funnel
//   BM_EngineStep/N  the same scene through the engine: one Physics2D::Simulate, with contact
//                    enter and exit events delivered to a component on every ball (as a small
//                    ball takes them) and poses written back.
//                    Continuous collision is on in every step, as in the raw world, so the
//                    difference is the layer's own cost. "allocs/step" counts heap allocations.
//   BM_EngineStepWithStays/N  the same, the ball component also taking OnCollisionStay2D
//   BM_EngineStepGuarded/N  BM_EngineStep with the shipped continuous collision (Guarded)
//   BM_Burst         4 big balls bursting into 60 small balls each at once: the first second
//   BM_FixedStep/N   one fixed step as the game runs it (two Simulate calls of 0.02 s, the shipped
//                    Guarded continuous collision) while N balls fall into a container of thick
//                    walls; "escaped" and "inside" count balls that left it or ended in a wall
//
// `physics_bench --soak=RUNS [--balls=N] [--mode=Guarded|Adaptive|Always|Never] [--bounce=B]
// [--raw] [--thrown] [--verbose]` runs the falling scene RUNS times with different seeds (--raw:
// in plain Box2D, with --mode=Never its continuous collision off; --thrown: the balls start at 10
// to 40 units per second downwards) and prints
// the cost per fixed step and the balls lost or inside walls.
//
// The raw benchmark includes Box2D itself: it is the yardstick the engine layer is measured by.
//
// The program ends with its figures against their goals; the engine / raw ratios come from
// BM_EngineVsRaw, which steps both worlds in blocks of 5 steps taken in turn in one process, so a
// machine whose speed drifts moves both alike. Figures measured at different times, or by
// separate runs of BM_Box2DRaw and BM_EngineStep, are not comparable on a shared machine.
//
// Measured Dec 25 on the shared 15-core machine under a load of about 165 (release, Box2D built
// from source): engine / raw 1.045 at 250 balls, 1.117 at 1000; 0 heap allocations per engine
// step. The settled crowd of 200 game balls (about 15 rows deep) is still awake 12 s after
// pouring: Box2D lets an island sleep only in a step whose position solver converged, and with
// the shipped 3 position iterations a heap this deep never converges (with 6 it sleeps).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "support/AllocationCounter.h"

namespace {
using cf::test::g_allocations;
using cf::test::g_counting;
bool g_verbose = false;
}  // namespace

namespace {

using namespace cf;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 0.02f;
constexpr float kBallRadius = 0.25f;
constexpr float kFriction = 0.4f;

// ---- scene layouts, shared by the raw and the engine worlds ----

struct Wall {
  std::vector<Vec2> outline;  // convex, counter-clockwise, at most 8 points
};

struct Layout {
  std::vector<Wall> walls;
  std::vector<Vec2> balls;
  std::vector<Vec2> velocities;  // starting velocities of the balls, when not at rest
};

Wall Box(Vec2 center, Vec2 size, float degrees = 0.0f) {
  const float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
  const Vec2 ux(c, s), uy(-s, c), h = size * 0.5f;
  return {{center - ux * h.x - uy * h.y, center + ux * h.x - uy * h.y, center + ux * h.x + uy * h.y,
           center - ux * h.x + uy * h.y}};
}

// A straight drawn line from a to b: the band of half-width 0.4 the game builds around it.
Wall Band(Vec2 a, Vec2 b) {
  const Vec2 d = glm::normalize(b - a), left(-d.y, d.x);
  return {{a - left * 0.4f, b - left * 0.4f, b + left * 0.4f, a + left * 0.4f}};
}

// A floor with its top at y = 0 and two sides `height` tall, all `thickness` thick, around the
// inner width `inner`; the floor reaches under the sides.
void AddCup(Layout& l, float inner, float height, float thickness) {
  l.walls.push_back(Box({0, -0.5f * thickness}, {inner + 2.0f * thickness, thickness}));
  for (float side : {-1.0f, 1.0f})
    l.walls.push_back(Box({side * (0.5f * inner + 0.5f * thickness), 0.5f * height}, {thickness, height}));
}

// A cup (floor and sides 0.8 thick) below a V-shaped funnel, balls in a grid above the funnel.
Layout FunnelAndCup(int n) {
  Layout l;
  const float w = 0.45f * std::sqrt(static_cast<float>(n)) + 4.0f;  // inner width of the cup
  const float h = static_cast<float>(n) * 0.3f / w + 3.0f;          // tall enough to hold them
  AddCup(l, w, h, 0.8f);
  const float top = h + 10.0f, opening = std::max(3.0f, w * 0.35f);
  l.walls.push_back(Band({-w * 0.5f - 6.0f, top + 6.0f}, {-opening * 0.5f, top}));
  l.walls.push_back(Band({opening * 0.5f, top}, {w * 0.5f + 6.0f, top + 6.0f}));
  const int perRow = static_cast<int>((w + 8.0f) / 0.55f);
  for (int i = 0; i < n; ++i) {
    const int row = i / perRow, col = i % perRow;
    l.balls.push_back(
        {-(w + 8.0f) * 0.5f + 0.3f + 0.55f * static_cast<float>(col) + 0.1f * static_cast<float>(row % 2),
         top + 8.0f + 0.55f * static_cast<float>(row)});
  }
  return l;
}

// A 20 x 60 container of 0.5-thick boxes with two drawn lines across it; balls from 28 units above
// its floor upwards (to 45 for 1000 balls).
Layout Container(int n, unsigned seed, bool thrown = false) {
  Layout l;
  AddCup(l, 20, 60, 0.5f);
  l.walls.push_back(Band({-10, 14}, {2, 9}));
  l.walls.push_back(Band({-2, 4}, {10, 7}));
  // A loose grid of rows from 28 units up (1000 balls reach 45), shaken a little by the seed.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
  const int perRow = 34;
  for (int i = 0; i < n; ++i) {
    const int row = i / perRow, col = i % perRow;
    l.balls.push_back(
        {-9.3f + 0.56f * static_cast<float>(col) + 0.14f * static_cast<float>(row % 2) + jitter(rng),
         28.0f + 0.56f * static_cast<float>(row) + jitter(rng)});
  }
  // Thrown down at 10 to 40 units per second, as pushers and cannons send balls at walls.
  std::uniform_real_distribution<float> down(-40.0f, -10.0f), side(-3.0f, 3.0f);
  if (thrown)
    for (int i = 0; i < n; ++i) l.velocities.push_back({side(rng), down(rng)});
  return l;
}

bool InsideConvex(const Wall& w, Vec2 p) {
  for (std::size_t i = 0; i < w.outline.size(); ++i) {
    const Vec2 a = w.outline[i], b = w.outline[(i + 1) % w.outline.size()];
    if (math::Cross(b - a, p - a) < 0.0f) return false;
  }
  return true;
}

// ---- plain Box2D ----

struct RawScene {
  std::unique_ptr<b2World> world;
  std::vector<b2Body*> balls;
};

// Ball states of a settled crowd, so that the raw and the engine worlds are measured from the
// same pile. The measured worlds keep every ball awake: a pile that falls asleep costs next to
// nothing in either, and when it does depends on chance, not on the layer.
struct Snapshot {
  Layout layout;
  std::vector<Vec2> velocity;
  std::vector<float> angle, spin;  // radians, radians per second
};

RawScene BuildRaw(const Layout& l, float bounce, const Snapshot* from = nullptr, bool sleep = true) {
  RawScene s;
  s.world = std::make_unique<b2World>(b2Vec2(0.0f, -8.0f));
  for (const Wall& w : l.walls) {
    b2BodyDef def;
    b2Body* b = s.world->CreateBody(&def);
    b2Vec2 v[8];
    for (std::size_t i = 0; i < w.outline.size(); ++i) v[i].Set(w.outline[i].x, w.outline[i].y);
    b2PolygonShape shape;
    shape.Set(v, static_cast<int>(w.outline.size()));
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = kFriction;
    b->CreateFixture(&fd);
  }
  b2CircleShape circle;
  circle.m_radius = kBallRadius;
  for (std::size_t i = 0; i < l.balls.size(); ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(l.balls[i].x, l.balls[i].y);
    def.angularDamping = 0.05f;
    def.allowSleep = sleep;
    if (!l.velocities.empty()) def.linearVelocity.Set(l.velocities[i].x, l.velocities[i].y);
    if (from) {
      def.angle = from->angle[i];
      def.linearVelocity.Set(from->velocity[i].x, from->velocity[i].y);
      def.angularVelocity = from->spin[i];
    }
    b2Body* b = s.world->CreateBody(&def);
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    fd.friction = kFriction;
    fd.restitution = bounce;
    b->CreateFixture(&fd);
    s.balls.push_back(b);
  }
  return s;
}

// ---- through the engine ----

// What a small ball does with its contacts: looks at the impact speed of new ones.
class BallContacts : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D& c) override {
    if (glm::dot(c.relativeVelocity, c.relativeVelocity) > 25.0f) ++loudHits;
  }
  void OnCollisionExit2D(const Collision2D&) override { ++partings; }
  int loudHits = 0, partings = 0;
};

// The same, also told about every touching pair in every step.
class BallContactsWithStays final : public BallContacts {
 public:
  void OnCollisionStay2D(const Collision2D& c) override { touching += c.contactCount; }
  int touching = 0;
};

// A small ball as the game makes one: a body, its circle, and the component that takes its contacts.
SceneObject* AddBall(Scene& scene, int layer, Vec2 position, float bounce, bool stays = false) {
  SceneObject* o = scene.CreateObject("Ball");
  o->SetLayer(layer);
  o->GetTransform().SetPosition(Vec3(position, 0.0f));
  o->AddComponent<Body2D>();
  auto* c = o->AddComponent<CircleCollider2D>();
  c->SetRadius(kBallRadius);
  c->SetFriction(kFriction);
  c->SetBounciness(bounce);
  if (stays)
    o->AddComponent<BallContactsWithStays>();
  else
    o->AddComponent<BallContacts>();
  return o;
}

struct EngineScene {
  std::unique_ptr<Runtime> runtime;
  std::vector<SceneObject*> balls;
  PhysicsWorld* world = nullptr;
};

void UseSettings(ContinuousMode mode) {
  PhysicsSettings::Reload();
  PhysicsSettings& s = PhysicsSettings::Current();
  s.gravity = Vec2(0.0f, -8.0f);
  s.velocityIterations = 8;
  s.positionIterations = 3;
  s.continuous = mode;
}

EngineScene BuildEngine(const Layout& l, float bounce, ContinuousMode mode, bool stays = false,
                        const Snapshot* from = nullptr, bool sleep = true) {
  EngineScene s;
  RegisterEngineTypes();
  s.runtime = std::make_unique<Runtime>();
  s.runtime->GetClock().SetDeterministic(true);
  Scene& scene = s.runtime->NewScene("PhysicsBench");
  UseSettings(mode);
  const int border = Layers::NameToLayer("Border"), ball = Layers::NameToLayer("SmallBall0");
  // As a template instantiation does: every field is set before the bodies and shapes are made.
  scene.BeginBatch();
  for (const Wall& w : l.walls) {
    SceneObject* o = scene.CreateObject("Wall");
    o->SetLayer(border);
    auto* poly = o->AddComponent<PolygonCollider2D>();
    poly->SetFriction(kFriction);
    poly->SetPoints(w.outline);
  }
  for (std::size_t i = 0; i < l.balls.size(); ++i) {
    SceneObject* o = AddBall(scene, ball, l.balls[i], bounce, stays);
    if (from) o->GetTransform().SetEulerAngles(Vec3(0.0f, 0.0f, from->angle[i] * kRad2Deg));
    auto* body = o->GetComponent<Body2D>();
    body->SetUseAutoMass(true);  // density 1, as in the raw world
    if (!sleep) body->SetSleepMode(SleepMode2D::NeverSleep);
    if (!l.velocities.empty()) body->SetVelocity(l.velocities[i]);
    if (from) {
      body->SetVelocity(from->velocity[i]);
      body->SetAngularVelocity(from->spin[i] * kRad2Deg);
    }
    s.balls.push_back(o);
  }
  scene.EndBatch();
  s.world = &scene.System<PhysicsWorld>();
  return s;
}

int RawAwake(const RawScene& s) {
  int n = 0;
  for (b2Body* b : s.balls) n += b->IsAwake() ? 1 : 0;
  return n;
}

// The crowd of n balls poured through the funnel into the cup and left until nearly every ball
// sleeps (at most 60 s of simulated time), taken once per n.
const Snapshot& Settled(int n) {
  static std::vector<std::pair<int, std::unique_ptr<Snapshot>>> cache;
  for (auto& [k, snap] : cache)
    if (k == n) return *snap;
  auto snap = std::make_unique<Snapshot>();
  snap->layout = FunnelAndCup(n);
  RawScene s = BuildRaw(snap->layout, 0.3f);
  for (int i = 0; i < 3000; ++i) {
    s.world->Step(kDt, 8, 3);
    if (i % 50 == 49 && RawAwake(s) <= n / 100) break;
  }
  snap->layout.balls.clear();
  for (b2Body* b : s.balls) {
    snap->layout.balls.push_back({b->GetPosition().x, b->GetPosition().y});
    snap->velocity.push_back({b->GetLinearVelocity().x, b->GetLinearVelocity().y});
    snap->angle.push_back(b->GetAngle());
    snap->spin.push_back(b->GetAngularVelocity());
  }
  cache.emplace_back(n, std::move(snap));
  return *cache.back().second;
}

void BM_Box2DRaw(benchmark::State& state) {
  const Snapshot& snap = Settled(static_cast<int>(state.range(0)));
  RawScene s = BuildRaw(snap.layout, 0.3f, &snap, false);
  for (int i = 0; i < 20; ++i) s.world->Step(kDt, 8, 3);  // the contacts warm up
  for (auto _ : state) s.world->Step(kDt, 8, 3);
  state.counters["awake"] = RawAwake(s);
  state.counters["contacts"] = s.world->GetContactCount();
}

double g_allocsPerStep = -1.0;  // the most over the engine step benchmarks that ran

void EngineStep(benchmark::State& state, ContinuousMode mode, bool stays = false) {
  const Snapshot& snap = Settled(static_cast<int>(state.range(0)));
  Log::SetQuiet(true);
  EngineScene s = BuildEngine(snap.layout, 0.3f, mode, stays, &snap, false);
  for (int i = 0; i < 20; ++i) s.world->Simulate(kDt);  // contacts warm up, buffers reach their size
  const long long before = g_allocations;
  g_counting = true;
  for (auto _ : state) s.world->Simulate(kDt);
  g_counting = false;
  const double allocs = static_cast<double>(g_allocations - before) /
                        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["allocs/step"] = allocs;
  g_allocsPerStep = std::max(g_allocsPerStep, allocs);
  state.counters["awake"] = s.world->GetStats().awakeBodies;
  state.counters["contacts"] = s.world->GetStats().contacts;
  state.counters["stays"] = s.world->GetStats().stays;
  state.counters["pushed"] = s.world->GetStats().pushed;
}

void BM_EngineStep(benchmark::State& state) {
  EngineStep(state, ContinuousMode::Always);
}
void BM_EngineStepWithStays(benchmark::State& state) {
  EngineStep(state, ContinuousMode::Always, true);
}
void BM_EngineStepGuarded(benchmark::State& state) {
  EngineStep(state, ContinuousMode::Guarded);
}

// ---- figures against their goals, printed after the benchmarks ----

struct Figure {
  std::string what, measured, goal;
  bool met = false;
};
std::vector<Figure> g_figures;

void AddFigure(std::string what, std::string measured, std::string goal, bool met) {
  for (Figure& f : g_figures)
    if (f.what == what) {
      f = {std::move(what), std::move(measured), std::move(goal), met};
      return;
    }
  g_figures.push_back({std::move(what), std::move(measured), std::move(goal), met});
}

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The engine against plain Box2D on the same settled pile, in one process: blocks of 5 steps of
// each world in turn (the order swapped every block), so that a machine slowing down or speeding
// up weighs on both alike. The figure is the median of the blocks' engine / raw ratios. Both
// worlds keep continuous collision on in every step, so what differs is the layer's own work:
// contact filtering and recording, listener look-ups, transforms pushed and written back, events
// delivered to a component on every ball.
constexpr int kBlockSteps = 5;
std::vector<std::pair<int, double>> g_vsRaw;  // balls, engine / raw

void BM_EngineVsRaw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Snapshot& snap = Settled(n);
  Log::SetQuiet(true);
  RawScene raw = BuildRaw(snap.layout, 0.3f, &snap, false);
  EngineScene engine = BuildEngine(snap.layout, 0.3f, ContinuousMode::Always, false, &snap, false);
  for (int i = 0; i < 20; ++i) {  // contacts warm up, buffers reach their size
    raw.world->Step(kDt, 8, 3);
    engine.world->Simulate(kDt);
  }
  auto timeRaw = [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlockSteps; ++i) raw.world->Step(kDt, 8, 3);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  auto timeEngine = [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBlockSteps; ++i) engine.world->Simulate(kDt);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  std::vector<double> ratios;
  double rawMs = 0.0, engineMs = 0.0;
  bool rawFirst = true;
  for (auto _ : state) {
    double r = 0.0, e = 0.0;
    if (rawFirst) {
      r = timeRaw();
      e = timeEngine();
    } else {
      e = timeEngine();
      r = timeRaw();
    }
    rawFirst = !rawFirst;
    rawMs += r;
    engineMs += e;
    ratios.push_back(e / r);
  }
  const double steps = static_cast<double>(state.iterations()) * kBlockSteps;
  const double ratio = Median(ratios);
  state.counters["raw_ms"] = rawMs / steps;
  state.counters["engine_ms"] = engineMs / steps;
  state.counters["engine/raw"] = ratio;
  state.counters["awake"] = engine.world->GetStats().awakeBodies;
  for (auto& [k, v] : g_vsRaw)
    if (k == n) {
      v = ratio;
      return;
    }
  g_vsRaw.emplace_back(n, ratio);
}

// A crowd of small balls as the game makes them (radius 0.5 at a resting scale of 0.78 to 1.3,
// mass 1, friction 0.25, bounciness 0.15, damping 0.05 and 0.2) poured into a cup and left to
// rest, with the shipped settings (Guarded continuous collision, sleeping allowed). Reported:
// how many are still awake after `settle` seconds, and the cost per fixed step from then on
// (two Simulate calls), against the same crowd kept awake.
struct CrowdResult {
  int awake = 0;
  double msPerFixedStep = 0.0;
};

CrowdResult Crowd(int n, bool sleep, float settleSeconds, int timedSteps) {
  RegisterEngineTypes();
  EngineScene s;
  s.runtime = std::make_unique<Runtime>();
  s.runtime->GetClock().SetDeterministic(true);
  Scene& scene = s.runtime->NewScene("Crowd");
  UseSettings(ContinuousMode::Guarded);
  const int border = Layers::NameToLayer("Border"), ballLayer = Layers::NameToLayer("SmallBall0");
  Layout l;
  const float inner = 14.0f;
  AddCup(l, inner, 14.0f, 0.8f);
  scene.BeginBatch();
  for (const Wall& w : l.walls) {
    SceneObject* o = scene.CreateObject("Wall");
    o->SetLayer(border);
    auto* poly = o->AddComponent<PolygonCollider2D>();
    poly->SetFriction(0.25f);
    poly->SetPoints(w.outline);
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> scale(0.78f, 1.3f), jitter(-0.05f, 0.05f);
  const int perRow = 10;
  for (int i = 0; i < n; ++i) {
    const int row = i / perRow, col = i % perRow;
    SceneObject* o = scene.CreateObject("Ball");
    o->SetLayer(ballLayer);
    o->GetTransform().SetPosition(Vec3(-6.3f + 1.4f * static_cast<float>(col) + jitter(rng),
                                       2.0f + 1.4f * static_cast<float>(row) + jitter(rng), 0.0f));
    auto* body = o->AddComponent<Body2D>();
    body->SetMass(1.0f);
    body->SetLinearDamping(0.05f);
    body->SetAngularDamping(0.2f);
    if (!sleep) body->SetSleepMode(SleepMode2D::NeverSleep);
    auto* c = o->AddComponent<CircleCollider2D>();
    c->SetRadius(0.5f * scale(rng));
    c->SetFriction(0.25f);
    c->SetBounciness(0.15f);
    o->AddComponent<BallContacts>();
    s.balls.push_back(o);
  }
  scene.EndBatch();
  s.world = &scene.System<PhysicsWorld>();
  const int settleSteps = static_cast<int>(settleSeconds / kDt);
  for (int i = 0; i < settleSteps; ++i) {
    s.world->Simulate(kDt);
    s.world->Simulate(kDt);
  }
  CrowdResult r;
  const auto t0 = Clock::now();
  for (int i = 0; i < timedSteps; ++i) {
    s.world->Simulate(kDt);
    s.world->Simulate(kDt);
  }
  r.msPerFixedStep = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / timedSteps;
  r.awake = s.world->GetStats().awakeBodies;
  return r;
}

void BM_SettledCrowd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Log::SetQuiet(true);
  CrowdResult asleep, awake;
  for (auto _ : state) {
    asleep = Crowd(n, true, 12.0f, 100);
    awake = Crowd(n, false, 12.0f, 100);
    state.SetIterationTime(asleep.msPerFixedStep / 1000.0);
  }
  state.counters["awake"] = asleep.awake;
  state.counters["kept_awake_ms"] = awake.msPerFixedStep;
  AddFigure(Format("settled crowd of %.0f game balls, 12 s after pouring", n),
            Format("%.0f awake; %.3f ms per fixed step (kept awake %.3f ms)", asleep.awake,
                   asleep.msPerFixedStep, awake.msPerFixedStep),
            "resting balls sleep", asleep.awake == 0);
}

// Four big balls resting in a cup burst into 60 small balls each, all placed inside the big ball
// at once; the timed part is the burst and the first second after it, as the game steps it.
void BM_Burst(benchmark::State& state) {
  Log::SetQuiet(true);
  long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Layout l;
    l.walls.push_back(Box({0, -0.4f}, {20, 0.8f}));
    l.walls.push_back(Box({-10.4f, 6}, {0.8f, 12}));
    l.walls.push_back(Box({10.4f, 6}, {0.8f, 12}));
    EngineScene s = BuildEngine(l, 0.3f, ContinuousMode::Guarded);
    Scene& scene = *s.runtime->ActiveScene();
    std::vector<SceneObject*> big;
    for (int i = 0; i < 4; ++i) {
      SceneObject* o = scene.CreateObject("BigBall");
      o->GetTransform().SetPosition(Vec3(-6.0f + 4.0f * static_cast<float>(i), 1.6f, 0.0f));
      o->AddComponent<Body2D>()->SetMass(5.0f);
      o->AddComponent<CircleCollider2D>()->SetRadius(1.5f);
      big.push_back(o);
    }
    for (int i = 0; i < 25; ++i) s.world->Simulate(kDt);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    const long long before = g_allocations;
    g_counting = true;
    state.ResumeTiming();
    const int ballLayer = Layers::NameToLayer("SmallBall0");
    for (SceneObject* b : big) {
      const Vec3 c = b->GetTransform().Position();
      DestroyImmediate(b);
      for (int k = 0; k < 60; ++k) {
        Vec2 d(u(rng), u(rng));
        if (glm::length(d) > 1.0f) d = glm::normalize(d);
        AddBall(scene, ballLayer, Vec2(c) + d * 1.2f, 0.3f);
      }
    }
    for (int step = 0; step < 50; ++step) {
      s.world->Simulate(kDt);
      s.world->Simulate(kDt);
      scene.FlushDestroyed();
    }
    state.PauseTiming();
    g_counting = false;
    allocs += g_allocations - before;
    s = EngineScene();
    state.ResumeTiming();
  }
  state.counters["allocs/burst"] =
      static_cast<double>(allocs) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

struct FallResult {
  double msPerFixedStep = 0.0;
  double p95 = 0.0;
  int escaped = 0;
  int inside = 0;
};

// Mean and 95th percentile of per-fixed-step times, in ms.
void Summarise(std::vector<double>& times, FallResult& r) {
  for (double t : times) r.msPerFixedStep += t;
  r.msPerFixedStep /= static_cast<double>(times.size());
  std::sort(times.begin(), times.end());
  r.p95 = times[static_cast<std::size_t>(0.95 * static_cast<double>(times.size() - 1))];
}

// Counts a ball that ended at `p` in the container: escaped (below its floor or beside it) or inside
// a wall. True when it escaped.
bool Tally(const Layout& l, Vec2 p, FallResult& r) {
  const bool escaped = p.y < 0.0f || std::fabs(p.x) > 10.0f;
  if (escaped) ++r.escaped;
  for (const Wall& w : l.walls)
    if (InsideConvex(w, p)) {
      ++r.inside;
      break;
    }
  return escaped;
}

// N balls fall into the container; 100 fixed steps (two Simulate calls each, 4 s of play).
FallResult Fall(int n, unsigned seed, ContinuousMode mode, float bounce, bool thrown = false,
                int fixedSteps = 100) {
  const Layout l = Container(n, seed, thrown);
  EngineScene s = BuildEngine(l, bounce, mode);
  Scene& scene = *s.runtime->ActiveScene();
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(fixedSteps));
  for (int i = 0; i < fixedSteps; ++i) {
    const auto t0 = Clock::now();
    s.world->Simulate(kDt);
    s.world->Simulate(kDt);
    scene.FlushDestroyed();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  FallResult r;
  Summarise(times, r);
  for (SceneObject* b : s.balls) {
    const Vec3 p = b->GetTransform().Position();
    if (Tally(l, Vec2(p.x, p.y), r) && g_verbose)
      std::printf("  seed %u: ball %s lost at %.2f, %.2f\n", seed, b->Name().c_str(), p.x, p.y);
  }
  return r;
}

// The same fall in plain Box2D, for reference.
FallResult FallRaw(int n, unsigned seed, float bounce, bool thrown = false, bool continuous = true,
                   int fixedSteps = 100) {
  const Layout l = Container(n, seed, thrown);
  RawScene s = BuildRaw(l, bounce);
  s.world->SetContinuousPhysics(continuous);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(fixedSteps));
  for (int i = 0; i < fixedSteps; ++i) {
    const auto t0 = Clock::now();
    s.world->Step(kDt, 8, 3);
    s.world->Step(kDt, 8, 3);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  FallResult r;
  Summarise(times, r);
  for (b2Body* b : s.balls) Tally(l, Vec2(b->GetPosition().x, b->GetPosition().y), r);
  return r;
}

void BM_FixedStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Log::SetQuiet(true);
  FallResult total;
  unsigned seed = 1;
  for (auto _ : state) {
    const FallResult r = Fall(n, seed++, ContinuousMode::Guarded, 0.3f);
    state.SetIterationTime(r.msPerFixedStep / 1000.0);
    total.escaped += r.escaped;
    total.inside += r.inside;
    total.p95 = std::max(total.p95, r.p95);
  }
  state.counters["escaped"] = total.escaped;
  state.counters["inside"] = total.inside;
  state.counters["p95_ms"] = total.p95;
}

// The same 500 steps (10 s of simulated time) from the same pile, each repetition from the start.
void SettledPile(benchmark::internal::Benchmark* b) {
  b->Arg(250)->Arg(1000)->Arg(4000)->Iterations(500)->Repetitions(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngineVsRaw)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DRaw)->Apply(SettledPile);
BENCHMARK(BM_EngineStep)->Apply(SettledPile);
BENCHMARK(BM_EngineStepWithStays)->Apply(SettledPile);
BENCHMARK(BM_EngineStepGuarded)->Apply(SettledPile);
BENCHMARK(BM_SettledCrowd)->Arg(200)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Burst)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FixedStep)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The figures of the benchmarks that ran, each against its goal.
void PrintFigures() {
  if (!g_vsRaw.empty()) {
    std::sort(g_vsRaw.begin(), g_vsRaw.end());
    std::string balls, ratios;
    bool met = true;
    for (const auto& [n, r] : g_vsRaw) {
      balls += (balls.empty() ? "" : " / ") + std::to_string(n);
      ratios += (ratios.empty() ? "" : " / ") + Format("%.3f", r);
      met = met && r <= 1.05;
    }
    AddFigure("engine step / raw Box2D step, settled awake pile of " + balls + " balls", ratios, "<= 1.05",
              met);
  }
  if (g_allocsPerStep >= 0.0)
    AddFigure("heap allocations per engine step after warm-up", Format("%.2f", g_allocsPerStep), "0",
              g_allocsPerStep == 0.0);
  if (g_figures.empty()) return;
  std::printf("\nphysics_bench: figures against their goals\n");
  for (const Figure& f : g_figures)
    std::printf("  %-62s %-44s goal %-20s %s\n", f.what.c_str(), f.measured.c_str(), f.goal.c_str(),
                f.met ? "met" : "NOT MET");
}

int Soak(int runs, int balls, ContinuousMode mode, float bounce, bool raw, bool thrown) {
  Log::SetQuiet(true);
  double sum = 0.0, worstP95 = 0.0;
  int escaped = 0, inside = 0;
  for (int r = 0; r < runs; ++r) {
    const unsigned seed = static_cast<unsigned>(1000 + r);
    const FallResult f = raw ? FallRaw(balls, seed, bounce, thrown, mode != ContinuousMode::Never)
                             : Fall(balls, seed, mode, bounce, thrown);
    sum += f.msPerFixedStep;
    worstP95 = std::max(worstP95, f.p95);
    escaped += f.escaped;
    inside += f.inside;
  }
  std::printf("soak: %d runs of %d balls%s, bounce %.2f, %s\n", runs, balls, thrown ? " thrown down" : "",
              bounce,
              raw ? (mode == ContinuousMode::Never ? "plain Box2D, continuous off" : "plain Box2D")
              : mode == ContinuousMode::Always  ? "continuous Always"
              : mode == ContinuousMode::Never   ? "continuous Never"
              : mode == ContinuousMode::Guarded ? "continuous Guarded"
                                                : "continuous Adaptive");
  std::printf("  %.2f ms per fixed step (mean), worst p95 %.2f ms; escaped %d, inside walls %d\n", sum / runs,
              worstP95, escaped, inside);
  return escaped + inside == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int soak = 0, balls = 1000;
  float bounce = 0.3f;
  bool raw = false, thrown = false;
  ContinuousMode mode = ContinuousMode::Guarded;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--soak=", 7) == 0)
      soak = std::atoi(argv[i] + 7);
    else if (std::strncmp(argv[i], "--balls=", 8) == 0)
      balls = std::atoi(argv[i] + 8);
    else if (std::strncmp(argv[i], "--bounce=", 9) == 0)
      bounce = static_cast<float>(std::atof(argv[i] + 9));
    else if (std::strcmp(argv[i], "--mode=Always") == 0)
      mode = ContinuousMode::Always;
    else if (std::strcmp(argv[i], "--mode=Never") == 0)
      mode = ContinuousMode::Never;
    else if (std::strcmp(argv[i], "--mode=Adaptive") == 0)
      mode = ContinuousMode::Adaptive;
    else if (std::strcmp(argv[i], "--mode=Guarded") == 0)
      mode = ContinuousMode::Guarded;
    else if (std::strcmp(argv[i], "--raw") == 0)
      raw = true;
    else if (std::strcmp(argv[i], "--thrown") == 0)
      thrown = true;
    else if (std::strcmp(argv[i], "--verbose") == 0)
      g_verbose = true;
  }
  if (soak > 0) return Soak(soak, balls, mode, bounce, raw, thrown);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintFigures();
  return 0;
}
