#include "apps/cupfall/GameHost.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/Locale.h"
#include "engine/platform/PersistentData.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SettingsStore.h"
#include "engine/templates/Template.h"
#include "game/GameTypes.h"
#include "game/core/GameData.h"
#include "game/services/AnalyticsService.h"
#include "game/services/CrossPromoService.h"
#include "game/services/CrossPromoView.h"
#include "game/services/PluvioApp.h"
#include "game/services/PluvioAuth.h"
#include "game/ui/RateUsPanel.h"
#include "kit/Pluvio.h"

namespace cf::app {

namespace {
namespace fs = std::filesystem;

constexpr const char* kTemporaryProfilePrefix = "cupfall-run-";

fs::path TemporaryBase() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : base;
}

// Folders of runs that were killed before they could remove theirs. A folder is named after the
// process that made it ("cupfall-run-<pid>-<random>"); it is stale once that process is gone.
// Folders named the older way ("cupfall-run-<random>") are stale after a day.
void RemoveStaleTemporaryProfiles() {
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(TemporaryBase(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kTemporaryProfilePrefix, 0) != 0 || !it->is_directory(ec)) continue;
    const std::string rest = name.substr(std::strlen(kTemporaryProfilePrefix));
    const std::size_t dash = rest.find('-');
    bool stale = false;
    if (dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash) {
      const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
      stale = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    } else {
      std::error_code tec;
      const auto age = now - fs::last_write_time(it->path(), tec);
      stale = !tec && age > std::chrono::hours(24);
    }
    if (!stale) continue;
    std::error_code rec;
    fs::remove_all(it->path(), rec);
    if (!rec) Log::Info("Removed the temporary profile of an ended run: " + it->path().string());
  }
}

std::string MakeTemporaryProfile() {
  RemoveStaleTemporaryProfiles();
  std::error_code ec;
  const fs::path base = TemporaryBase();
  std::random_device rd;
  const std::string prefix = kTemporaryProfilePrefix + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = base / (prefix + std::to_string(rd()) + std::to_string(attempt));
    if (fs::create_directory(p, ec)) return p.string();
  }
  return {};
}
// The kit's settings and the two scenes: without them a run cannot play the level it was asked
// for, though the game itself would start on its fallbacks.
bool CheckStartData(std::string& error) {
  const std::vector<std::string> kitFaults = Pluvio::CheckDataFiles();
  if (!kitFaults.empty()) {
    error = kitFaults.front();
    return false;
  }
  for (const char* scene : {"Scenes/Loader", "Scenes/Game"}) {
    std::string err;
    if (!TemplateLibrary::Load(scene, &err)) {
      error = err;
      return false;
    }
  }
  return true;
}

}  // namespace

// The texts' language: --lang when given, else the first of the system's languages that the game
// has texts for, else the kit's own (English).
static void ChooseLanguage(const std::string& forced) {
  auto hasTexts = [](const std::string& lang) { return Resources::Exists("Kit/strings." + lang, ".json"); };
  if (!forced.empty()) {
    if (hasTexts(forced)) {
      Pluvio::SetLanguage(forced);
      return;
    }
    Log::Warning("--lang " + forced + ": the game has no texts in this language (no " +
                 Resources::FilePath("Kit/strings." + forced, ".json") + "); the system's language is used");
  }
  for (const std::string& lang : Locale::PreferredLanguages())
    if (hasTexts(lang)) {
      Pluvio::SetLanguage(lang);
      return;
    }
}

GameHost::GameHost() = default;

GameHost::~GameHost() {
  // Scene objects go before the window that draws them and the store they write to.
  if (_runtime) _runtime->NewScene("Shutdown");
  _input.reset();
  _window.reset();
  _runtime.reset();
  GameData::DestroyInstance();
  AnalyticsService::Shutdown();
  SettingsStore::SetInstance(nullptr);
  if (_removeProfile && !_profile.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(_profile, ec);
  }
}

