#pragma once
// What the finish, connector and result tests share: a deterministic runtime with the game's
// types, the kit and a fresh GameData in memory (remote settings from a JSON text), the physics
// layers of Configuration/Physics, the shipped balls manager and ball looks, and a game manager
// that exists (for its Instance and references) but never starts a level. Physics is stepped only
// when a test asks for it, the way the game manager steps it (twice per fixed step, at the
// session's rate).
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Layers.h"
#include "engine/templates/Template.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/GameTypes.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/feedback/LayersUtil.h"
#include "game/mechanics/Bomb.h"
#include "support/KitInMemory.h"
#include "support/TestRuntime.h"

namespace cf::test {

class SessionPhysicsStepper final : public Component {
 public:
  void FixedUpdate() override {
    if (!enabledStepping) return;
    const float dt = Time::FixedDeltaTime() * (session ? session->GetPhysicsDeltaTimeRate() : 1.0f);
    if (dt <= 0.0f) return;
    Physics2D::Simulate(dt);
    Physics2D::Simulate(dt);
  }
  SessionData* session = nullptr;
  bool enabledStepping = false;
};

inline const Template& LoadTemplateOrThrow(const std::string& path) {
  std::string error;
  const Template* t = TemplateLibrary::Load(path, &error);
  if (!t) throw std::runtime_error(path + ": " + error);
  return *t;
}

struct FinishWorld {
  explicit FinishWorld(const std::string& gameSettings = "{}") {
    AudioDevice::Instance().SetOutputEnabled(false);
    RegisterGameTypes();
    StartKitInMemory(gameSettings, "finish-tests");
    Physics2D::ReloadSettings();
    BallLayersUtil::ResetCache();
    LayersUtil::ResetCache();
    BallsManager::SetSelectedBallStylesSource(nullptr);

    Scene& s = rt.scene();
    looks = Instantiate(s, LoadTemplateOrThrow("Templates/Balls/BallsMaterialManager"))
                ->GetComponent<BallsMaterialManager>();
    balls = Instantiate(s, LoadTemplateOrThrow("Templates/Balls/BallsManager"))->GetComponent<BallsManager>();
    stepper = s.CreateObject("Physics")->AddComponent<SessionPhysicsStepper>();
    stepper->session = &session;
    SceneObject* gmObj = s.CreateObject("GameManager");
    gameManager = gmObj->AddComponent<GameManager>();
    gameManager->SetEnabled(false);  // Instance() and its references only; no level starts
    gameManager->ballsManager = balls;
  }
  ~FinishWorld() {
    Tweens::KillAll();
    rt.scene().Clear();
    BallsManager::SetSelectedBallStylesSource(nullptr);
    StopKitInMemory();
  }

  Scene& scene() { return rt.scene(); }
  void Frames(int n) { rt.Frames(n); }
  void Seconds(double seconds) { rt.Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  void StepPhysics(bool on) { stepper->enabledStepping = on; }

  // A registered small ball from the shipped template.
  SmallBall* MakeBall(Vec3 pos, SmallBall::BallState state = SmallBall::BallState::Active) {
    const char* path = state == SmallBall::BallState::Inactive ? "Templates/Balls/SmallBallInactive"
                                                               : "Templates/Balls/SmallBall";
    SceneObject* o = Instantiate(scene(), LoadTemplateOrThrow(path), pos, Quat(1, 0, 0, 0));
    SmallBall* b = o->GetComponent<SmallBall>();
    b->Init(looks->GetSmallBallStyles().front());
    balls->Add(b);
    return b;
  }
  // A bomb on the "Bomb" layer with a body and a round collider.
  Bomb* MakeBomb(Vec3 pos) {
    SceneObject* o = scene().CreateObject("Bomb");
    o->SetLayer(Layers::NameToLayer("Bomb"));
    o->GetTransform().SetPosition(pos);
    o->AddComponent<Body2D>();
    o->AddComponent<CircleCollider2D>();
    return o->AddComponent<Bomb>();
  }
  SceneObject* Spawn(const std::string& path, Vec3 pos = Vec3(0.0f), Transform* parent = nullptr) {
    return Instantiate(scene(), LoadTemplateOrThrow(path), pos, Quat(1, 0, 0, 0), parent);
  }

  TestRuntime rt;
  SessionData session;
  BallsMaterialManager* looks = nullptr;
  BallsManager* balls = nullptr;
  SessionPhysicsStepper* stepper = nullptr;
  GameManager* gameManager = nullptr;
};

// Counts the outcomes a result controller or the finish reports.
struct Outcomes {
  int wins = 0, soloWins = 0, fails = 0;
  template <class Reports>
  void Attach(Reports& r) {
    r.onBorderChunkWin = [this] { ++wins; };
    r.onSoloLassoWin = [this] { ++soloWins; };
    r.onFail = [this] { ++fails; };
  }
};

}  // namespace cf::test

namespace cf::test {

// Calls `fn` every frame, the way the game manager updates its result controllers.
class EveryFrame final : public Component {
 public:
  void Update() override {
    if (fn) fn();
  }
  std::function<void()> fn;
};

}  // namespace cf::test
