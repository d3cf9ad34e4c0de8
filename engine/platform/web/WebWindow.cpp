// The browser back end of the window: the page's canvas with a WebGL2 (OpenGL ES 3.0) context,
// through emscripten's html5 API.
//
// - Size: the canvas fills the space the page gives it (CSS pixels); its drawing buffer is that
//   size times the device pixel ratio, so a phone draws at its real resolution. The safe area
//   comes from the page's env(safe-area-inset-*) values, or from a "safe-area=top,bottom[,left,
//   right]" query parameter in CSS pixels to simulate a notch on a desktop browser.
// - Pointer: the first finger of a touch screen, or the left mouse button. The touch handlers
//   return true, so the browser neither scrolls, zooms nor sends the emulated mouse events that
//   would follow the touch; other fingers are ignored, as on the desktop.
// - Keys: typed characters and Backspace, Enter and Escape, for focused input fields.
// - A hidden tab (Hidden()) cuts off the gesture in progress and suspends audio; the caller stops
//   advancing the game until the tab shows again.
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Runtime.h"

namespace cf {
namespace {

constexpr const char* kCanvas = "#canvas";

// The JavaScript inside EM_JS is not C++: clang-format would break it ("===" into "== =").
// clang-format off
// Insets in CSS pixels: the query parameter when given, else what the page reports.
EM_JS(void, cupfall_web_safe_area_css, (float* out), {
  var v = [0, 0, 0, 0];
  var probe = document.getElementById("cupfall-safe-area");
  if (!probe) {
    probe = document.createElement("div");
    probe.id = "cupfall-safe-area";
    probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;" +
        "padding-top:env(safe-area-inset-top,0px);padding-bottom:env(safe-area-inset-bottom,0px);" +
        "padding-left:env(safe-area-inset-left,0px);padding-right:env(safe-area-inset-right,0px)";
    document.body.appendChild(probe);
  }
  var cs = getComputedStyle(probe);
  v = [parseFloat(cs.paddingTop) || 0, parseFloat(cs.paddingBottom) || 0,
       parseFloat(cs.paddingLeft) || 0, parseFloat(cs.paddingRight) || 0];
  for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = v[i];
});
// clang-format on

Window* g_window = nullptr;
bool g_pressed = false;
long g_finger = -1;  // identifier of the touch that is the pointer; -1 for the mouse or none

}  // namespace

// The page's event handlers; they reach the one window through g_window (a friend of Window).
struct WebWindowEvents {
  static void Press(Window& w, PointerEvent::Kind kind, float cssX, float cssY) {
    w.Queue(kind, w.ToPixels(cssX, cssY));
  }

