// Per-frame cost of tweens and of the UI: many objects each with a looping move, many looping
// sequences, and a panel of a few hundred UI elements laid out and drawn into the overlay list.
#include <benchmark/benchmark.h>

#include "engine/EngineTypes.h"
#include "engine/render/DrawList2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiRenderer.h"

using namespace cf;

namespace {

// Passed for both time arguments of Tick, so each iteration advances the tweens by the same step
// however long it really takes.
constexpr double kFrame = 1.0 / 60.0;

void BM_TweensPerFrame(benchmark::State& state) {
  RegisterEngineTypes();
  Runtime rt;
  Scene& s = rt.NewScene("Bench");
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    Transform& t = s.CreateObject("Ball")->GetTransform();
    // Durations rise by 1 ms per object, from 1 s at i = 0 to 1.999 s at i = 999, so the tweens
    // drift apart instead of all turning round on the same frame.
    Tweens::LocalMoveX(t, 5.0f, 1.0f + 0.001f * i).SetLoops(-1, LoopType::Yoyo);
  }
  TweenManager& m = TweenManager::Of(s);
  std::int64_t frame = 10;
  // Ticks the manager directly rather than through rt.Tick(), which keeps the other systems of the
  // runtime out of the figure.
  for (auto _ : state) m.Tick(kFrame, kFrame, frame++);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweensPerFrame)->Arg(1000)->Arg(10000);

void BM_SequencesPerFrame(benchmark::State& state) {
  RegisterEngineTypes();
  Runtime rt;
  Scene& s = rt.NewScene("Bench");
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    Transform& t = s.CreateObject("Cup")->GetTransform();
    Sequence q = Tweens::NewSequence();
    // One pass lasts 0.07 + 0.14 + 0.07 = 0.28 s, about 17 frames of kFrame, so step changes, the
    // callback and the restart all recur during the run.
    q.Append(Tweens::Scale(t, Vec3(1.1f, 0.95f, 1), 0.07f))
        .Append(Tweens::Scale(t, Vec3(0.95f, 1.05f, 1), 0.14f))
        .Append(Tweens::Scale(t, Vec3(1.0f), 0.07f))
        .AppendCallback([] {});
    q.SetLoops(-1);
  }
  TweenManager& m = TweenManager::Of(s);
  std::int64_t frame = 10;
  for (auto _ : state) m.Tick(kFrame, kFrame, frame++);
  // An item is one whole sequence, not each of the three scales inside it.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequencesPerFrame)->Arg(1000);

void BM_UiPanelLayoutAndDraw(benchmark::State& state) {
  RegisterEngineTypes();
  Runtime rt;
  Scene& s = rt.NewScene("Bench");
  SceneObject* c = s.CreateObject("Canvas");
  c->AddComponent<RectTransform>();
  c->AddComponent<Canvas>()->SetScreen({1080, 1920}, UiRect{0, 0, 1080, 1920});
  SceneObject* grid = s.CreateObject("Grid", &c->GetTransform());
  auto* gr = grid->AddComponent<RectTransform>();
  gr->Stretch();
  grid->AddComponent<GridLayoutGroup>()->cellSize = Vec2(100, 100);
  // Each tile carries an Image and a child with a Text, so 100 tiles give 200 graphics, with
  // labels from "0" to "99".
  for (int i = 0; i < 100; ++i) {
    SceneObject* tile = s.CreateObject("Tile", &grid->GetTransform());
    tile->AddComponent<RectTransform>();
    tile->AddComponent<Image>();
    SceneObject* label = s.CreateObject("Label", &tile->GetTransform());
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<Text>()->text = std::to_string(i);
  }
  DrawList2D list;
  UiRenderer& ui = s.System<UiRenderer>();
  for (auto _ : state) {
    // The list is reused, so it must be emptied or it would grow with every iteration. The tree
    // itself never changes here: the figure is that of a static panel.
    list.Clear();
    ui.Draw(list);
    benchmark::DoNotOptimize(list.Vertices().data());
  }
}
BENCHMARK(BM_UiPanelLayoutAndDraw);

}  // namespace

BENCHMARK_MAIN();
