// The parts of the window that both back ends (SDL2 on the desktop, html5 in a browser) share:
// the pointer queue and its input source, and drawing the attached runtime's scene.
#include "engine/platform/Window.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Runtime.h"

namespace cf {

class Window::Source final : public InputSource {
 public:
  explicit Source(Window* w) : _w(w) { ++_w->_sources; }
  ~Source() override { --_w->_sources; }
  void Poll(std::int64_t, std::vector<PointerEvent>& out) override {
    _w->PumpEvents();
    out.insert(out.end(), _w->_pending.begin(), _w->_pending.end());
    _w->_pending.clear();
  }
  bool HoverPosition(Vec2& p) const override {
    if (!_w->_hasHover) return false;
    p = _w->_hover;
    return true;
  }
  void PollKeyboard(std::vector<KeyboardEvent>& out) override {
    out.insert(out.end(), _w->_pendingKeys.begin(), _w->_pendingKeys.end());
    _w->_pendingKeys.clear();
  }

 private:
  Window* _w;
};

Vec2 Window::FingerPixels(float x, float y) const {
  return {x * static_cast<float>(_drawableW), (1.0f - y) * static_cast<float>(_drawableH)};
}

Vec2 Window::ToPixels(float x, float y) const {
  const float sx = _windowW > 0 ? static_cast<float>(_drawableW) / static_cast<float>(_windowW) : 1.0f;
  const float sy = _windowH > 0 ? static_cast<float>(_drawableH) / static_cast<float>(_windowH) : 1.0f;
  // Windows and pages count y down from the top; the game counts it up from the bottom.
  return {x * sx, static_cast<float>(_drawableH) - y * sy};
}

void Window::Queue(PointerEvent::Kind kind, Vec2 p) {
  // Without a source (input from a replay) nobody drains the queue.
  if (_sources > 0) _pending.push_back(PointerEvent{kind, p});
  _hover = p;
  _hasHover = true;
}

void Window::QueueKey(KeyboardEvent::Kind kind, const char* text) {
  if (_sources == 0) return;
  KeyboardEvent k;
  k.kind = kind;
  if (text) k.text = text;
  _pendingKeys.push_back(std::move(k));
}

void Window::Attach(Runtime& runtime) {
  _frameStartSub = runtime.FrameStart.Subscribe([this] { PumpEvents(); });
  _pipeline = std::make_unique<RenderPipeline>(&runtime, _device.get());
  _pipeline->present = [this] {
    _device->Present(_drawableW, _drawableH);
    Swap();
  };
}

void Window::Detach() {
  _frameStartSub.Reset();
  _pipeline.reset();
}

std::unique_ptr<InputSource> Window::CreateInputSource() {
  return std::make_unique<Source>(this);
}

}  // namespace cf
