/*
 * Owns the clock and the active scene, runs the phases of each frame in order and swaps scenes.
 * Runtimes nest: a new one becomes current and remembers the one before it, so they have to be
 * destroyed in reverse order of creation. During a frame LoadScene only records a name, and DoLoad
 * runs after the last phase, because Tick holds a reference to the scene until then.
 */
#include "engine/runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/templates/Template.h"

namespace cf {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime() {
  _previous = g_current;
  g_current = this;
  Time::SetCurrent(&_clock);
  // Starts with an empty scene because Tick uses the scene without a null check; -1 marks it as
  // not in the build list.
  _scene = std::make_unique<Scene>("Empty", -1);
}

Runtime::~Runtime() {
  if (_scene) SceneUnloading.Raise(*_scene);
  // The scene goes before the previous runtime is restored, so code run by its destruction still
  // finds this runtime and clock current.
  _scene.reset();
  g_current = _previous;
  Time::SetCurrent(_previous ? &_previous->_clock : nullptr);
}

Runtime* Runtime::Current() {
  return g_current;
}

const std::vector<std::string>& Runtime::BuildScenes() {
  // An empty list counts as not read yet, so a failed read is tried again on the next call.
  if (_buildScenes.empty()) {
    std::string text, err;
    if (Resources::ReadText("Scenes/Build", ".json", text, err)) {
      try {
        auto j = nlohmann::json::parse(text);
        for (auto& s : j.at("scenes")) _buildScenes.push_back(s.get<std::string>());
      } catch (const std::exception& e) {
        Log::Error(std::string("Scenes/Build.json: ") + e.what());
      }
    }
  }
  return _buildScenes;
}

int Runtime::BuildIndexOf(const std::string& name) {
  const auto& list = BuildScenes();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

bool Runtime::LoadScene(const std::string& name) {
  if (_inFrame) {
    // A later request in the same frame replaces an earlier one. True here means only that the
    // request was recorded; the load itself can still fail.
    _pendingScene = name;
    _hasPendingScene = true;
    return true;
  }
  return DoLoad(name);
}

bool Runtime::LoadScene(int buildIndex) {
  const auto& list = BuildScenes();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
    Log::Error("No scene with build index " + std::to_string(buildIndex));
    return false;
  }
  return LoadScene(list[static_cast<std::size_t>(buildIndex)]);
}

void Runtime::ReloadActiveScene() {
  LoadScene(_scene->Name());
}

Scene& Runtime::NewScene(const std::string& name) {
  if (_scene) {
    SceneUnloading.Raise(*_scene);
    _scene->Clear();
  }
  _scene.reset();
  _scene = std::make_unique<Scene>(name, BuildIndexOf(name));
  return *_scene;
}

// Both checks come before NewScene, so a missing or wrong file leaves the old scene active. Once
// the scene is replaced, an error in creating its objects is only logged: SceneLoaded is still
// raised and the result is true.
bool Runtime::DoLoad(const std::string& name) {
  std::string err;
  const std::string path = "Scenes/" + name;
  const Template* t = TemplateLibrary::Load(path, &err);
  if (!t) {
    Log::Error("Cannot load scene \"" + name + "\": " + err);
    return false;
  }
  if (!t->IsScene()) {
    Log::Error("Cannot load scene \"" + name + "\": " + t->File() + " is not a scene file");
    return false;
  }
  Scene& s = NewScene(name);
  if (!LoadSceneObjects(s, *t, &err)) Log::Error(err);
  SceneLoaded.Raise(s);
  return true;
}

void Runtime::FlushSceneRequest() {
  if (!_hasPendingScene) return;
  // Cleared before the load, so a failed load is not repeated after every frame.
  _hasPendingScene = false;
  std::string name = std::move(_pendingScene);
  DoLoad(name);
}

void Runtime::Tick(double realDt) {
  // Another runtime may have made its own clock current since the last frame.
  Time::SetCurrent(&_clock);
  _inFrame = true;
  _clock.BeginFrame(realDt);
  FrameStart.Raise();
  Scene& s = *_scene;
  s.RunStarts();
  while (_clock.NextFixedStep()) {
    s.RunFixedUpdate();
    _clock.EndFixedSteps();
    s.Routines().TickFixedStep();
    s.FlushDestroyed();
    // A pending load ends the fixed steps early and skips the update phases below, but EndOfFrame
    // is still raised.
    if (_hasPendingScene) break;
  }
  _clock.EndFixedSteps();
  if (!_hasPendingScene) {
    s.RunUpdate();
    s.Routines().TickFrame();
    AfterUpdate.Raise();
    s.RunLateUpdate();
    AfterLateUpdate.Raise();
    s.ProcessDelayedDestroys(_clock.time);
    s.FlushDestroyed();
  }
  // Still counts as inside the frame, so a scene requested by one of these handlers is recorded
  // and then loaded by the flush below.
  EndOfFrame.Raise();
  _inFrame = false;
  FlushSceneRequest();
}

void Runtime::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Tick(_clock.IsDeterministic() ? 0.0 : 1.0 / 60.0);
}

bool Runtime::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
  double end = _clock.time + maxSeconds;
  // The predicate is tested before the time limit, so a maxSeconds of 0 tests it once and runs no
  // frame.
  while (!pred()) {
    if (_clock.time >= end) return false;
    Tick(_clock.IsDeterministic() ? 0.0 : 1.0 / 60.0);
  }
  return true;
}

// With no parent there has to be a live Runtime, since its active scene is used.
SceneObject* Instantiate(const Template& t, Transform* parent) {
  Scene* s = parent ? parent->GetObject()->GetScene() : Runtime::Current()->ActiveScene();
  return Instantiate(*s, t, parent);
}

SceneObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  Scene* s = parent ? parent->GetObject()->GetScene() : Runtime::Current()->ActiveScene();
  return Instantiate(*s, t, position, rotation, parent);
}

SceneObject* CreateObject(const std::string& name, Transform* parent) {
  Scene* s = parent ? parent->GetObject()->GetScene() : Runtime::Current()->ActiveScene();
  return s->CreateObject(name, parent);
}

}  // namespace cf
