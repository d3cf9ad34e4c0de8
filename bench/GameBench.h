#pragma once
// What the game benchmarks share: this thread's CPU time, a physics stepper that times itself, the
// game's types and services started once, and templates loaded or the program stopped.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Component.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/core/GameData.h"
#include "kit/Pluvio.h"

namespace cf::bench {

// Time this thread spent running, so that other programs on a busy machine do not count (the
// game and its physics run on one thread).
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Thread seconds spent in the physics step since the caller last set it to 0.
inline double g_physicsSeconds = 0;

// Steps physics as the game manager does (twice per fixed step) and times it.
class TimedStepper final : public Component {
 public:
  void FixedUpdate() override {
    const double t0 = ThreadSeconds();
    Physics2D::Simulate(0.02f);
    Physics2D::Simulate(0.02f);
    g_physicsSeconds += ThreadSeconds() - t0;
  }
};

// The game's types, an in-memory store and the kit stand-in, once per program.
inline void StartGameOnce(const char* appKey) {
  static bool once = [appKey] {
    Log::SetQuiet(true);
    AudioDevice::Instance().SetOutputEnabled(false);
    RegisterGameTypes();
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    std::string error;
    Pluvio::LoadConfigText(R"({"game_settings": {}})", &error);
    Pluvio::init(PluvioConfig{appKey, {}});
    Pluvio::CompleteInitialization();
    GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
    return true;
  }();
  (void)once;
}

// A shipped template; a benchmark without its data stops at once, naming what is missing.
inline const Template& LoadOrExit(const char* program, const std::string& path) {
  std::string error;
  const Template* t = TemplateLibrary::Load(path, &error);
  if (!t) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    std::exit(1);
  }
  return *t;
}

}  // namespace cf::bench
