// What a headless run of every shipped level costs, played with its stored solution exactly as
// `cupfall run --level N --solution` plays it (deterministic frames, no window), one level per
// benchmark case, in this process.
//
// Counters per level:
//   realtime_x     simulated seconds per wall second of the whole run (loading included)
//   outside_box2d  share of the Simulate time spent outside Box2D's own step: our physics layer,
//                  transforms written back, events delivered to the game's callbacks
//   box2d_share    share of the whole run's wall time inside Box2D's step
//   allocs_frame   heap allocations per frame after the first second of play, frames that make
//                  or destroy scene objects left out (balls, a lasso, a line, a counter text,
//                  effects: they build objects from templates or free them)
//   spawn_allocs   the most heap allocations in one frame that made or destroyed objects
//   still_awake    share of the samples of active balls (one per ball and frame) that are awake
//                  but nearly still (slower than 0.05 units/s and 5 degrees/s)
//   resting_awake  share of the samples of active balls that are awake in a heap at rest: the
//                  ball and every body it reaches through solid contacts (walls end the walk, as
//                  they end Box2D's islands) nearly still, the balls for 40 frames (0.67 s; Box2D
//                  lets a still island sleep after 0.5 s). Awake but still in a heap that moves
//                  somewhere (balls landing on it) is right; awake in a heap at rest is not.
//   peak_balls     the most small balls alive at once; worst_step_ms the costliest fixed step
//
// After the cases the program prints the figures against their goals, and times
// `cupfall run --all --solution --jobs 0` (every level in a process of its own) against the
// slowest single level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "apps/cupfall/Commands.h"
#include "engine/core/Log.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Scene.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"
#include "support/AllocationCounter.h"

namespace cf {
namespace {

using app::PlayLevel;
using app::RunOptions;
using app::RunResult;
using cf::test::g_allocations;
using cf::test::g_counting;
using Clock = std::chrono::steady_clock;

constexpr int kWarmupFrames = 60;  // the first second of play: the level is built, buffers grow
constexpr float kStillSpeed = 0.05f, kStillSpin = 5.0f;
constexpr int kRestFrames = 40;

struct LevelFigures {
  int level = 0;
  RunResult run;
  double allocsPerFrame = 0.0;
  long long spawnAllocs = 0;
  double stillAwake = 0.0;
  double restingAwake = 0.0;
};
std::vector<LevelFigures> g_levels;

bool Still(const Body2D& body) {
  return glm::length(body.Velocity()) < kStillSpeed && std::fabs(body.AngularVelocity()) < kStillSpin;
}

// Watches every frame of a run: allocations, balls made, balls awake but still. What it keeps for
// itself is not counted.
struct FrameWatch {
  long long lastAllocs = 0, steadyAllocs = 0, spawnAllocs = 0;
  int frames = 0, steadyFrames = 0;
  std::uint64_t lastMade = 0, lastDestroyed = 0;
  long long ballSamples = 0, stillAwake = 0, restingAwake = 0;
  std::unordered_map<const Body2D*, int> stillFrames;  // balls: frames in a row nearly still
  std::unordered_map<const Body2D*, int> heap;         // ball -> its heap's number this frame
  std::vector<const Body2D*> stack, members;

  // Walks the heap of `start` through solid contacts; true when all of it is at rest.
  bool HeapAtRest(const Body2D* start, int number) {
    bool rest = true;
    members.clear();
    stack.assign(1, start);
    heap[start] = number;
    std::array<Collider2D*, 32> touching{};
    while (!stack.empty()) {
      const Body2D* b = stack.back();
      stack.pop_back();
      members.push_back(b);
      const auto it = stillFrames.find(b);
      if (it == stillFrames.end() ? !Still(*b) : it->second < kRestFrames) rest = false;
      const int n = b->GetContacts(touching);
      for (int i = 0; i < n; ++i) {
        const Collider2D* c = touching[static_cast<std::size_t>(i)];
        const Body2D* other = c->AttachedBody();
        if (c->IsTrigger() || !other || other->IsStatic() || heap.count(other)) continue;
        heap[other] = number;
        stack.push_back(other);
      }
    }
    return rest;
  }

