// What the small balls cost the game beyond the physics step: contact handling (sounds, waking
// checks), per-frame and per-step state checks, trails and looks.
//
// Each resting scene is run twice with the same physics: once with the shipped ball template
// (SmallBall, trail, renderer, looks) and once with bare bodies (the same body and collider, no
// ball code). The difference per frame is the balls' game-side cost; the bare run's time inside
// the physics step is the step's own cost. The burst scene (4 big balls x 60 small balls into a
// cup) reports the time inside and outside the physics step over the two seconds after the burst.
// Heap allocations are counted per frame after warm-up.
//
// Besides the Google Benchmark cases, the program prints a summary with the ratios.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Layers.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/BigBall.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/feedback/SoundsManager.h"
#include "kit/Pluvio.h"
#include "support/AllocationCounter.h"

namespace {

using cf::test::g_allocations;
using cf::test::g_counting;

}  // namespace

namespace cf {
namespace {

using Clock = std::chrono::steady_clock;

double g_physicsSeconds = 0;

// Steps physics as the game manager does (twice per fixed step) and times it.
class TimedStepper final : public Component {
 public:
  void FixedUpdate() override {
    const auto t0 = Clock::now();
    Physics2D::Simulate(0.02f);
    Physics2D::Simulate(0.02f);
    g_physicsSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

const Template& Load(const std::string& path) {
  std::string error;
  const Template* t = TemplateLibrary::Load(path, &error);
  if (!t) {
    std::fprintf(stderr, "balls_bench: %s\n", error.c_str());
    std::exit(1);
  }
  return *t;
}

const Template& BareBall() {
  static const Template* t = [] {
    std::string error;
    const Template* r = TemplateLibrary::LoadFromText(
        "Bench/BareBall", R"({"name": "Bare", "layer": "SmallBall0", "components": [
          {"type": "Body2D", "bodyType": "Dynamic", "mass": 1, "linearDamping": 0.05, "angularDamping": 0.2},
          {"type": "CircleCollider2D", "radius": 0.5, "friction": 0.25, "bounciness": 0.15}]})",
        &error);
    if (!r) {
      std::fprintf(stderr, "balls_bench: %s\n", error.c_str());
      std::exit(1);
    }
    return r;
  }();
  return *t;
}

// A game scene with what the balls talk to: looks, balls manager, sounds, a game manager that
// never starts a level, and a physics stepper.
class World {
 public:
  World() {
    static bool once = [] {
      Log::SetQuiet(true);
      AudioDevice::Instance().SetOutputEnabled(false);
      RegisterGameTypes();
      SettingsStore::SetInstance(SettingsStore::OpenInMemory());
      Pluvio::Reset(PVStorage::Memory);
      std::string error;
      Pluvio::LoadConfigText(R"({"game_settings": {}})", &error);
      Pluvio::init(PluvioConfig{"balls-bench", {}});
      Pluvio::CompleteInitialization();
      GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
      return true;
    }();
    (void)once;
    runtime.GetClock().SetDeterministic(true);
    Scene& s = runtime.NewScene("Bench");
    Physics2D::SetGravity(Vec2(0, -8));
    Instantiate(s, Load("Templates/Balls/BallsMaterialManager"));
    balls = Instantiate(s, Load("Templates/Balls/BallsManager"))->GetComponent<BallsManager>();
    SoundsManager* sounds = Instantiate(s, Load("Sounds/SoundsManager"))->GetComponent<SoundsManager>();
    GameManager* gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->SetEnabled(false);
    gm->ballsManager = balls;
    gm->soundsManager = sounds;
    s.CreateObject("Physics")->AddComponent<TimedStepper>();
  }
  Scene& scene() { return *runtime.ActiveScene(); }
  void Wall(Vec2 pos, Vec2 size, float angle = 0) {
    SceneObject* o = scene().CreateObject("Wall");
    o->SetLayer(Layers::NameToLayer("Border"));
    o->GetTransform().SetPosition(Vec3(pos, 0));
    o->GetTransform().SetEulerAngles(Vec3(0, 0, angle));
    o->AddComponent<BoxCollider2D>()->SetSize(size);
  }
  // A box with `count` balls dropped into it in rows. Positions, sizes and layers come from a
  // generator of their own, so the bare run builds exactly the same pile.
  void RestingBalls(int count, bool bare) {
    const int perRow = count <= 1000 ? 40 : 80;
    const float width = perRow * 1.05f + 1.0f;
    Wall(Vec2(0, -1), Vec2(width + 2, 1));
    Wall(Vec2(-width / 2 - 0.5f, 40), Vec2(1, 84));
    Wall(Vec2(width / 2 + 0.5f, 40), Vec2(1, 84));
    Rng layout(17);
    Random::InitState(17);
    const auto styles = BallsManager::ObtainSelectedBallStyles();
    const auto& layers = BallLayersUtil::ObtainOnlyBallLayers();
    for (int i = 0; i < count; ++i) {
      const Vec3 p((i % perRow - perRow / 2) * 1.05f + (i / perRow % 2) * 0.3f, 0.2f + (i / perRow) * 1.06f,
                   0);
      const auto& layer = layers[static_cast<std::size_t>(layout.Range(0, 2))];
      const float scale = layout.Range(0.8f, 1.0f);
      if (bare) {
        SceneObject* o = Instantiate(scene(), BareBall(), p, Quat(1, 0, 0, 0));
        o->SetLayer(layer.Layer);
        o->GetTransform().SetLocalPosition(Vec3(p.x, p.y, layer.ZOffset));
        o->GetTransform().SetLocalScale(Vec3(scale));
      } else {
        SmallBall* b = balls->CreateBall(Load("Templates/Balls/SmallBall"), nullptr, p);
        b->Init(BallsManager::RandomStyle(styles), layer);
        b->GetTransform().SetRotation(Quat(1, 0, 0, 0));
        b->SetBallScale(scale);
      }
    }
  }
  Runtime runtime;
  BallsManager* balls = nullptr;
};

struct FrameCost {
  double frameUs = 0, physicsUs = 0, allocsPerFrame = 0;
  int awake = 0;
};

FrameCost Measure(World& w, int frames) {
  g_physicsSeconds = 0;
  g_allocations = 0;
  g_counting = true;
  const auto t0 = Clock::now();
  w.runtime.RunFrames(frames);
  const double total = std::chrono::duration<double>(Clock::now() - t0).count();
  g_counting = false;
  const PhysicsWorld* world = Physics2D::World();
  return {total / frames * 1e6, g_physicsSeconds / frames * 1e6, double(g_allocations.load()) / frames,
          world ? world->GetStats().awakeBodies : 0};
}

void Resting(benchmark::State& state, bool bare) {
  World w;
  w.RestingBalls(static_cast<int>(state.range(0)), bare);
  w.runtime.RunFrames(360);  // settle: the balls come to rest, every buffer reaches its size
  double physics = 0;
  long long frames = 0;
  g_physicsSeconds = 0;
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    w.runtime.Tick();
    ++frames;
  }
  g_counting = false;
  physics = g_physicsSeconds;
  state.counters["physics_us"] = benchmark::Counter(physics / frames * 1e6);
  state.counters["allocs_per_frame"] = benchmark::Counter(double(g_allocations.load()) / frames);
}

