/*
 * Turns the active scene into one drawn frame after each late update. Render copies and sorts the
 * scene's cameras, has the builder fill one plan per camera from the same renderer list, then lets
 * event subscribers fill the overlay. Statistics up to that point need no device; with one, the
 * plans are executed in camera order, the overlay goes on top, and the frame is ended before any
 * screenshot and the present callback. Pipelines also form a chain, in which the newest becomes
 * current and hands back to its predecessor when destroyed.
 */
#include "engine/render/RenderPipeline.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace cf {
namespace {
RenderPipeline* g_current = nullptr;
double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

RenderPipeline::RenderPipeline(Runtime* runtime, RenderDevice* device) : _runtime(runtime), _device(device) {
  _previous = g_current;
  g_current = this;
  if (_runtime)
    _subscription = _runtime->AfterLateUpdate.Subscribe([this] {
      if (Scene* s = _runtime->ActiveScene()) Render(*s);
    });
}

RenderPipeline::~RenderPipeline() {
  if (g_current == this) g_current = _previous;
}

RenderPipeline* RenderPipeline::Current() {
  return g_current;
}

void RenderPipeline::Render(Scene& scene) {
  if (!enabled) return;
  const auto start = std::chrono::steady_clock::now();
  // Cleared after the enabled check, so a disabled pipeline keeps the figures of its last frame.
  _stats = RenderStats{};
  _cameras.clear();
  const std::vector<Renderer*>* renderers = nullptr;
  if (RenderList* list = scene.FindSystem<RenderList>()) {
    _cameras = list->Cameras();
    renderers = &list->Renderers();
  }
  // The sort works on a copy, leaving the scene's list in enabling order. It is stable, so equal
  // depths keep that order: depths 1, 0, 0 draw as second, third, first.
  std::stable_sort(_cameras.begin(), _cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  while (_plans.size() < _cameras.size()) _plans.push_back(std::make_unique<FramePlan>());
  static const std::vector<Renderer*> none;
  for (std::size_t i = 0; i < _cameras.size(); ++i) {
    _builder.Begin(CameraView::FromCamera(*_cameras[i]), *_plans[i]);
    _builder.CollectAll(renderers ? *renderers : none);
    _builder.End();
    _stats.drawCalls += _plans[i]->DrawCalls();
    _stats.instances += _plans[i]->Instances();
    _stats.triangles += _plans[i]->Triangles();
  }
  _overlay.Clear();
  BuildOverlay.Raise(_overlay);
  BuildTopOverlay.Raise(_overlay);
  _stats.drawCalls += static_cast<int>(_overlay.Commands().size());
  _stats.cameras = static_cast<int>(_cameras.size());
  _stats.buildMs = MsSince(start);
  if (!_device) return;

  const auto submit = std::chrono::steady_clock::now();
  _device->ResetFrameCounters();
  _device->BeginFrame(Screen::Width(), Screen::Height());
  _device->SetFrameUniforms(lightDirection, Time::TimeSinceStart());
  for (std::size_t i = 0; i < _cameras.size(); ++i) _device->Execute(*_plans[i]);
  _device->ExecuteOverlay(_overlay);
  _device->EndFrame();
  // Taken before Finish, so waiting for the GPU is counted in finishMs and not here.
  _stats.submitMs = MsSince(submit);
  _stats.driverMs = _device->FrameDriverMs();
  if (measureGpu) {
    const auto wait = std::chrono::steady_clock::now();
    _device->Finish();
    _stats.finishMs = MsSince(wait);
  }
  // Must be set before the screenshot below, since SaveScreenshot refuses to run until a frame has
  // been drawn.
  _drawn = true;
  if (!_screenshotRequest.empty()) {
    std::string err;
    if (!SaveScreenshot(_screenshotRequest, &err)) Log::Error("Screenshot: " + err);
    // Cleared on failure too, so a bad path is logged once and not retried every frame.
    _screenshotRequest.clear();
  }
  if (present) present();
}

bool RenderPipeline::SaveScreenshot(const std::string& file, std::string* error) {
  if (!_device || !_drawn) {
    if (error) *error = file + ": no frame has been drawn (is there a window?)";
    return false;
  }
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!_device->ReadPixels(rgba, w, h)) {
    if (error) *error = file + ": cannot read the frame back";
    return false;
  }
  // Screenshots are opaque whatever the blending left in the alpha channel.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return WritePng(file, w, h, rgba, error);
}

}  // namespace cf
