#pragma once
// Boots the game the same way for every subcommand: data root, persistent folder, settings store,
// publisher kit, type registration, runtime and pointer input, then the loader scene. A window
// (real or offscreen) is optional: headless runs have none and draw nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/runtime/Runtime.h"

namespace cf::app {

struct HostOptions {
  std::string data;               // --data: another data root
  std::string profile;            // --profile: the persistent data folder
  bool temporaryProfile = false;  // without --profile: a fresh folder removed at exit
  bool deterministic = false;     // fixed 1/60 s frames, no sleeping
  std::uint64_t seed = 1;
  int level = -1;  // start at this level index (stored as the current level)
  bool window = false;
  bool offscreen = false;
  int width = 540;
  int height = 960;
  std::string safeArea;  // "top,bottom[,left,right]" pixels
  std::string lang;      // the texts' language ("en", "ru"); empty: the system's
  bool quiet = false;    // keep the log to warnings and errors
  // Refuse to start on faulty kit settings or scenes (an error naming the file) instead of
  // playing on with the fallbacks the game has for them: headless runs check data with it.
  bool strictData = false;
};

class GameHost {
 public:
  GameHost();
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  // False with `error` for a bad option or a window that cannot open.
  bool Boot(const HostOptions& options, std::string& error);

  Runtime& GetRuntime() { return *_runtime; }
  PointerInput& GetInput() { return *_input; }
  Window* GetWindow() { return _window.get(); }
  const std::string& ProfilePath() const { return _profile; }

  // Seconds of scaled time since the game scene was first entered (0 before).
  double GameSeconds() const;
  bool InGameScene() const;

 private:
  std::unique_ptr<Runtime> _runtime;
  std::unique_ptr<Window> _window;
  std::unique_ptr<PointerInput> _input;
  Subscription _kitUpdates;
  // The windowed game's publisher services: cross-promotion requests, the sign-in's dispatcher.
  Subscription _promoUpdates, _dispatcherDrain, _firstScene;
  Subscription _sceneLoaded;
  std::string _profile;
  bool _removeProfile = false;
  double _gameStart = -1.0;
};

}  // namespace cf::app