void BM_RestingBalls(benchmark::State& state) {
  Resting(state, false);
}
void BM_RestingBareBodies(benchmark::State& state) {
  Resting(state, true);
}
BENCHMARK(BM_RestingBalls)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RestingBareBodies)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// 4 big balls x 60 small balls into a cup.
void BuildBurst(World& w, std::vector<BigBall*>& bigs) {
  w.Wall(Vec2(0, -10), Vec2(12, 1));
  w.Wall(Vec2(-6.5f, -6), Vec2(1, 9), -12);
  w.Wall(Vec2(6.5f, -6), Vec2(1, 9), 12);
  w.Wall(Vec2(-9, 2), Vec2(8, 0.6f), -35);
  w.Wall(Vec2(9, 2), Vec2(8, 0.6f), 35);
  BigBall::SmallBallsCapacity = 60;
  for (int i = 0; i < 4; ++i) {
    SceneObject* o =
        Instantiate(w.scene(), Load("Templates/Balls/BigBall"), Vec3(-6 + 4 * i, 9, 0), Quat(1, 0, 0, 0));
    o->GetComponent<Body2D>()->SetBodyType(BodyType2D::Kinematic);
    bigs.push_back(o->GetComponent<BigBall>());
  }
  w.runtime.RunFrames(2);
}