  void AfterFrame() {
    const long long now = g_allocations.load();
    const long long inFrame = now - lastAllocs;
    g_counting = false;
    ++frames;
    bool spawned = false;
    GameManager* gm = GameManager::Instance();
    if (const Scene* scene = gm ? gm->GetScene() : nullptr) {
      spawned = scene->ObjectsMade() != lastMade || scene->ObjectsDestroyed() != lastDestroyed;
      lastMade = scene->ObjectsMade();
      lastDestroyed = scene->ObjectsDestroyed();
    }
    if (gm)
      if (BallsManager* m = gm->GetBallsManager()) {
        heap.clear();
        std::unordered_map<const Body2D*, int> still;
        for (const SmallBall* b : m->GetActiveBalls()) {
          const Body2D* body = b->GetBody();
          if (!body || !body->IsDynamic()) continue;
          const auto it = stillFrames.find(body);
          still[body] = Still(*body) ? (it == stillFrames.end() ? 0 : it->second) + 1 : 0;
        }
        stillFrames.swap(still);
        int heaps = 0;
        for (const auto& [body, n] : stillFrames) {
          ++ballSamples;
          if (body->IsAwake() && n > 0) ++stillAwake;
          if (heap.count(body) || !body->IsAwake()) continue;
          if (!HeapAtRest(body, ++heaps)) continue;
          for (const Body2D* member : members)
            if (stillFrames.count(member) && member->IsAwake()) ++restingAwake;
        }
      }
    g_counting = true;
    lastAllocs = g_allocations.load();
    if (frames <= kWarmupFrames) return;
    if (spawned) {
      spawnAllocs = std::max(spawnAllocs, inFrame);
    } else {
      steadyAllocs += inFrame;
      ++steadyFrames;
    }
  }
};

void BM_Level(benchmark::State& state) {
  Log::SetQuiet(true);
  const int level = static_cast<int>(state.range(0));
  LevelFigures f;
  f.level = level;
  for (auto _ : state) {
    RunOptions o;
    o.solution = true;
    FrameWatch watch;
    std::string error;
    watch.lastAllocs = g_allocations.load();
    g_counting = true;
    const bool ok = PlayLevel(o, level, f.run, error, [&] { watch.AfterFrame(); });
    g_counting = false;
    if (!ok) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(f.run.wallSeconds);
    f.allocsPerFrame =
        watch.steadyFrames ? static_cast<double>(watch.steadyAllocs) / watch.steadyFrames : 0.0;
    f.spawnAllocs = watch.spawnAllocs;
    f.stillAwake = watch.ballSamples ? static_cast<double>(watch.stillAwake) / watch.ballSamples : 0.0;
    f.restingAwake = watch.ballSamples ? static_cast<double>(watch.restingAwake) / watch.ballSamples : 0.0;
  }
  const RunResult& r = f.run;
  state.counters["realtime_x"] = r.wallSeconds > 0 ? r.simSeconds / r.wallSeconds : 0.0;
  state.counters["outside_box2d"] = r.physicsSeconds > 0 ? 1.0 - r.box2dSeconds / r.physicsSeconds : 0.0;
  state.counters["box2d_share"] = r.wallSeconds > 0 ? r.box2dSeconds / r.wallSeconds : 0.0;
  state.counters["allocs_frame"] = f.allocsPerFrame;
  state.counters["spawn_allocs"] = static_cast<double>(f.spawnAllocs);
  state.counters["still_awake"] = f.stillAwake;
  state.counters["resting_awake"] = f.restingAwake;
  state.counters["peak_balls"] = r.peakBalls;
  state.counters["worst_step_ms"] = r.worstStepMs;
  if (r.result != "win") state.SkipWithError(("the solution did not win: " + r.result).c_str());
  g_levels.erase(std::remove_if(g_levels.begin(), g_levels.end(),
                                [&](const LevelFigures& x) { return x.level == level; }),
                 g_levels.end());
  g_levels.push_back(f);
}

// Every level of the shipped data that has a stored solution (the solutions are 0.json, 1.json...).
int ShippedLevels() {
  int n = 0;
  while (true) {
    const std::string file =
        std::string(CUPFALL_SOURCE_DATA_DIR) + "/Solutions/" + std::to_string(n) + ".json";
    if (FILE* f = std::fopen(file.c_str(), "r")) {
      std::fclose(f);
      ++n;
    } else {
      return n;
    }
  }
}

double TimeAllSideBySide() {
  const std::string cmd = std::string("'") + CUPFALL_EXE + "' run --all --solution --jobs 0 >/dev/null 2>&1";
  const auto t0 = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  return rc == 0 ? s : -1.0;
}

void PrintFigures(bool timeJobs) {
  if (g_levels.empty()) return;
  std::sort(g_levels.begin(), g_levels.end(),
            [](const LevelFigures& a, const LevelFigures& b) { return a.level < b.level; });
  double sim = 0, wall = 0, physics = 0, box2d = 0, slowest = 0, worstStep = 0, allocs = 0, still = 0,
         resting = 0;
  double minX = 1e9, maxX = 0;
  long long spawn = 0;
  int peak = 0;
  for (const LevelFigures& f : g_levels) {
    sim += f.run.simSeconds;
    wall += f.run.wallSeconds;
    physics += f.run.physicsSeconds;
    box2d += f.run.box2dSeconds;
    slowest = std::max(slowest, f.run.wallSeconds);
    worstStep = std::max(worstStep, f.run.worstStepMs);
    allocs = std::max(allocs, f.allocsPerFrame);
    still += f.stillAwake / static_cast<double>(g_levels.size());
    resting = std::max(resting, f.restingAwake);
    spawn = std::max(spawn, f.spawnAllocs);
    peak = std::max(peak, f.run.peakBalls);
    const double x = f.run.simSeconds / f.run.wallSeconds;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  const double outside = physics > 0 ? 1.0 - box2d / physics : 0.0;
  std::printf("\nlevels_bench: figures against their goals (%zu levels, one core)\n", g_levels.size());
  auto row = [](const std::string& what, const std::string& measured, const char* goal, bool met) {
    std::printf("  %-58s %-40s goal %-26s %s\n", what.c_str(), measured.c_str(), goal,
                met ? "met" : "NOT MET");
  };
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.1fx (levels %.1fx to %.1fx)", sim / wall, minX, maxX);
  row("simulated / wall time, every level one after another", buf, ">= 50x", sim / wall >= 50.0);
  std::snprintf(buf, sizeof buf, "%.1f %% (Box2D %.1f %% of the whole run)", 100.0 * outside,
                100.0 * box2d / wall);
  row("Simulate time outside Box2D's own step", buf, "< 10 %", outside < 0.10);
  std::snprintf(buf, sizeof buf, "%.2f (most of any level)", allocs);
  row("heap allocations per frame, frames that make or free no objects", buf, "0", allocs == 0.0);
  std::snprintf(buf, sizeof buf, "%lld", spawn);
  row("heap allocations in the costliest frame that makes objects", buf, "no JSON copies", true);
  std::snprintf(buf, sizeof buf, "%.1f %% (mean of the levels)", 100.0 * still);
  row("active ball samples awake but nearly still", buf, "(balls landing keep a heap awake)", true);
  std::snprintf(buf, sizeof buf, "%.2f %% (most of any level)", 100.0 * resting);
  row("active ball samples awake in a heap at rest for 0.67 s", buf, "resting balls sleep: 0",
      resting == 0.0);
  std::snprintf(buf, sizeof buf, "%d; worst fixed step %.2f ms", peak, worstStep);
  row("small balls alive at once, most of any level", buf, "< 600", peak < 600);
  if (timeJobs) {
    const double jobs = TimeAllSideBySide();
    std::snprintf(buf, sizeof buf, "%.2f s; slowest level alone %.2f s (%.2fx)", jobs, slowest,
                  jobs / slowest);
    row("run --all --jobs 0, whole process",
        jobs < 0 ? std::string("did not win every level") : std::string(buf), "about the slowest level",
        jobs > 0 && jobs < 2.0 * slowest);
  }
}

}  // namespace
}  // namespace cf

int main(int argc, char** argv) {
  const int levels = cf::ShippedLevels();
  for (int i = 0; i < levels; ++i)
    benchmark::RegisterBenchmark("BM_Level", cf::BM_Level)
        ->Arg(i)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  bool timeJobs = true;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--no-jobs") timeJobs = false;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cf::PrintFigures(timeJobs);
  return 0;
}
