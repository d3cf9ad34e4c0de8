#pragma once
// What the balls tests share: a deterministic runtime with the game's types, the kit and a fresh
// GameData in memory, the physics layers of Configuration/Physics, the shipped looks manager and
// balls manager, a stepper that advances physics as the game does (twice per fixed step), and a
// game manager that exists (for its Instance and references) but never starts a level.
#include <stdexcept>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/math/Random.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Layers.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"
#include "game/GameTypes.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "support/KitInMemory.h"
#include "support/TestRuntime.h"

namespace cf::test {

// Steps physics from FixedUpdate the way the game manager does: twice per fixed step.
class PhysicsStepper final : public Component {
 public:
  void FixedUpdate() override {
    Physics2D::Simulate(0.02f);
    Physics2D::Simulate(0.02f);
  }
};

inline const Template& LoadTemplate(const std::string& path) {
  std::string error;
  const Template* t = TemplateLibrary::Load(path, &error);
  if (!t) throw std::runtime_error(error);
  return *t;
}

// An inline template, cached under `path` so that TemplateRefs find it.
inline const Template& TemplateFromText(const std::string& path, const std::string& text) {
  std::string error;
  const Template* t = TemplateLibrary::LoadFromText(path, text, &error, true);
  if (!t) throw std::runtime_error(error);
  return *t;
}

struct BallsWorld {
  explicit BallsWorld(bool withGameManager = true) {
    AudioDevice::Instance().SetOutputEnabled(false);
    RegisterGameTypes();
    StartKitInMemory("{}", "balls-tests");
    Physics2D::ReloadSettings();
    BallLayersUtil::ResetCache();
    BallsManager::SetSelectedBallStylesSource(nullptr);

    Scene& s = rt.scene();
    looks = Instantiate(s, LoadTemplate("Templates/Balls/BallsMaterialManager"))
                ->GetComponent<BallsMaterialManager>();
    balls = Instantiate(s, LoadTemplate("Templates/Balls/BallsManager"))->GetComponent<BallsManager>();
    s.CreateObject("Physics")->AddComponent<PhysicsStepper>();
    if (withGameManager) {
      SceneObject* gmObj = s.CreateObject("GameManager");
      gameManager = gmObj->AddComponent<GameManager>();
      // It stays disabled: Instance() and its references are all the balls use; no level starts.
      gameManager->SetEnabled(false);
      gameManager->ballsManager = balls;
    }
  }
  ~BallsWorld() {
    BallsManager::SetSelectedBallStylesSource(nullptr);
    rt.scene().Clear();
    StopKitInMemory();
  }

  Scene& scene() { return rt.scene(); }
  void Frames(int n) { rt.Frames(n); }
  // Frames until `seconds` of game time have passed (1/60 s frames).
  void Seconds(double seconds) { rt.Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  double Now() const { return const_cast<TestRuntime&>(rt).runtime.GetClock().time; }

  // A real small ball from the shipped template at `pos`, registered.
  SmallBall* MakeBall(Vec3 pos, SmallBall::BallState state = SmallBall::BallState::Active,
                      const SmallBallStyle* style = nullptr) {
    const char* path = state == SmallBall::BallState::Inactive ? "Templates/Balls/SmallBallInactive"
                                                               : "Templates/Balls/SmallBall";
    SceneObject* o = Instantiate(scene(), LoadTemplate(path), pos, Quat(1, 0, 0, 0));
    SmallBall* b = o->GetComponent<SmallBall>();
    b->Init(style ? style : looks->GetSmallBallStyles().front());
    balls->Add(b);
    return b;
  }
  // A static box wall centred at `pos`.
  SceneObject* MakeWall(Vec2 pos, Vec2 size, const char* layer = "Border") {
    SceneObject* o = scene().CreateObject("Wall");
    o->SetLayer(Layers::NameToLayer(layer));
    o->GetTransform().SetPosition(Vec3(pos, 0.0f));
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
  }

  TestRuntime rt;
  BallsMaterialManager* looks = nullptr;
  BallsManager* balls = nullptr;
  GameManager* gameManager = nullptr;
};

}  // namespace cf::test
