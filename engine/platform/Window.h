#pragma once
// The game window and its OpenGL context, through SDL2: a portrait window (540 x 960 unless told
// otherwise, resizable) with an OpenGL 3.3 core context, or OpenGL ES 3.0 where core is refused.
// With `offscreen` the same renderer runs on SDL2's offscreen video driver with Mesa's software
// OpenGL, so frames can be drawn (and saved) on a machine with no display.
//
// The window keeps Screen's size in pixels, feeds the pointer (mouse, or the first finger of a
// touch screen; other fingers are ignored) and the keyboard's typed text and editing keys
// (backspace, enter, escape) to its input source, and, once attached to a runtime,
// draws the active scene after every LateUpdate and presents it.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"
#include "engine/platform/Pointer.h"

namespace cf {

class Runtime;
class RenderDevice;
class RenderPipeline;

struct WindowOptions {
  int width = 540;
  int height = 960;
  std::string title = "Cupfall";
  bool resizable = true;
  bool offscreen = false;  // SDL's offscreen driver: no display needed
  bool hidden = false;
  int samples = 4;        // multisampling of the frame target
  bool vsync = true;      // ignored offscreen
  bool preferEs = false;  // try OpenGL ES 3.0 before 3.3 core (to check what a browser build gets)
};

class Window {
 public:
  // Null with `error` set when SDL, the window or every GL context kind fails.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads pending window events: pointer events are queued for the input source, size changes go
  // to Screen, a close request sets QuitRequested. Safe to call several times per frame.
  void PumpEvents();
  bool QuitRequested() const { return _quit; }
  // True while nobody can see the game (a browser tab in the background): the caller stops
  // advancing it until the window shows again. A desktop window never reports this.
  bool Hidden() const { return _hidden; }
  void RequestQuit() { _quit = true; }

  // Draws the runtime's active scene at the end of every frame and presents it; pumps events at
  // the start of every frame. The pipeline lives as long as the window.
  void Attach(Runtime& runtime);
  // Lets go of the attached runtime and drops the pipeline: call it before that runtime goes
  // when the window outlives it. Nothing is drawn until the next Attach.
  void Detach();
  RenderDevice& Device() { return *_device; }
  RenderPipeline* Pipeline() { return _pipeline.get(); }

  // An input source reading this window's pointer (give it to PointerInput::SetSource). It must
  // not outlive the window.
  std::unique_ptr<InputSource> CreateInputSource();

  bool IsEs() const { return _es; }
  bool IsOffscreen() const { return _offscreen; }
  // "OpenGL 4.5 (Core Profile) Mesa ... | llvmpipe ..." and the SDL video driver.
  const std::string& Description() const { return _description; }
  int DrawableWidth() const { return _drawableW; }
  int DrawableHeight() const { return _drawableH; }

 private:
  class Source;
  friend struct WebWindowEvents;  // the browser back end's event handlers
  Window() = default;
  void RefreshSize();
  void Swap();  // shows the frame (a browser shows it by itself when the frame callback returns)
  Vec2 ToPixels(float windowX, float windowY) const;
  // A finger's place (0..1 across the window, y down) in drawable pixels, y up.
  Vec2 FingerPixels(float x, float y) const;
  void Queue(PointerEvent::Kind kind, Vec2 p);
  void QueueKey(KeyboardEvent::Kind kind, const char* text);

  void* _window = nullptr;   // SDL_Window
  void* _context = nullptr;  // SDL_GLContext
  bool _es = false, _offscreen = false, _quit = false, _hidden = false;
  bool _sizeDirty = false;
  int _windowW = 0, _windowH = 0, _drawableW = 0, _drawableH = 0;
  std::string _description;
  std::unique_ptr<RenderDevice> _device;
  std::unique_ptr<RenderPipeline> _pipeline;
  Subscription _frameStartSub;
  std::vector<PointerEvent> _pending;
  std::vector<KeyboardEvent> _pendingKeys;
  int _sources = 0;
  bool _pressed = false;
  long long _finger = -1;  // SDL_FingerID of the finger that is the pointer, -1 when none
  bool _hasHover = false;
  Vec2 _hover{0.0f};
};

}  // namespace cf
