#pragma once
// A border chunk being played, driven as a finger drives it: a game manager running a level of one
// border chunk, the drawing controller, logic and lines counter wired to it, a camera looking at
// the z = 0 plane, and a scripted pointer whose strokes are given in world units and sent as
// screen pixels through the camera and the UI event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "game/core/CoreFixture.h"
#include "game/core/FingerFixture.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/drawing/Anchor.h"
#include "game/drawing/BorderDrawController.h"
#include "game/drawing/BorderDrawLogic.h"
#include "game/drawing/BorderObject.h"
#include "game/drawing/CountLinesController.h"

namespace cf::test {

class DrawingFixture : public FingerFixture {
 protected:
  static constexpr float kOrthoSize = 16.0f;

  // Starts a level of one border chunk allowing `lines` lines; its first frame has run and the
  // chunk is in BorderPhase/Draw.
  void StartChunk(int lines = 3) {
    Define("Levels/Chunked/Border/TDraw", BorderChunkText("TDraw", "Center", "Center", lines));
    UseLevels(R"({"levels":[{"borders":["TDraw"]}]})");
    MakeMainCamera(rt.scene(), Vec3(0, 0, -10), kOrthoSize);

    LevelsManager* lm = MakeLevelsManager();
    SceneObject* drawing = rt.scene().CreateObject("BorderDrawing");
    logic = drawing->AddComponent<BorderDrawLogic>();
    logic->borderTemplate = TemplateRef("Templates/Drawing/Border");
    controller = drawing->AddComponent<BorderDrawController>();
    controller->drawLogic = logic;
    counter = rt.scene().CreateObject("LinesCounter")->AddComponent<CountLinesController>();
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->borderDrawController = controller;
    gm->countLinesController = counter;
    rt.Frames(1);
    session = gm->GetSessionData();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  }

  // Schedules a finger down at `world` on the next frame and returns that frame.
  std::int64_t Down(Vec2 world) {
    const std::int64_t f = NextFrame();
    script->Down(f, ToScreen(world));
    return f;
  }
  // The finger goes down and drags through `points` but stays down.
  void Press(const std::vector<Vec2>& points) {
    std::int64_t f = NextFrame();
    script->Down(f, ToScreen(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i) script->Drag(++f, ToScreen(points[i]));
    rt.Frames(static_cast<int>(points.size()));
  }
  void DragTo(Vec2 world) {
    script->Drag(NextFrame(), ToScreen(world));
    rt.Frames(1);
  }
  void Release(Vec2 world) {
    script->Up(NextFrame(), ToScreen(world));
    rt.Frames(1);
  }

  // Level pieces.
  SceneObject* Box(const char* name, Vec2 centre, Vec2 size, const char* layer = "Default",
                   bool trigger = false) {
    SceneObject* o = rt.scene().CreateObject(name);
    o->SetLayer(Layers::NameToLayer(layer));
    o->GetTransform().SetPosition(Vec3(centre, 0.0f));
    o->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return o;
  }
  Anchor* MakeAnchor(Vec2 at) {
    std::string err;
    const Template* t = TemplateLibrary::Load("Templates/Drawing/Anchor", &err);
    EXPECT_NE(t, nullptr) << err;
    SceneObject* o = Instantiate(*t, Vec3(at, 0.0f), Quat(1, 0, 0, 0));
    return o->GetComponent<Anchor>();
  }
  // Every border object in the scene (finished lines, and the one being drawn).
  std::vector<BorderObject*> Borders() {
    std::vector<BorderObject*> out;
    rt.runtime.ActiveScene()->FindComponentsOfType(out);
    std::vector<BorderObject*> alive;
    for (BorderObject* b : out)
      if (!b->IsDestroying() && !b->GetObject()->IsDestroying()) alive.push_back(b);
    return alive;
  }
  void StepPhysics(int fixedSteps) { rt.Frames(fixedSteps * 6 / 5 + 1); }

  BorderDrawLogic* logic = nullptr;
  BorderDrawController* controller = nullptr;
  CountLinesController* counter = nullptr;
  GameManager* gm = nullptr;
  SessionData* session = nullptr;
};

}  // namespace cf::test
