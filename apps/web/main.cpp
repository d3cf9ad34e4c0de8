// Cupfall in a browser page. The same boot as the desktop game (GameHost), driven by the page's
// animation frames instead of a loop: the first frames wait for the saved data folder to come in
// from the browser's storage, then the game boots and every frame ticks it with the real frame
// time. While the tab is hidden the game does not advance.
//
// The page reads the game's state through cupfall_state() (a JSON object: its loader waits for
// the first frame, the browser test reads the level, the chunk being drawn and how levels ended) and turns
// world points into page points with cupfall_world_to_page().
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/cupfall/AdOverlay.h"
#include "apps/cupfall/GameHost.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/ui/LevelEnd.h"

using namespace cf;

namespace {

// Where the page's IndexedDB-backed folder is mounted, and where the data was packaged.
constexpr const char* kSaveFolder = "/save";
constexpr const char* kDataFolder = "/data";

struct WebGame {
  app::GameHost host;
  std::unique_ptr<app::AdOverlay> ads;
  bool booted = false;
  bool failed = false;
  std::string error;
  double last = 0;
  bool paused = false;
  int wins = 0, fails = 0;
  Subscription ended;
  double frameMs = 0;
  std::string state;  // the last cupfall_state() answer, kept alive for the caller
};
WebGame* g_game = nullptr;

EM_JS(void, cupfall_web_fatal, (const char* message), {
  if (Module.cupfallFatal) Module.cupfallFatal(UTF8ToString(message));
});

void Boot(WebGame& g) {
  app::HostOptions o;
  o.window = true;
  o.data = kDataFolder;
  // The persistent folder was set when the storage was mounted; no --profile here.
  if (!g.host.Boot(o, g.error)) {
    g.failed = true;
    std::fprintf(stderr, "cupfall: %s\n", g.error.c_str());
    cupfall_web_fatal(g.error.c_str());
    return;
  }
  g.ads = std::make_unique<app::AdOverlay>(*g.host.GetWindow()->Pipeline());
  // Audio opens now rather than at the first sound, so its context exists (suspended, as a
  // phone's browser keeps it) when the first touch comes to unlock it.
  AudioDevice::Instance().HasOutput();
  g.ended = LevelEnd::Ended().Subscribe([&g](LevelEnd::Outcome out) {
    if (out == LevelEnd::Outcome::Win) ++g.wins;
    if (out == LevelEnd::Outcome::Fail) ++g.fails;
  });
  g.booted = true;
  g.last = emscripten_get_now() / 1000.0;
}

void Frame() {
  WebGame& g = *g_game;
  if (g.failed) return;
  if (!g.booted) {
    if (!WebPlatform::StorageReady()) return;
    Boot(g);
    return;
  }
  const double now = emscripten_get_now() / 1000.0;
  g.paused = g.host.GetWindow()->Hidden();
  // A hidden tab stops the clock: nothing moves, and no long frame follows the return.
  if (g.paused) {
    g.last = now;
    return;
  }
  const double dt = now - g.last;
  g.last = now;
  g.host.GetRuntime().Tick(dt);
  // What a frame of the game costs here (a moving average over about a second), for tests and
  // for comparing builds on a phone.
  const double ms = emscripten_get_now() - now * 1000.0;
  g.frameMs = g.frameMs <= 0 ? ms : g.frameMs + (ms - g.frameMs) / 60.0;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* cupfall_state() {
  using nlohmann::json;
  WebGame& g = *g_game;
  json j;
  j["booted"] = g.booted;
  j["error"] = g.error;
  j["paused"] = g.paused;
  j["storageFlushes"] = WebPlatform::StorageFlushes();
  j["wins"] = g.wins;
  j["fails"] = g.fails;
  j["screen"] = {Screen::Width(), Screen::Height()};
  const ScreenRect safe = Screen::SafeArea();
  j["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
  if (g.booted) {
    Runtime& rt = g.host.GetRuntime();
    j["scene"] = rt.ActiveScene() ? rt.ActiveScene()->Name() : "";
    j["time"] = rt.GetClock().time;
    j["frames"] = rt.GetClock().frameCount;
    j["frameMs"] = g.frameMs;
    j["levelIndex"] = GameData::HasInst() ? GameData::Inst().GetCurrentLevelIndex() : -1;
    j["storedLevelIndex"] = SettingsStore::Instance().GetInt(GameData::KeyLevelIndex, 0);
    GameManager* gm = GameManager::Instance();
    if (gm && gm->GetSessionData()) {
      const SessionData& s = *gm->GetSessionData();
      ChunkedLevel* level = gm->GetLevelInfo();
      const int chunk = s.GetCurrentChunkIndex();
      const bool lasso = level && level->HasLassoChunk() && chunk == 0;
      j["sessionLevel"] = s.GetLevelIndex();
      j["chunk"] = chunk;
      j["lasso"] = lasso;
      // Ready for a stroke: the lasso waits for its loop, a border chunk for lines while it has some.
      j["ready"] = lasso ? s.IsLassoPhaseState(LassoPhaseState::Draw)
                         : s.IsBorderPhaseState(BorderPhaseState::Draw) && s.GetLevelLinesCount() > 0;
      j["squeezing"] =
          s.IsLassoPhaseState(LassoPhaseState::Draw) || s.IsLassoPhaseState(LassoPhaseState::Squeeze);
    }
  }
  g.state = j.dump();
  return g.state.c_str();
}

// A world point as page coordinates relative to the canvas (CSS pixels, y down): "[x, y]", or
// "null" while there is no camera.
EMSCRIPTEN_KEEPALIVE const char* cupfall_world_to_page(float x, float y) {
  WebGame& g = *g_game;
  Camera* cam = Camera::Main();
  Window* w = g.booted ? g.host.GetWindow() : nullptr;
  if (!cam || !w) {
    g.state = "null";
    return g.state.c_str();
  }
  const Vec3 s = cam->WorldToScreenPoint(Vec3(x, y, 0.0f));
  const double dpr = emscripten_get_device_pixel_ratio() > 0 ? emscripten_get_device_pixel_ratio() : 1.0;
  g.state = nlohmann::json::array({s.x / dpr, (Screen::Height() - s.y) / dpr}).dump();
  return g.state.c_str();
}

}  // extern "C"

int main() {
  g_game = new WebGame();  // lives as long as the page
  WebPlatform::MountStorage(kSaveFolder);
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
