#pragma once
// The real renderer for tests and benchmarks that draw: a window on SDL's offscreen driver
// (software OpenGL through Mesa, so no display is needed).
#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Runtime.h"

namespace cf::test {

// Null with `error` set where no GL context can be made (the caller skips).
inline std::unique_ptr<Window> OpenOffscreenWindow(int width, int height, int samples, std::string* error,
                                                   bool preferEs = false) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.offscreen = true;
  o.samples = samples;
  o.preferEs = preferEs;
  return Window::Open(o, error);
}

// Software GL is slow: the attached window draws no frame until DrawOneFrame asks for one.
inline void AttachDrawingOnRequest(Window& window, Runtime& runtime) {
  window.Attach(runtime);
  window.Pipeline()->enabled = false;
}

// Runs one frame with drawing on; the frame can then be saved or read back.
inline void DrawOneFrame(Window& window, Runtime& runtime) {
  window.Pipeline()->enabled = true;
  runtime.RunFrames(1);
  window.Pipeline()->enabled = false;
}

}  // namespace cf::test
