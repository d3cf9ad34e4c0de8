// 1000 balls inside force fields: two fans, two magnets (one pulling, one pushing) and a suction
// zone over a box of balls, all from the shipped templates (the zone and the magnets made big
// enough to hold every ball). Each physics step the fields push
// every body inside them; the benchmark times that game side of a fixed step (every FixedUpdate
// but the physics step) against the physics step itself. Goal: under 10 % of the physics step.
//
// The fixed step is timed between a component that starts first and one that starts last; the
// physics runs in between as the game manager runs it (twice per 0.02 s step). Times are the
// thread's own running time.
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
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/SettingsStore.h"
#include "engine/runtime/Runtime.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/mechanics/ForceFields.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

using bench::g_physicsSeconds;
using bench::ThreadSeconds;
using bench::TimedStepper;

double g_stepStart = 0;
double g_stepSeconds = 0;

class StepStart final : public Component {
 public:
  void FixedUpdate() override { g_stepStart = ThreadSeconds(); }
};
class StepEnd final : public Component {
 public:
  void FixedUpdate() override { g_stepSeconds += ThreadSeconds() - g_stepStart; }
};
const Template& Load(const std::string& path) {
  return bench::LoadOrExit("fields_bench", path);
}

struct Result {
  int steps = 0;
  int inside = 0;  // bodies in the fields' lists at the end (a body in two fields counts twice)
  double meanGameMs = 0;
  double meanPhysicsMs = 0;
  double ratio = 0;
};

Result RunFields() {
  bench::StartGameOnce("fields-bench");

  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  Scene& s = runtime.NewScene("Bench");
  Physics2D::SetGravity(Vec2(0, -8));
  Random::InitState(7);
  s.CreateObject("StepStart")->AddComponent<StepStart>();
  Instantiate(s, Load("Templates/Balls/BallsMaterialManager"));
  BallsManager* balls = Instantiate(s, Load("Templates/Balls/BallsManager"))->GetComponent<BallsManager>();
  GameManager* gm = s.CreateObject("GameManager")->AddComponent<GameManager>();
  gm->SetEnabled(false);
  gm->ballsManager = balls;

  auto wall = [&](Vec2 pos, Vec2 size) {
    SceneObject* o = s.CreateObject("Wall");
    o->GetTransform().SetPosition(Vec3(pos, 0));
    o->AddComponent<BoxCollider2D>()->SetSize(size);
  };
  // A box 36 wide and 40 high.
  wall(Vec2(0, -1), Vec2(38, 1));
  wall(Vec2(0, 41), Vec2(38, 1));
  wall(Vec2(-18.5f, 20), Vec2(1, 42));
  wall(Vec2(18.5f, 20), Vec2(1, 42));
  auto place = [&](const char* tpl, Vec2 at, float degrees = 0.0f) {
    return Instantiate(s, Load(std::string("Templates/Mechanics/") + tpl), Vec3(at, 0),
                       math::Euler(Vec3(0, 0, degrees)));
  };
  std::vector<Fan*> fans;
  std::vector<Magnet*> magnets;
  fans.push_back(place("Fan", Vec2(-9, 1.2f))->GetComponent<Fan>());
  fans.push_back(place("Fan", Vec2(9, 1.2f))->GetComponent<Fan>());
  for (Fan* f : fans) f->force = 3.0f;
  magnets.push_back(place("Magnet", Vec2(-8, 24))->GetComponent<Magnet>());
  magnets.push_back(place("Magnet", Vec2(8, 24))->GetComponent<Magnet>());
  magnets[1]->isMagnetic = false;
  SuctionZone* suction = place("SuctionZone", Vec2(0, 14))->GetComponent<SuctionZone>();
  // The suction zone over the whole box and the magnets over its halves: every ball is in at
  // least one field, most in two or three.
  suction->GetComponent<CircleCollider2D>()->SetRadius(30.0f);
  suction->suctionForce = 2.0f;
  for (Magnet* m : magnets) m->GetComponent<CircleCollider2D>()->SetRadius(12.0f);
  s.CreateObject("Physics")->AddComponent<TimedStepper>();
  s.CreateObject("StepEnd")->AddComponent<StepEnd>();

  const auto styles = BallsManager::ObtainSelectedBallStyles();
  const auto& layers = BallLayersUtil::ObtainOnlyBallLayers();
  const Template& ball = Load("Templates/Balls/SmallBall");
  for (int i = 0; i < 1000; ++i) {
    const Vec3 p(-16.0f + static_cast<float>(i % 30) * 1.1f, 2.0f + static_cast<float>(i / 30) * 1.1f, 0);
    SmallBall* b = balls->CreateBall(ball, nullptr, p);
    b->Init(BallsManager::RandomStyle(styles), layers[static_cast<std::size_t>(i % 2)]);
  }

  // Half a second to settle into the fields, then 300 timed steps.
  for (int f = 0; f < 30; ++f) runtime.Tick();
  const std::int64_t from = runtime.GetClock().fixedStepCount;
  g_physicsSeconds = 0;
  g_stepSeconds = 0;
  for (int f = 0; f < 300; ++f) runtime.Tick();
  Result r;
  r.steps = static_cast<int>(runtime.GetClock().fixedStepCount - from);
  for (Fan* f : fans) r.inside += f->BodiesInColumn();
  for (Magnet* m : magnets) r.inside += m->BodiesInside();
  r.inside += suction->BodiesInside();
  if (r.steps > 0) {
    r.meanPhysicsMs = g_physicsSeconds * 1e3 / r.steps;
    r.meanGameMs = (g_stepSeconds - g_physicsSeconds) * 1e3 / r.steps;
    r.ratio = r.meanPhysicsMs > 0 ? r.meanGameMs / r.meanPhysicsMs : 0;
  }
  return r;
}

void BM_ForceFieldsWith1000Balls(benchmark::State& state) {
  Result r;
  for (auto _ : state) r = RunFields();
  state.counters["game_ms_per_step"] = r.meanGameMs;
  state.counters["physics_ms_per_step"] = r.meanPhysicsMs;
  state.counters["game_share"] = r.ratio;
  state.counters["bodies_in_fields"] = r.inside;
}
BENCHMARK(BM_ForceFieldsWith1000Balls)->Unit(benchmark::kMillisecond)->Iterations(2);

void Summary() {
  const Result r = RunFields();
  std::printf(
      "\nforce fields, 1000 balls: %d bodies in the fields' lists over %d steps; per step the fields' side "
      "%.3f ms, the physics step %.2f ms: %.1f %% (goal under 10 %%)\n",
      r.inside, r.steps, r.meanGameMs, r.meanPhysicsMs, r.ratio * 100.0);
}

}  // namespace
}  // namespace cf

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  cf::Summary();
  return 0;
}