  static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void*) {
    if (!g_window) return EM_FALSE;
    Window& w = *g_window;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const float x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (g_pressed) continue;  // the first finger is the pointer
        g_pressed = true;
        g_finger = t.identifier;
        Press(w, PointerEvent::Kind::Down, x, y);
      } else if (g_pressed && t.identifier == g_finger) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          Press(w, PointerEvent::Kind::Drag, x, y);
        } else {
          g_pressed = false;
          g_finger = -1;
          Press(w, PointerEvent::Kind::Up, x, y);
        }
      }
    }
    return EM_TRUE;  // no scrolling, no zoom, no emulated mouse events
  }

  static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (!g_window) return EM_FALSE;
    Window& w = *g_window;
    // Window-wide move and up events: a drag that leaves the canvas still ends.
    const float x = static_cast<float>(e->canvasX), y = static_cast<float>(e->canvasY);
    switch (type) {
      case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0 || g_pressed) return EM_FALSE;
        g_pressed = true;
        g_finger = -1;
        Press(w, PointerEvent::Kind::Down, x, y);
        return EM_TRUE;
      case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if (g_pressed && g_finger < 0) {
          Press(w, PointerEvent::Kind::Drag, x, y);
        } else if (!g_pressed) {
          w._hover = w.ToPixels(x, y);
          w._hasHover = true;
        }
        return EM_FALSE;
      case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0 || !g_pressed || g_finger >= 0) return EM_FALSE;
        g_pressed = false;
        Press(w, PointerEvent::Kind::Up, x, y);
        return EM_TRUE;
      default:
        return EM_FALSE;
    }
  }

  // Typed text and the editing keys for focused input fields. Only keys the game takes are kept
  // from the browser; shortcuts (with Ctrl, Alt or Meta) stay the browser's.
  static EM_BOOL Key(int, const EmscriptenKeyboardEvent* e, void*) {
    if (!g_window || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    const std::string key = e->key;
    if (key == "Backspace") {
      g_window->QueueKey(KeyboardEvent::Kind::Backspace, nullptr);
    } else if (key == "Enter") {
      g_window->QueueKey(KeyboardEvent::Kind::Enter, nullptr);
    } else if (key == "Escape") {
      g_window->QueueKey(KeyboardEvent::Kind::Escape, nullptr);
    } else {
      // One character (a multi-byte one too) is text; named keys ("Shift", "ArrowUp") are longer.
      const unsigned char c = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
      const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
      if (key.empty() || key.size() != length || c < 0x20) return EM_FALSE;
      g_window->QueueKey(KeyboardEvent::Kind::Text, key.c_str());
    }
    return EM_TRUE;
  }

  static void CutGesture(Window& w) {
    if (!g_pressed) return;
    w.Queue(PointerEvent::Kind::Up, w._hover);
    g_pressed = false;
    g_finger = -1;
  }

  static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!g_window) return EM_FALSE;
    g_window->_hidden = e->hidden != 0;
    if (g_window->_hidden) CutGesture(*g_window);
    WebPlatform::SetAudioSuspended(g_window->_hidden);
    // A hidden tab is the browser's background: the game's services hold and resume as on a phone.
    Screen::SetApplicationPaused(g_window->_hidden);
    return EM_FALSE;
  }

  static EM_BOOL Blur(int, const EmscriptenFocusEvent*, void*) {
    if (g_window) CutGesture(*g_window);
    return EM_FALSE;
  }

  static EM_BOOL Resize(int, const EmscriptenUiEvent*, void*) {
    if (g_window) g_window->_sizeDirty = true;
    return EM_FALSE;
  }
};

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& msg) -> std::unique_ptr<Window> {
    if (error) *error = msg;
    return nullptr;
  };
  if (g_window) return fail("the page has one canvas and it already has a window");
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  // Frames are drawn into the device's own (multisampled) target and copied to the canvas, which
  // needs neither depth nor its own multisampling (a copy into a multisampled buffer is refused).
  a.depth = EM_FALSE;
  a.stencil = EM_FALSE;
  a.antialias = EM_FALSE;
  a.premultipliedAlpha = EM_FALSE;
  a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  a.enableExtensionsByDefault = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &a);
  if (ctx <= 0) return fail("this browser gives no WebGL2 context (error " + std::to_string(ctx) + ")");
  emscripten_webgl_make_context_current(ctx);

  std::unique_ptr<Window> w(new Window());
  w->_context = reinterpret_cast<void*>(static_cast<std::intptr_t>(ctx));
  w->_es = true;
  w->_device = std::make_unique<RenderDevice>(true, o.samples);
  w->_description = w->_device->Description() + " | WebGL2 (emscripten)";
  g_window = w.get();
  g_pressed = false;
  g_finger = -1;

  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, &WebWindowEvents::Touch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, &WebWindowEvents::Touch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, &WebWindowEvents::Touch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, &WebWindowEvents::Touch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, &WebWindowEvents::Mouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE,
                                    &WebWindowEvents::Mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &WebWindowEvents::Mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &WebWindowEvents::Key);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, &WebWindowEvents::Visibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &WebWindowEvents::Blur);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, &WebWindowEvents::Resize);
  WebPlatform::InstallAudioUnlock();

  w->_hidden = WebPlatform::PageHidden();
  w->RefreshSize();
  return w;
}

Window::~Window() {
  _frameStartSub.Reset();
  _pipeline.reset();
  _device.reset();
  if (g_window == this) {
    emscripten_html5_remove_all_event_listeners();
    g_window = nullptr;
  }
  if (_context)
    emscripten_webgl_destroy_context(
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(_context)));
}

void Window::RefreshSize() {
  _sizeDirty = false;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double dpr = emscripten_get_device_pixel_ratio() > 0 ? emscripten_get_device_pixel_ratio() : 1.0;
  _windowW = static_cast<int>(std::lround(cssW));
  _windowH = static_cast<int>(std::lround(cssH));
  _drawableW = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
  _drawableH = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
  emscripten_set_canvas_element_size(kCanvas, _drawableW, _drawableH);
  // A phone's CSS pixel is about a 160th of an inch; the ratio gives the real pixels per inch.
  Screen::SetDpi(static_cast<float>(160.0 * dpr));

  SafeAreaInsets css;
  const std::string simulated = WebPlatform::QueryParameter("safe-area");
  std::string parseError;
  if (simulated.empty() || !Screen::ParseSafeArea(simulated, css, parseError)) {
    if (!parseError.empty()) Log::Warning("safe-area parameter: " + parseError);
    float v[4] = {0, 0, 0, 0};
    cupfall_web_safe_area_css(v);
    css = SafeAreaInsets{v[0], v[1], v[2], v[3]};
  }
  const float k = static_cast<float>(dpr);
  Screen::SetSafeAreaInsets(SafeAreaInsets{css.top * k, css.bottom * k, css.left * k, css.right * k});
  Screen::SetSize(_drawableW, _drawableH);
}

void Window::PumpEvents() {
  // Events arrive through the callbacks between frames; only a size change waits for the frame.
  if (_sizeDirty) RefreshSize();
}

void Window::Swap() {
  // The browser shows the canvas when the frame callback returns.
}

}  // namespace cf
#endif  // __EMSCRIPTEN__
