#pragma once
// The runtime: the frame clock, the active scene and the frame loop.
//
// One frame (Tick):
//   1. clock advances (fixed 1/60 s in deterministic mode)
//   2. FrameStart hooks (input is polled here)
//   3. Start of every component created or enabled since the last frame
//   4. per due fixed step: FixedUpdate, routines waiting for the fixed step, flush of destroyed
//      objects (the game steps physics from its FixedUpdate; contacts are delivered there)
//   5. Update, then routines waiting on frames, seconds or predicates, then AfterUpdate hooks
//      (tweens, animators)
//   6. LateUpdate, then AfterLateUpdate hooks (rendering), delayed destroys that are due,
//      flush of destroyed objects, EndOfFrame hooks
//   7. a scene load requested during the frame happens here: every object of the old scene is
//      destroyed before the new scene's objects are created
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace cf {

class Template;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The live runtime (the most recently created one that is still alive).
  static Runtime* Current();

  Clock& GetClock() { return _clock; }
  Scene* ActiveScene() const { return _scene.get(); }

  // Scenes by name: "data/Scenes/<name>.json". The build list (for build indexes) comes from
  // "Scenes/Build.json" ({"scenes": ["Loader", "Game"]}) unless set here.
  void SetBuildScenes(std::vector<std::string> names) { _buildScenes = std::move(names); }
  const std::vector<std::string>& BuildScenes();
  int BuildIndexOf(const std::string& name);

  // Loads a scene now when called outside a frame; at the end of the frame when called inside
  // one. False (with a logged error) when the scene file fails to load; the old scene stays.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  void ReloadActiveScene();
  // Replaces the active scene with an empty one (tests, tools).
  Scene& NewScene(const std::string& name = "Scene");

  void Tick(double realDt = 0.0);
  void RunFrames(int frames);
  // Runs frames until `pred` holds or `maxSeconds` of scaled time pass; true if pred held.
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

  // Hooks into the frame, in the order they run.
  Event<> FrameStart;
  Event<> AfterUpdate;
  Event<> AfterLateUpdate;
  Event<> EndOfFrame;
  Event<Scene&> SceneLoaded;     // after the objects of a new scene were created
  Event<Scene&> SceneUnloading;  // before the objects of the old scene are destroyed

 private:
  bool DoLoad(const std::string& name);
  void FlushSceneRequest();

  Clock _clock;
  std::unique_ptr<Scene> _scene;
  std::vector<std::string> _buildScenes;
  bool _inFrame = false;
  std::string _pendingScene;
  bool _hasPendingScene = false;
  Runtime* _previous = nullptr;
};

// Instantiation into the active scene (or the scene of `parent`).
SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
SceneObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);
SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);

}  // namespace cf
