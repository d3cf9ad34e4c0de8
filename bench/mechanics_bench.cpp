// A x10 multiplier gate in the path of 240 balls: the worst frame's game-side time (the frame
// without the physics step) while the gate's queue drains. The gate takes in the 240 balls as
// they fall through it and makes 2160 more, at most 5 a frame, so the queue drains over about 430
// frames while the crowd below grows to 2400 balls. Goal: the worst frame under 2 ms beyond the
// physics step.
//
// The scene is the game's own: the shipped ball and gate templates, the balls manager, looks and
// sounds, a game manager that never starts a level, and a stepper that runs and times the physics
// as the game manager does (twice per 0.02 s step). Times are the thread's own running time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "GameBench.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Layers.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/ComponentMultiplier.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

using bench::g_physicsSeconds;
using bench::ThreadSeconds;
using bench::TimedStepper;

const Template& Load(const std::string& path) {
  return bench::LoadOrExit("mechanics_bench", path);
}

struct Result {
  int frames = 0;          // frames while the queue drained
  int made = 0;            // balls the gate made
  int balls = 0;           // balls at the end
  double worstGameMs = 0;  // the worst frame, physics step left out
  double meanGameMs = 0;
  double p99GameMs = 0;
  double meanPhysicsMs = 0;
  double worstFrameMs = 0;  // the same frame with its physics
};

Result RunGate() {
  bench::StartGameOnce("mechanics-bench");

  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  Scene& s = runtime.NewScene("Bench");
  Physics2D::SetGravity(Vec2(0, -8));
  Random::InitState(11);
  Instantiate(s, Load("Templates/Balls/BallsMaterialManager"));
  BallsManager* balls = Instantiate(s, Load("Templates/Balls/BallsManager"))->GetComponent<BallsManager>();
  SoundsManager* sounds = Instantiate(s, Load("Sounds/SoundsManager"))->GetComponent<SoundsManager>();
  GameManager* gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
  gm->SetEnabled(false);
  gm->ballsManager = balls;
  gm->soundsManager = sounds;
  s.CreateObject("Physics")->AddComponent<TimedStepper>();

  auto wall = [&](Vec2 pos, Vec2 size, float angle = 0.0f) {
    SceneObject* o = s.CreateObject("Wall");
    o->GetTransform().SetPosition(Vec3(pos, 0));
    o->GetTransform().SetEulerAngles(Vec3(0, 0, angle));
    o->AddComponent<BoxCollider2D>()->SetSize(size);
  };
  // A hopper 6 wide over the gate, the gate at y 0, and a wide bin for the 2400 balls below.
  wall(Vec2(-3.6f, 30), Vec2(0.6f, 62));
  wall(Vec2(3.6f, 30), Vec2(0.6f, 62));
  wall(Vec2(0, -40), Vec2(120, 1));
  wall(Vec2(-60, -20), Vec2(1, 40));
  wall(Vec2(60, -20), Vec2(1, 40));
  ComponentMultiplier* gate =
      Instantiate(s, Load("Templates/Mechanics/MultiplierGate"), Vec3(0, 0, 0), Quat(1, 0, 0, 0))
          ->GetComponent<ComponentMultiplier>();
  gate->multiplier = 10;

  const auto styles = BallsManager::ObtainSelectedBallStyles();
  const auto& layers = BallLayersUtil::ObtainOnlyBallLayers();
  const Template& ball = Load("Templates/Balls/SmallBall");
  for (int i = 0; i < 240; ++i) {
    const Vec3 p(-2.6f + static_cast<float>(i % 5) * 1.3f, 4.0f + static_cast<float>(i / 5) * 1.1f, 0);
    SmallBall* b = balls->CreateBall(ball, nullptr, p);
    b->Init(BallsManager::RandomStyle(styles), layers[static_cast<std::size_t>(i % 2)]);
    b->SetBallScale(0.9f);
  }

  Result r;
  std::vector<double> game;
  double physicsTotal = 0;
  int madeBefore = balls->GetActiveBallsAmount();
  bool started = false;
  // Until the last of the 240 has passed and the queue is empty (a guard of 60 s).
  for (int f = 0; f < 3600; ++f) {
    g_physicsSeconds = 0;
    const double t0 = ThreadSeconds();
    runtime.Tick();
    const double frame = ThreadSeconds() - t0;
    const bool draining = gate->QueuedBalls() > 0;
    started = started || draining;
    if (!started) continue;
    if (!draining && balls->GetActiveBallsAmount() >= 2400) break;
    const double gameSide = (frame - g_physicsSeconds) * 1e3;
    game.push_back(gameSide);
    physicsTotal += g_physicsSeconds * 1e3;
    if (gameSide > r.worstGameMs) {
      r.worstGameMs = gameSide;
      r.worstFrameMs = frame * 1e3;
    }
  }
  r.frames = static_cast<int>(game.size());
  r.balls = balls->GetActiveBallsAmount();
  r.made = r.balls - madeBefore;
  if (!game.empty()) {
    double sum = 0;
    for (double g : game) sum += g;
    r.meanGameMs = sum / static_cast<double>(game.size());
    r.meanPhysicsMs = physicsTotal / static_cast<double>(game.size());
    std::vector<double> sorted = game;
    std::sort(sorted.begin(), sorted.end());
    r.p99GameMs = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  }
  return r;
}

void BM_MultiplierGateX10Of240Balls(benchmark::State& state) {
  Result r;
  for (auto _ : state) r = RunGate();
  state.counters["worst_game_ms"] = r.worstGameMs;
  state.counters["p99_game_ms"] = r.p99GameMs;
  state.counters["mean_game_ms"] = r.meanGameMs;
  state.counters["mean_physics_ms"] = r.meanPhysicsMs;
  state.counters["frames"] = r.frames;
  state.counters["balls_made"] = r.made;
}
BENCHMARK(BM_MultiplierGateX10Of240Balls)->Unit(benchmark::kMillisecond)->Iterations(3);

void Summary() {
  const Result r = RunGate();
  std::printf(
      "\nx10 gate, 240 balls: %d balls made over %d frames (%d balls at the end); game side per frame: worst "
      "%.2f ms (goal under 2 ms), 99th percentile %.2f ms, mean %.2f ms; the worst frame with its physics "
      "%.2f ms; physics per frame, mean %.2f ms\n",
      r.made, r.frames, r.balls, r.worstGameMs, r.p99GameMs, r.meanGameMs, r.worstFrameMs, r.meanPhysicsMs);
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