void BM_BurstIntoCup(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    World w;
    std::vector<BigBall*> bigs;
    BuildBurst(w, bigs);
    state.ResumeTiming();
    for (BigBall* b : bigs) b->Explode(nullptr);
    w.runtime.RunFrames(120);
  }
}
BENCHMARK(BM_BurstIntoCup)->Unit(benchmark::kMillisecond)->Iterations(5);

void Summary() {
  std::printf("\nBalls' game-side cost per frame (60 frames per second, physics twice per 0.02 s step)\n");
  for (int count : {1000, 4000}) {
    // The two piles are built alike and evolve alike; each is measured in windows of 45 frames
    // after settling, and its fastest window counts, so that load from elsewhere on the machine
    // weighs on neither side.
    auto run = [count](bool bare) {
      World w;
      w.RestingBalls(count, bare);
      Measure(w, 360);
      FrameCost best;
      best.frameUs = 1e30;
      for (int window = 0; window < 7; ++window) {
        const FrameCost c = Measure(w, 45);
        if (c.frameUs < best.frameUs) best = c;
      }
      return best;
    };
    const FrameCost f = run(false);
    const FrameCost b = run(true);
    const double gameSide = f.frameUs - b.frameUs;
    std::printf(
        "  %4d resting balls: frame %.0f us (inside the physics step %.0f us), bare bodies %.0f us (%.0f "
        "us); "
        "balls' game side %.0f us = %.1f %% of the physics step (outside the step alone: %.0f us); heap "
        "allocations per frame %.2f (bare %.2f); awake bodies %d (bare %d)\n",
        count, f.frameUs, f.physicsUs, b.frameUs, b.physicsUs, gameSide, 100.0 * gameSide / b.physicsUs,
        (f.frameUs - f.physicsUs) - (b.frameUs - b.physicsUs), f.allocsPerFrame, b.allocsPerFrame, f.awake,
        b.awake);
  }
  {
    World w;
    std::vector<BigBall*> bigs;
    BuildBurst(w, bigs);
    for (BigBall* b : bigs) b->Explode(nullptr);
    const FrameCost swell = Measure(w, 29);
    const FrameCost burst = Measure(w, 2);
    const FrameCost grow = Measure(w, 48);
    const FrameCost fall = Measure(w, 60);
    const FrameCost settle = Measure(w, 120);
    std::printf("  burst of 4 x 60 into a cup: active balls %d\n", w.balls->GetActiveBallsAmount());
    for (auto [name, c] : {std::pair{"swell (0.48 s)", swell}, std::pair{"burst frames (2)", burst},
                           std::pair{"balls growing (0.8 s)", grow}, std::pair{"falling (1 s)", fall},
                           std::pair{"settling (2 s)", settle}})
      std::printf(
          "    %-24s frame %.0f us, physics %.0f us, outside physics %.0f us, allocations per frame %.1f\n",
          name, c.frameUs, c.physicsUs, c.frameUs - c.physicsUs, c.allocsPerFrame);
  }
}

}  // namespace
}  // namespace cf

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cf::Summary();
  return 0;
}
