#pragma once
// Mechanics in a level run by the game's own flow: a borders-only level of test chunks (the first
// chunk's origin at (0, 2.3), the next ones 50 lower), a balls manager making real small balls, a
// camera over the first chunk and a scripted finger. The test moves the chunk phase itself
// (BallsFalling, Success, the move to the next chunk) and drops balls where it wants them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/BallsManager.h"
#include "game/balls/SmallBall.h"
#include "game/core/FingerFixture.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/mechanics/MathObjectsUtil.h"

namespace cf::test {

class MechanicsFixture : public FingerFixture {
 public:
  static constexpr float kChunkY = 2.3f;  // origin of the first border chunk of a borders-only level

 protected:
  void SetUp() override {
    FingerFixture::SetUp();
    BallLayersUtil::ResetCache();
    MathObjectsUtil::ResetVibrateClock();
  }
  void TearDown() override {
    Tweens::KillAll();
    FingerFixture::TearDown();
  }

  // A border chunk "Levels/Chunked/Border/<name>" holding `children` (JSON objects).
  static void DefineChunk(const std::string& name, const std::vector<std::string>& children) {
    std::string list =
        R"({"name": "Finish", "position": [0, -20, 0], "components": [{"type": "FinishTrigger"}]})";
    for (const std::string& c : children) list += ", " + c;
    Define(
        "Levels/Chunked/Border/" + name,
        fmt::format(R"({{"name": "{0}", "components": [{{"type": "BorderChunk", "finishTrigger": "Finish"}}],
               "children": [{1}]}})",
                    name, list));
  }

  // Starts a borders-only level of `chunks` (defined with DefineChunk); its first frame has run and
  // the first chunk is in Draw.
  void StartLevel(const std::vector<std::string>& chunks) {
    std::string names;
    for (const std::string& c : chunks) names += (names.empty() ? "\"" : ", \"") + c + "\"";
    UseLevels(fmt::format(R"({{"levels":[{{"lasso":"","borders":[{0}]}}]}})", names));
    MakeMainCamera(rt.scene(), Vec3(0, 12, -30), 24.0f);
    LevelsManager* lm = MakeLevelsManager();
    balls = rt.scene().CreateObject("BallsManager")->AddComponent<BallsManager>();
    balls->ballTemplate = TemplateRef("Templates/Balls/SmallBall");
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->ballsManager = balls;
    rt.Frames(2);
    session = gm->GetSessionData();
    // The world surface: what reaches it would start a line.
    worldDownSub = EventSystem::Of(rt.scene()).World().PointerDown.Subscribe([this](const PointerEventData&) {
      ++worldDowns;
    });
  }

  // A registered small ball at `at` (world), falling with `velocity`.
  SmallBall* DropBall(Vec2 at, Vec2 velocity = Vec2(0.0f)) {
    SmallBall* b = balls->CreateBall(nullptr);
    b->GetTransform().SetPosition(Vec3(at, 0.0f));
    b->Init(nullptr, BallLayersUtil::ObtainOnlyBallLayers()[0]);
    if (Body2D* body = b->GetBody()) body->SetVelocity(velocity);
    return b;
  }

  template <class T>
  T* Find(const std::string& objectName) {
    std::vector<T*> all;
    rt.scene().FindComponentsOfType<T>(all, true);
    for (T* c : all)
      if (c->GetObject()->Name() == objectName) return c;
    return nullptr;
  }

  void Falling() { session->SetBorderPhaseState(BorderPhaseState::BallsFalling); }
  // A tap of the finger at `world`.
  void TapAt(Vec2 world, int extraFrames = 1) { Stroke({world}, extraFrames); }
  // Runs frames until `steps` more fixed steps have run.
  void StepFixed(int steps) {
    const std::int64_t until = rt.runtime.GetClock().fixedStepCount + steps;
    while (rt.runtime.GetClock().fixedStepCount < until) rt.Frames(1);
  }
  void Seconds(double s) { rt.Frames(static_cast<int>(s * 60.0 + 0.5)); }

  GameManager* gm = nullptr;
  SessionData* session = nullptr;
  BallsManager* balls = nullptr;
  int worldDowns = 0;
  Subscription worldDownSub;
};

}  // namespace cf::test
