#pragma once
// A level that begins with a lasso chunk, played as a finger plays it: a game manager running a
// lasso chunk above one border chunk, the lasso changer with the real lasso templates, a camera
// looking at the chunk, and a scripted pointer whose strokes are given in world units and sent as
// screen pixels through the camera and the UI event system.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TypeRegistry.h"
#include "game/balls/BigBall.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CoreFixture.h"
#include "game/core/FingerFixture.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/core/SessionData.h"
#include "game/lasso/LassoChanger.h"
#include "game/lasso/LassoDrawController.h"
#include "game/lasso/LassoElement.h"
#include "game/lasso/LassoFreeDrawLogic.h"
#include "game/lasso/LassoGameController.h"
#include "game/lasso/LassoLogic.h"
#include "game/lasso/LassoObject.h"

namespace cf::test {

// A big ball as the lasso chunk holds it: floating (no gravity), damped, scale `scale`.
inline std::string BigBallJson(const std::string& name, Vec2 at, float scale,
                               const std::string& bodyType = "Dynamic") {
  return fmt::format(R"({{"name": "{0}", "position": [{1}, {2}], "scale": {3}, "components": [
      {{"type": "Body2D", "bodyType": "{4}", "mass": 1, "gravityScale": 0, "linearDamping": 1.5, "angularDamping": 1}},
      {{"type": "CircleCollider2D", "radius": 0.5, "friction": 0.3}},
      {{"type": "MeshFilter", "mesh": "Sphere"}}, {{"type": "MeshRenderer", "material": "Materials/Ball"}},
      {{"type": "BigBall"}}]}})",
                     name, at.x, at.y, scale, bodyType);
}

class LassoFixture : public FingerFixture {
 protected:
  static constexpr float kOrthoSize = 16.0f;
  static constexpr float kCameraY = 17.0f;

  // A lasso chunk "Levels/Chunked/Lasso/<name>" holding `children` (JSON objects).
  static void DefineLassoChunk(const std::string& name, const std::vector<std::string>& children) {
    std::string list;
    for (const std::string& c : children) list += (list.empty() ? "" : ", ") + c;
    Define("Levels/Chunked/Lasso/" + name,
           fmt::format(R"({{"name": "{0}", "components": [{{"type": "LassoChunk"}}], "children": [{1}]}})",
                       name, list));
  }

  // Starts the level of lasso chunk `chunk` above one border chunk; its first frame has run and
  // the lasso phase is in Draw.
  void StartLevel(const std::string& chunk, int positionIterations = 0) {
    UseLevels(fmt::format(R"({{"levels":[{{"lasso":"{0}","borders":["TCC"]}}]}})", chunk));
    MakeMainCamera(rt.scene(), Vec3(0, kCameraY, -10), kOrthoSize);

    LevelsManager* lm = MakeLevelsManager();
    SceneObject* changerObj = rt.scene().CreateObject("LassoChanger");
    changer = changerObj->AddComponent<LassoChanger>();
    changer->lassoTemplate = TemplateRef("Templates/Lasso/Lasso");
    changer->lassoDrawObject = rt.scene().CreateObject("LassoDrawObject", &changerObj->GetTransform());
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->lassoChanger = changer;
    rt.Frames(1);
    session = gm->GetSessionData();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Draw));
    controller = dynamic_cast<LassoGameController*>(gm->GetLassoGameController());
    ASSERT_NE(controller, nullptr);
    if (positionIterations > 0) Physics2D::SetPositionIterations(positionIterations);
    rt.Frames(1);  // the big balls have started and registered
  }

  // Points on a circle, starting and ending at angle `startDeg` (degrees), `perUnit` points per
  // unit of arc.
  static std::vector<Vec2> Circle(Vec2 centre, float radius, float startDeg = -90.0f, float perUnit = 3.0f) {
    const int n = std::max(8, static_cast<int>(2.0f * kPi * radius * perUnit));
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) {
      const float a = (startDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * kDeg2Rad;
      pts.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)));
    }
    return pts;
  }
  // The same, stretched into an ellipse of half-axes `rx` and `ry`.
  static std::vector<Vec2> Ellipse(Vec2 centre, float rx, float ry, float startDeg = -90.0f) {
    std::vector<Vec2> pts = Circle(centre, rx, startDeg);
    for (Vec2& p : pts) p.y = centre.y + (p.y - centre.y) * ry / rx;
    return pts;
  }
  // Draws a loop and checks it became the squeezing lasso.
  LassoObject* DrawLoop(const std::vector<Vec2>& points) {
    Stroke(points);
    LassoObject* lasso = controller->GetActiveLasso();
    EXPECT_NE(lasso, nullptr);
    EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Squeeze));
    return lasso;
  }
  // The finger goes down (away from the loop) and stays there.
  void Hold(Vec2 world = Vec2(0.0f, kCameraY - 14.0f)) {
    script->Down(NextFrame(), ToScreen(world));
    rt.Frames(1);
  }
  void Lift(Vec2 world = Vec2(0.0f, kCameraY - 14.0f)) {
    script->Up(NextFrame(), ToScreen(world));
    rt.Frames(1);
  }
  bool RunUntil(const std::function<bool()>& pred, double seconds) {
    return rt.runtime.RunUntil(pred, seconds);
  }
  void RunSeconds(double seconds) { rt.Frames(static_cast<int>(std::lround(seconds * 60.0))); }

  std::vector<BigBall*> BigBalls() {
    std::vector<BigBall*> out;
    if (LassoChunk* chunk = gm->GetLevelInfo()->GetLassoChunk())
      for (const Ref<BigBall>& b : chunk->GetBigBalls())
        if (b) out.push_back(b.Get());
    return out;
  }

  LassoChanger* changer = nullptr;
  GameManager* gm = nullptr;
  LassoGameController* controller = nullptr;
  SessionData* session = nullptr;
};

}  // namespace cf::test
