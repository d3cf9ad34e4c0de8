#pragma once
// The GL half of drawing: executes frame plans and screen-space draw lists with OpenGL 3.3 core
// (or OpenGL ES 3.0). Meshes, textures and programs are uploaded lazily when first drawn and again
// when their version changes; what has not been drawn for a while is released.
//
// Frames are drawn into an offscreen target of the requested size (multisampled when asked), so a
// screenshot reads the same pixels with a window or without one; Present copies the target to the
// window's framebuffer.
//
// Needs a current GL context for its whole life (the window makes one).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

class FramePlan;
class DrawList2D;
struct ShaderInfo;

struct RenderStats {
  int drawCalls = 0;  // every draw command issued this frame, world and screen space
  int instances = 0;
  int triangles = 0;
  int cameras = 0;
  double buildMs = 0;   // CPU: collecting renderers and batching
  double submitMs = 0;  // CPU: issuing GL commands (uploads included)
  double driverMs = 0;  // the part of submitMs spent inside GL draw and upload calls
  double finishMs = 0;  // waiting for the GPU (with Mesa's software rasteriser, the drawing itself)
};

class RenderDevice {
 public:
  // `es`: the context is OpenGL ES 3.0 (GLSL "300 es"); `samples`: multisampling of the target.
  RenderDevice(bool es, int samples = 4);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  bool IsEs() const { return _es; }
  int Samples() const { return _samples; }

  // Starts a frame of `width` x `height` pixels; the target is remade when the size changes.
  void BeginFrame(int width, int height);
  void SetFrameUniforms(const Vec3& lightDirection, float time);
  void Execute(const FramePlan& plan);
  void ExecuteOverlay(const DrawList2D& list);
  // Resolves the target. Then Present copies it to framebuffer 0 at `width` x `height`.
  void EndFrame();
  void Present(int width, int height);
  // Blocks until the GPU is done (timing and read-back).
  void Finish();

  // The last finished frame as RGBA bytes, rows bottom to top.
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

  // Compiles and links every built-in shader; false with `error` naming the shader and GL's log.
  bool CompileAllShaders(std::string* error);

  // Statistics of the GL work of the current frame (draw calls and submit time).
  int FrameDrawCalls() const { return _drawCalls; }
  int FrameInstances() const { return _instances; }
  // Time spent inside GL's draw and upload calls this frame. A software driver transforms
  // vertices inside the draw calls, so this is the share of submit time that is the driver's.
  double FrameDriverMs() const { return _driverMs; }
  void ResetFrameCounters() {
    _drawCalls = 0;
    _instances = 0;
    _driverMs = 0;
  }

  // GL's version and renderer strings.
  std::string Description() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _es;
  int _samples;
  int _drawCalls = 0, _instances = 0;
  double _driverMs = 0;
};

}  // namespace cf
