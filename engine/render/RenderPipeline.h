#pragma once
// Drives drawing from the runtime's AfterLateUpdate hook: every enabled camera of the active scene
// (in increasing depth) becomes a frame plan, then the screen-space overlay is drawn on top, then
// the frame is presented. Without a device (headless runs, tests) the plans are still built, so
// batching and statistics can be checked with no GL at all.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/FramePlan.h"
#include "engine/render/RenderDevice.h"

namespace cf {

class Runtime;
class Scene;

class RenderPipeline {
 public:
  // Subscribes to `runtime`'s AfterLateUpdate when given; `device` may be null.
  RenderPipeline(Runtime* runtime, RenderDevice* device);
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  // The pipeline of the window (or the most recent live one), or null.
  static RenderPipeline* Current();

  // Draws one frame of `scene` at the screen size.
  void Render(Scene& scene);

  // Raised every frame before the overlay is drawn, with the list cleared: the UI fills it.
  Event<DrawList2D&> BuildOverlay;
  // Raised right after BuildOverlay: what must cover every canvas (the program's own overlays).
  Event<DrawList2D&> BuildTopOverlay;
  // Called after a frame was drawn (the window swaps buffers here).
  std::function<void()> present;

  // Saves the last drawn frame as a PNG. False with `error` when there is no device or no frame.
  bool SaveScreenshot(const std::string& file, std::string* error = nullptr);
  // Saves the frame after it is drawn at the end of the current frame.
  void RequestScreenshot(std::string file) { _screenshotRequest = std::move(file); }

  const RenderStats& Stats() const { return _stats; }
  // The plans of the last frame, one per camera drawn.
  const std::vector<std::unique_ptr<FramePlan>>& Plans() const { return _plans; }
  RenderDevice* Device() const { return _device; }

  bool enabled = true;
  // Wait for the GPU each frame so that Stats().finishMs is the drawing time (benchmarks).
  bool measureGpu = false;
  Vec3 lightDirection{-0.45f, 0.65f, -0.6f};  // towards the light

 private:
  Runtime* _runtime;
  RenderDevice* _device;
  Subscription _subscription;
  FrameBuilder _builder;
  std::vector<std::unique_ptr<FramePlan>> _plans;
  std::vector<class Camera*> _cameras;
  DrawList2D _overlay;
  RenderStats _stats;
  std::string _screenshotRequest;
  bool _drawn = false;
  RenderPipeline* _previous = nullptr;
};

}  // namespace cf