bool GameHost::Boot(const HostOptions& o, std::string& error) {
  if (o.quiet) Log::SetPrintLevel(LogLevel::Warning);
  if (!o.data.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_directory(o.data, ec)) {
      error = "--data: no such folder: " + o.data;
      return false;
    }
    Resources::SetRoot(o.data);
  }
  if (!o.safeArea.empty()) {
    SafeAreaInsets insets;
    if (!Screen::ParseSafeArea(o.safeArea, insets, error)) {
      error = "--safe-area: " + error;
      return false;
    }
    Screen::SetSafeAreaInsets(insets);
  }
  if (!o.profile.empty()) {
    _profile = o.profile;
  } else if (o.temporaryProfile) {
    _profile = MakeTemporaryProfile();
    if (_profile.empty()) {
      error = "cannot create a temporary profile folder";
      return false;
    }
    _removeProfile = true;
  }
  if (!_profile.empty()) PersistentData::SetPath(_profile);
  if (!PersistentData::EnsureExists(&error)) return false;
  _profile = PersistentData::Path();

  RegisterGameTypes();
  if (o.strictData && !CheckStartData(error)) return false;
  // Runs without a window are silent: no device is opened at all.
  if (!o.window) AudioDevice::Instance().SetOutputEnabled(false);
  // Only the windowed game offers the rate-us panel on its own: runs and renders play a level as
  // its data says, with nothing over it.
  RateUsPanel::OfferedAtLevelStart() = o.window && !o.offscreen;
  Random::InitState(o.seed);
  SettingsStore::SetInstance(SettingsStore::OpenDefault());
  if (o.level >= 0) {
    SettingsStore::Instance().SetInt(GameData::KeyLevelIndex, o.level);
    SettingsStore::Instance().Save();
  }

  _runtime = std::make_unique<Runtime>();
  _runtime->GetClock().SetDeterministic(o.deterministic);
  _input = std::make_unique<PointerInput>(_runtime.get());
  Screen::SetSize(o.width, o.height);
  if (o.window || o.offscreen) {
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.offscreen = o.offscreen;
    wo.vsync = !o.offscreen;
    _window = Window::Open(wo, &error);
    if (!_window) return false;
    _window->Attach(*_runtime);
    _input->SetSource(_window->CreateInputSource());
  }

  Pluvio::Reset(PVStorage::PersistentFolder);
  ChooseLanguage(o.lang);
  Pluvio::SetPresentation(_window && !o.offscreen ? PVPresentation::Window : PVPresentation::Headless);
  PluvioApp::init();
  _kitUpdates = Pluvio::AttachToRuntime(*_runtime);
  // Only the windowed game talks to servers and the platform: runs and renders stay offline.
  if (_window && !o.offscreen) {
    _dispatcherDrain = MainThreadDispatcher::Create().AttachToRuntime(*_runtime);
    _promoUpdates = CrossPromoService::AttachToRuntime(*_runtime);
    CrossPromoService::Instance().InitWhenKitReady();
    CrossPromoSource::Install();
    _firstScene = _runtime->SceneLoaded.Subscribe([this](Scene&) {
      PluvioAuthAutoInit::OnFirstSceneLoaded(*_runtime);
      _firstScene.Reset();
    });
  }

  _sceneLoaded = _runtime->SceneLoaded.Subscribe([this](Scene& s) {
    if (s.Name() == "Game" && _gameStart < 0) _gameStart = _runtime->GetClock().time;
  });
  if (!_runtime->LoadScene("Loader")) {
    error = "cannot load the loader scene (see the log above)";
    return false;
  }
  return true;
}

bool GameHost::InGameScene() const {
  return _runtime && _runtime->ActiveScene() && _runtime->ActiveScene()->Name() == "Game";
}

double GameHost::GameSeconds() const {
  return _gameStart < 0 ? 0.0 : _runtime->GetClock().time - _gameStart;
}

}  // namespace cf::app
