#pragma once
// The hazards in a running level: the mechanics fixture with a few helpers to make the things
// hazards meet (walls, drawn lines, balls held still, templates placed in the world) and to read
// what became of the balls.
#include <string>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/templates/Template.h"
#include "game/balls/BallsManager.h"
#include "game/drawing/Anchor.h"
#include "game/drawing/BorderObject.h"
#include "game/mechanics/MechanicsFixture.h"

namespace cf::test {

class HazardsFixture : public MechanicsFixture {
 protected:
  // StartLevel with the shipped connectors between the chunks (latch, intake, dead zone).
  void StartLevelWithShippedConnectors(const std::vector<std::string>& chunks) {
    std::string names;
    for (const std::string& c : chunks) names += (names.empty() ? "\"" : ", \"") + c + "\"";
    UseLevels(fmt::format(R"({{"levels":[{{"lasso":"","borders":[{0}]}}]}})", names));
    MakeMainCamera(rt.scene(), Vec3(0, 12, -30), 24.0f);
    LevelsManager* lm = MakeLevelsManager();
    const auto shipped = [](const char* name) {
      return TemplateRef(std::string("Templates/Connectors/") + name);
    };
    lm->connectorBorderLeftLeft = shipped("BorderLeftLeft");
    lm->connectorBorderLeftCenter = shipped("BorderLeftCenter");
    lm->connectorBorderLeftRight = shipped("BorderLeftRight");
    lm->connectorBorderCenterLeft = shipped("BorderCenterLeft");
    lm->connectorBorderCenterCenter = shipped("BorderCenterCenter");
    lm->connectorBorderCenterRight = shipped("BorderCenterRight");
    lm->connectorBorderRightLeft = shipped("BorderRightLeft");
    lm->connectorBorderRightCenter = shipped("BorderRightCenter");
    lm->connectorBorderRightRight = shipped("BorderRightRight");
    balls = rt.scene().CreateObject("BallsManager")->AddComponent<BallsManager>();
    balls->ballTemplate = TemplateRef("Templates/Balls/SmallBall");
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->ballsManager = balls;
    rt.Frames(2);
    session = gm->GetSessionData();
  }

  // A copy of the template at `path` at `at` (world), turned by `degrees` about z.
  SceneObject* Spawn(const std::string& path, Vec2 at, float degrees = 0.0f) {
    std::string err;
    const Template* t = TemplateLibrary::Load(path, &err);
    EXPECT_NE(t, nullptr) << path << ": " << err;
    if (!t) return nullptr;
    return Instantiate(rt.scene(), *t, Vec3(at, 0.0f), math::AngleAxis(degrees, Vec3(0, 0, 1)));
  }
  template <class T>
  T* SpawnAs(const std::string& path, Vec2 at, float degrees = 0.0f) {
    SceneObject* o = Spawn(path, at, degrees);
    return o ? o->GetComponentInChildren<T>(true) : nullptr;
  }
  // A static box; a trigger area when `trigger`.
  SceneObject* Box(Vec2 center, Vec2 size, bool trigger = false, const char* name = "Wall") {
    SceneObject* o = rt.scene().CreateObject(name);
    o->GetTransform().SetPosition(Vec3(center, 0.0f));
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return o;
  }
  // A finished drawn line through `points` (world): held by anchors at both ends when
  // `anchored` (a fixed wall), else a free line that falls.
  BorderObject* Line(const std::vector<Vec2>& points, bool anchored) {
    BorderObject* b = SpawnAs<BorderObject>("Templates/Drawing/Border", Vec2(0.0f));
    b->SetSourceTemplate(
        TemplateLibrary::Load("Templates/Drawing/Border"));  // as the drawing sets it: cuts clone it
    b->Init(points.front());
    for (std::size_t i = 0; i < points.size(); ++i) b->AddPoint(points[i]);
    if (anchored) {
      b->SetupStartAnchor(SpawnAs<Anchor>("Templates/Drawing/Anchor", points.front()));
      b->SetupEndAnchor(SpawnAs<Anchor>("Templates/Drawing/Anchor", points.back()));
    }
    b->FinalizeBorder();
    return b;
  }
  // A registered ball that holds still where it is put (a target for blasts).
  SmallBall* StillBall(Vec2 at) {
    SmallBall* b = DropBall(at);
    if (Body2D* body = b->GetBody()) body->SetBodyType(BodyType2D::Kinematic);
    return b;
  }
  std::vector<BorderObject*> Borders() {
    std::vector<BorderObject*> all;
    rt.scene().FindComponentsOfType<BorderObject>(all, false);
    std::vector<BorderObject*> live;
    for (BorderObject* b : all)
      if (!b->GetObject()->IsDestroying()) live.push_back(b);
    return live;
  }
  int Left() const { return balls->GetActiveBallsAmount() + balls->GetInactiveBallsAmount(); }
  // Whether the ball is gone (or going) from play.
  static bool Gone(const Ref<SmallBall>& ball) { return !ball || ball->GetObject()->IsDestroying(); }
};

}  // namespace cf::test
