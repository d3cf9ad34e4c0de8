// Frame cost of the renderer on a level-like scene, drawn offscreen at 540 x 960 with the real GL
// path: N instanced small balls (each with its own colour through a property block), 20 tube
// meshes of 100 points and a text label.
//
// Counters per frame (means over the run):
//   draw_calls  - GL draw calls; must stay the same for 250, 1000 and 4000 balls
//   build_ms    - CPU time collecting renderers and batching them (our code)
//   submit_ms   - CPU time issuing GL commands, uploads included (our code plus the driver's)
//   driver_ms   - the part of submit_ms spent inside GL's draw and upload calls: Mesa's software
//                 OpenGL transforms every vertex there, so this is the software pipeline's time
//   raster_ms   - time waiting for the GPU at the end of the frame: the rasteriser's own work
//   cpu_ms      - our CPU time per frame: build_ms + submit_ms - driver_ms
// The "NoGpu" runs build the same plans with no device: the CPU cost alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/EngineTypes.h"
#include "engine/math/Random.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "support/OffscreenWindow.h"

namespace cf {
namespace {

MeshPtr Tube(Rng& rng, int points, float radius, int sides) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vec3> v;
  std::vector<std::uint32_t> t;
  Vec2 p(rng.Range(-4.0f, 4.0f), rng.Range(-7.0f, 7.0f));
  float heading = rng.Range(0.0f, 360.0f);
  for (int k = 0; k < points; ++k) {
    heading += rng.Range(-8.0f, 8.0f);
    const Vec2 d(std::cos(heading * kDeg2Rad), std::sin(heading * kDeg2Rad));
    p += d * 0.08f;
    const Vec2 n = math::Perpendicular(d);
    for (int s = 0; s < sides; ++s) {
      const float a = 2.0f * kPi * s / sides;
      v.emplace_back(p.x + n.x * std::cos(a) * radius, p.y + n.y * std::cos(a) * radius,
                     std::sin(a) * radius);
    }
  }
  for (int k = 0; k + 1 < points; ++k)
    for (int s = 0; s < sides; ++s) {
      const std::uint32_t a = static_cast<std::uint32_t>(k * sides + s),
                          b = static_cast<std::uint32_t>(k * sides + (s + 1) % sides);
      const std::uint32_t up = static_cast<std::uint32_t>(sides);
      t.insert(t.end(), {a, b, a + up, b, b + up, a + up});
    }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

struct BenchScene {
  std::vector<Transform*> balls;
  std::vector<Vec3> home;
};

void Build(Runtime& rt, int ballCount, BenchScene& out) {
  Scene& scene = rt.NewScene("RenderBench");
  SceneObject* c = scene.CreateObject("Camera");
  c->SetTag("MainCamera");
  c->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
  c->AddComponent<Camera>()->orthographicSize = 8.0f;
  MeshPtr sphere = Mesh::CreateSphere(0.5f, 16, 12);
  auto ballMat = std::make_shared<Material>(Shader::Find("Toon"));
  ballMat->SetFloat("_Glossiness", 0.5f);
  Rng rng(11);
  out.balls.clear();
  out.home.clear();
  for (int i = 0; i < ballCount; ++i) {
    SceneObject* b = scene.CreateObject("SmallBall");
    const Vec3 p(rng.Range(-4.3f, 4.3f), rng.Range(-7.5f, 7.5f), 0.0f);
    b->GetTransform().SetLocalPosition(p);
    b->GetTransform().SetLocalScale(Vec3(0.3f));
    b->AddComponent<MeshFilter>()->mesh = sphere;
    auto* r = b->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(ballMat);
    PropertyBlock block;
    block.SetColor("_ILightColor", Color::FromHSV(rng.Value(), 0.7f, 1.0f));
    block.SetColor("_IShadowColor", Color::FromHSV(rng.Value(), 0.7f, 0.6f));
    r->SetPropertyBlock(block);
    out.balls.push_back(&b->GetTransform());
    out.home.push_back(p);
  }
  auto tubeMat = std::make_shared<Material>(Shader::Find("Toon"));
  tubeMat->state.cull = CullMode::Off;
  for (int i = 0; i < 20; ++i) {
    SceneObject* o = scene.CreateObject("Border");
    o->AddComponent<MeshFilter>()->mesh = Tube(rng, 100, 0.2f, 8);
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(tubeMat);
  }
  SceneObject* label = scene.CreateObject("Counter");
  label->GetTransform().SetLocalPosition(Vec3(0, 6, -1));
  auto* text = label->AddComponent<TextMesh>();
  text->text = "25 LEFT";
  text->fontSize = 1.0f;
}

// Balls move every frame, as they do under physics, so every transform is recomputed.
void Move(BenchScene& s, std::int64_t frame) {
  const float t = static_cast<float>(frame) * 0.05f;
  for (std::size_t i = 0; i < s.balls.size(); ++i)
    s.balls[i]->SetLocalPosition(s.home[i] + Vec3(0.1f * std::sin(t + i), 0.1f * std::cos(t + i * 0.7f), 0));
}

// One window for every run, opened on first use and closed by main before the program exits: a
// window left to the exit handlers would be torn down after SDL's video system is gone.
std::unique_ptr<Window> g_window;
bool g_windowTried = false;

Window* SharedWindow() {
  if (!g_windowTried) {
    g_windowTried = true;
    std::string err;
    g_window = test::OpenOffscreenWindow(540, 960, 0, &err);
    if (!g_window)
      std::fprintf(stderr, "render_bench: %s\n", err.c_str());
    else
      std::fprintf(stderr, "render_bench: %s\n", g_window->Description().c_str());
  }
  return g_window.get();
}

void Report(benchmark::State& state, double build, double submit, double driver, double raster,
            int drawCalls) {
  const double n = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = drawCalls;
  state.counters["build_ms"] = build / n;
  state.counters["submit_ms"] = submit / n;
  state.counters["driver_ms"] = driver / n;
  state.counters["raster_ms"] = raster / n;
  state.counters["cpu_ms"] = (build + submit - driver) / n;
}

void BM_RenderFrame(benchmark::State& state) {
  RegisterEngineTypes();
  Window* win = SharedWindow();
  if (!win) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  Runtime rt;
  rt.GetClock().SetDeterministic(true);
  win->Attach(rt);
  RenderPipeline& p = *win->Pipeline();
  p.measureGpu = true;
  BenchScene scene;
  Build(rt, static_cast<int>(state.range(0)), scene);
  for (int i = 0; i < 5; ++i) rt.Tick();  // warm-up: uploads, shader compiles, buffer growth
  double build = 0, submit = 0, driver = 0, raster = 0;
  std::int64_t frame = 0;
  for (auto _ : state) {
    Move(scene, ++frame);
    rt.Tick();
    build += p.Stats().buildMs;
    submit += p.Stats().submitMs;
    driver += p.Stats().driverMs;
    raster += p.Stats().finishMs;
  }
  Report(state, build, submit, driver, raster, win->Device().FrameDrawCalls());
  win->Detach();  // the window outlives this runtime
}

void BM_RenderFrameNoGpu(benchmark::State& state) {
  RegisterEngineTypes();
  Screen::SetSize(540, 960);
  Runtime rt;
  rt.GetClock().SetDeterministic(true);
  RenderPipeline p(&rt, nullptr);
  BenchScene scene;
  Build(rt, static_cast<int>(state.range(0)), scene);
  for (int i = 0; i < 5; ++i) rt.Tick();
  double build = 0;
  std::int64_t frame = 0;
  for (auto _ : state) {
    Move(scene, ++frame);
    rt.Tick();
    build += p.Stats().buildMs;
  }
  Report(state, build, 0, 0, 0, p.Stats().drawCalls);
}

BENCHMARK(BM_RenderFrame)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameNoGpu)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

void CloseSharedWindow() {
  g_window.reset();
}

}  // namespace cf

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cf::CloseSharedWindow();
  return 0;
}
