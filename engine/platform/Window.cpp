#include "engine/platform/Window.h"

// The desktop back end (SDL2); the browser build has its own in web/WebWindow.cpp beside this file.
#if !defined(__EMSCRIPTEN__)
#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/runtime/Runtime.h"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer, libraries loaded at run time stay mapped until the process ends. Mesa's
// driver is loaded with every GL context and unloaded with it; the heap blocks its globals still
// hold would then be reported as leaks from an "<unknown module>" that no suppression can name.
// Kept mapped, those blocks stay reachable, and a real leak keeps the module it came from.
extern "C" int dlclose(void*) {
  return 0;
}
#endif

namespace cf {

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& msg) -> std::unique_ptr<Window> {
    if (error) *error = msg;
    return nullptr;
  };
  if (o.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  // One pointer: touches arrive as finger events only, and the mouse is not turned into touches.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video: ") + SDL_GetError());

  std::unique_ptr<Window> w(new Window());
  w->_offscreen = o.offscreen;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  const int width = o.width > 0 ? o.width : 540, height = o.height > 0 ? o.height : 960;

  // OpenGL 3.3 core first; OpenGL ES 3.0 where the driver refuses it (the shaders serve both).
  struct Attempt {
    int profile, major, minor;
    bool es;
  };
  const Attempt core{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, es{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
  const Attempt attempts[] = {o.preferEs ? es : core, o.preferEs ? core : es};
  std::string errors;
  for (const Attempt& a : attempts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn into an offscreen target with its own depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags);
    if (!win) {
      errors += std::string(" window: ") + SDL_GetError();
      continue;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
      errors += std::string(a.es ? " OpenGL ES 3.0: " : " OpenGL 3.3 core: ") + SDL_GetError();
      SDL_DestroyWindow(win);
      continue;
    }
    w->_window = win;
    w->_context = ctx;
    w->_es = a.es;
    break;
  }
  if (!w->_window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no OpenGL context:" + errors);
  }
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(w->_window), w->_context);
  SDL_GL_SetSwapInterval(o.vsync && !o.offscreen ? 1 : 0);
  w->_device = std::make_unique<RenderDevice>(w->_es, o.samples);
  w->_description = w->_device->Description() + " | SDL " + SDL_GetCurrentVideoDriver();
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::SetDpi(ddpi);
  w->RefreshSize();
  return w;
}

Window::~Window() {
  _frameStartSub.Reset();
  _pipeline.reset();
  _device.reset();  // GL objects go while the context is still current
  if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
  if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::RefreshSize() {
  SDL_Window* win = static_cast<SDL_Window*>(_window);
  SDL_GetWindowSize(win, &_windowW, &_windowH);
  SDL_GL_GetDrawableSize(win, &_drawableW, &_drawableH);
  if (_drawableW <= 0 || _drawableH <= 0) {
    _drawableW = _windowW;
    _drawableH = _windowH;
  }
  Screen::SetSize(_drawableW, _drawableH);
}

void Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        _quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          RefreshSize();
        // A gesture cut off by losing focus would otherwise stay pressed forever.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && _pressed) {
          Queue(PointerEvent::Kind::Up, _hover);
          _pressed = false;
          _finger = -1;
        }
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Screen::SetApplicationPaused(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED) Screen::SetApplicationPaused(false);
        break;
      // On phones the system sends these instead of window events.
      case SDL_APP_DIDENTERBACKGROUND:
        Screen::SetApplicationPaused(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        Screen::SetApplicationPaused(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _finger >= 0) break;
        _pressed = true;
        Queue(PointerEvent::Kind::Down,
              ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || _finger >= 0) break;
        if (_pressed) {
          Queue(PointerEvent::Kind::Drag,
                ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        } else {
          _hover = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
          _hasHover = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_pressed ||
            _finger >= 0)
          break;
        _pressed = false;
        Queue(PointerEvent::Kind::Up,
              ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_FINGERDOWN:
        if (_pressed) break;  // multi-touch is off: the first finger is the pointer
        _pressed = true;
        _finger = static_cast<long long>(e.tfinger.fingerId);
        Queue(PointerEvent::Kind::Down, FingerPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (!_pressed || static_cast<long long>(e.tfinger.fingerId) != _finger) break;
        Queue(PointerEvent::Kind::Drag, FingerPixels(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (!_pressed || static_cast<long long>(e.tfinger.fingerId) != _finger) break;
        _pressed = false;
        _finger = -1;
        Queue(PointerEvent::Kind::Up, FingerPixels(e.tfinger.x, e.tfinger.y));
        break;
      // Typed text arrives composed (dead keys, input methods); the editing keys come as keys.
      case SDL_TEXTINPUT:
        QueueKey(KeyboardEvent::Kind::Text, e.text.text);
        break;
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE:
            QueueKey(KeyboardEvent::Kind::Backspace, nullptr);
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            QueueKey(KeyboardEvent::Kind::Enter, nullptr);
            break;
          case SDLK_ESCAPE:
            QueueKey(KeyboardEvent::Kind::Escape, nullptr);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
}

void Window::Swap() {
  if (!_offscreen) SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

}  // namespace cf

#endif  // !__EMSCRIPTEN__
