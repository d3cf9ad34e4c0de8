// What one drawn point costs: BorderObject::AddPoint on lines of 50, 200 and 500 points, with the
// tube mesh rebuilt and the collision band rebuilt and split into Box2D pieces (a query right after
// the point makes the physics world rebuild the shape, as the next step would). The counter
// "allocs/point" is the number of heap allocations per added point once the work lists have grown.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/core/SessionData.h"
#include "game/drawing/BorderDrawLogic.h"
#include "game/drawing/BorderObject.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "support/AllocationCounter.h"

namespace {
using cf::test::g_allocations;
using cf::test::g_counting;

using namespace cf;

// A gently winding stroke, 0.6 between points, as a finger draws it.
Vec2 StrokePoint(int i) {
  const float t = static_cast<float>(i);
  return {0.6f * t * 0.95f, 3.0f * std::sin(t * 0.06f)};
}

void ForceShapeRebuild() {
  Collider2D* hit[1];
  Physics2D::OverlapPoint(Vec2(-1000.0f, -1000.0f), hit);
}

void BM_AddPoint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kGrowBy = 16;
  RegisterGameTypes();
  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  runtime.NewScene("Bench");
  PhysicsSettings::Current();
  std::string error;
  const Template* t = TemplateLibrary::Load("Templates/Drawing/Border", &error);
  if (!t) {
    state.SkipWithError(error.c_str());
    return;
  }
  BorderObject* border = Instantiate(*t)->GetComponent<BorderObject>();
  border->Init(StrokePoint(0));
  for (int i = 0; i < n; ++i) border->AddPoint(StrokePoint(i));
  ForceShapeRebuild();
  // Warm-up: one full grow-and-trim cycle sizes every work list for the longest line measured.
  for (int i = 0; i < kGrowBy; ++i) border->AddPoint(StrokePoint(n + i));
  ForceShapeRebuild();
  border->CutWithoutEffect(n + 4);
  ForceShapeRebuild();

  long allocations = 0;
  long points = 0;
  int next = n;
  for (auto _ : state) {
    g_allocations = 0;
    g_counting = true;
    border->AddPoint(StrokePoint(next++));
    ForceShapeRebuild();
    g_counting = false;
    allocations += g_allocations;
    ++points;
    if (border->GetPointsAmount() >= n + 4 + kGrowBy) {
      state.PauseTiming();
      border->CutWithoutEffect(n + 4);
      ForceShapeRebuild();
      next = n;
      state.ResumeTiming();
    }
  }
  state.counters["allocs/point"] = static_cast<double>(allocations) / static_cast<double>(points);
  state.counters["vertices"] = border->volumeRenderer->VertexCount();
  std::vector<PolygonCollider2D*> colliders;
  border->GetObject()->GetComponents(colliders);
  int pieces = 0;
  for (PolygonCollider2D* c : colliders) pieces += c->Enabled() ? c->ShapeCount() : 0;
  state.counters["box2dPieces"] = pieces;
}
BENCHMARK(BM_AddPoint)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// The tube alone: how much of a point is the mesh.
void BM_TubeOnly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RegisterGameTypes();
  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  runtime.NewScene("Bench");
  SceneObject* o = runtime.ActiveScene()->CreateObject("Tube");
  auto* tube = o->AddComponent<VolumeLineRenderer>();
  std::vector<Vec2> points;
  for (int i = 0; i < n; ++i) points.push_back(StrokePoint(i));
  tube->UpdateMesh(points, 4, 2);
  long allocations = 0, calls = 0;
  for (auto _ : state) {
    g_allocations = 0;
    g_counting = true;
    tube->UpdateMesh(points, 4, 2);
    g_counting = false;
    allocations += g_allocations;
    ++calls;
  }
  state.counters["allocs/call"] = static_cast<double>(allocations) / static_cast<double>(calls);
}
BENCHMARK(BM_TubeOnly)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

// The whole way of a drawn point: a drag event in screen pixels, the camera, the spacing walk,
// the path test and the anchor query into the shared buffers, then the point itself.
void BM_DragPoint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  constexpr int kGrowBy = 16;
  RegisterGameTypes();
  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  Scene& scene = runtime.NewScene("Bench");
  PhysicsSettings::Current();
  SceneObject* camObj = scene.CreateObject("Camera");
  camObj->SetTag("MainCamera");
  camObj->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
  Camera* camera = camObj->AddComponent<Camera>();
  camera->orthographicSize = 400.0f;  // the whole long line stays on screen
  // Walls beside the path, so the queries have something to look at.
  for (int i = 0; i < 40; ++i) {
    SceneObject* wall = scene.CreateObject("Wall");
    wall->GetTransform().SetPosition(Vec3(-150.0f + 8.0f * i, (i % 2 ? 6.0f : -6.0f), 0.0f));
    wall->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
    wall->AddComponent<BoxCollider2D>()->SetSize(Vec2(3, 1));
  }
  SessionData session;
  session.SetBorderPhaseState(BorderPhaseState::Draw);
  BorderDrawLogic* logic = scene.CreateObject("Drawing")->AddComponent<BorderDrawLogic>();
  logic->borderTemplate = TemplateRef("Templates/Drawing/Border");
  logic->Init(session);

  PointerEventData e;
  auto screen = [&](Vec2 w) {
    const Vec3 s = camera->WorldToScreenPoint(Vec3(w, 0.0f));
    return Vec2(s.x, s.y);
  };
  auto nextFinger = [&](int i) {
    BorderObject* b = logic->CurrentBorder();
    const float angle = 0.35f * std::sin(0.05f * static_cast<float>(i));
    return b->GetLastPoint() + Vec2(std::cos(angle), std::sin(angle)) * 0.65f;
  };
  e.position = screen(Vec2(-150.0f, 0.0f));
  logic->OnPointerDown(e);
  BorderObject* border = logic->CurrentBorder();
  if (!border) {
    state.SkipWithError("no border");
    return;
  }
  int i = 0;
  while (border->GetPointsAmount() < n + kGrowBy) {
    e.position = screen(nextFinger(i++));
    logic->OnDrag(e);
  }
  ForceShapeRebuild();
  border->CutWithoutEffect(n);
  ForceShapeRebuild();

  long allocations = 0, points = 0;
  for (auto _ : state) {
    e.position = screen(nextFinger(i++));
    g_allocations = 0;
    g_counting = true;
    logic->OnDrag(e);
    ForceShapeRebuild();
    g_counting = false;
    allocations += g_allocations;
    ++points;
    if (border->GetPointsAmount() >= n + kGrowBy) {
      state.PauseTiming();
      border->CutWithoutEffect(n);
      ForceShapeRebuild();
      state.ResumeTiming();
    }
  }
  state.counters["allocs/point"] = static_cast<double>(allocations) / static_cast<double>(points);
  state.counters["points"] = border->GetPointsAmount();
}
BENCHMARK(BM_DragPoint)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
