// Taps on world objects come before the world surface: a gesture whose down lands on a collider
// of an object that takes taps belongs to that object alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/WorldTap.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

using K = PointerEvent::Kind;

std::vector<std::string>& Log() {
  static std::vector<std::string> lines;
  return lines;
}

class Knob : public Component, public IWorldTapHandler {
 public:
  bool accepts = true;
  bool AcceptsTap() const override { return accepts; }
  void OnTapDown(const PointerEventData&) override { Log().push_back(GetObject()->Name() + " down"); }
  void OnTapExit(const PointerEventData&) override { Log().push_back(GetObject()->Name() + " exit"); }
  void OnTapUp(const PointerEventData& e) override {
    Log().push_back(GetObject()->Name() + (e.overPressed ? " up over" : " up away"));
  }
  void OnTap(const PointerEventData&) override { Log().push_back(GetObject()->Name() + " tap"); }
};

class WorldTapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    Scene& s = rt.scene();
    SceneObject* camObj = s.CreateObject("Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetPosition(Vec3(0, 0, -10));
    cam = camObj->AddComponent<Camera>();
    cam->orthographicSize = 10.0f;
    // A knob whose collider sits on a child, as a rotator's button does.
    knob = s.CreateObject("Knob");
    knob->GetTransform().SetPosition(Vec3(2, 3, 0));
    handler = knob->AddComponent<Knob>();
    SceneObject* face = s.CreateObject("Face", &knob->GetTransform());
    face->AddComponent<BoxCollider2D>()->SetSize(Vec2(2, 2));
    // A plain wall: no handler, so a down on it goes to the world.
    SceneObject* wall = s.CreateObject("Wall");
    wall->GetTransform().SetPosition(Vec3(-5, 0, 0));
    wall->AddComponent<BoxCollider2D>()->SetSize(Vec2(2, 2));
    es = &EventSystem::Of(s);
    subscriptions.push_back(
        es->World().PointerDown.Subscribe([](const PointerEventData&) { Log().push_back("world down"); }));
    subscriptions.push_back(
        es->World().Drag.Subscribe([](const PointerEventData&) { Log().push_back("world drag"); }));
    subscriptions.push_back(
        es->World().PointerUp.Subscribe([](const PointerEventData&) { Log().push_back("world up"); }));
  }
  Vec2 Screen(Vec2 world) const {
    const Vec3 p = cam->WorldToScreenPoint(Vec3(world, 0.0f));
    return Vec2(p.x, p.y);
  }
  void Send(K k, Vec2 world) {
    const Vec2 p = Screen(world);
    es->Process(test::Ev(k, p.x, p.y));
  }
  using Lines = std::vector<std::string>;

  test::TestRuntime rt;
  Camera* cam = nullptr;
  SceneObject* knob = nullptr;
  Knob* handler = nullptr;
  EventSystem* es = nullptr;
  std::vector<Subscription> subscriptions;
};

TEST_F(WorldTapTest, ATapOnTheKnobIsItsAloneAndTheWorldHearsNothing) {
  Send(K::Down, Vec2(2.5f, 3.5f));
  EXPECT_TRUE(es->GestureIsWorldTap());
  Send(K::Drag, Vec2(2.6f, 3.4f));
  Send(K::Up, Vec2(2.6f, 3.4f));
  EXPECT_EQ((Lines{"Knob down", "Knob up over", "Knob tap"}), Log());
  EXPECT_FALSE(es->GestureActive());
}

TEST_F(WorldTapTest, LeavingTheKnobDisarmsItForTheRestOfTheGestureAndStartsNoStroke) {
  Send(K::Down, Vec2(2, 3));
  Send(K::Drag, Vec2(6, 3));  // off the knob
  Send(K::Drag, Vec2(2, 3));  // back on it: still disarmed
  Send(K::Up, Vec2(2, 3));
  EXPECT_EQ((Lines{"Knob down", "Knob exit", "Knob up over"}), Log());
  // Released away from it in one go: the exit comes with the release.
  Log().clear();
  Send(K::Down, Vec2(2, 3));
  Send(K::Up, Vec2(-8, -8));
  EXPECT_EQ((Lines{"Knob down", "Knob exit", "Knob up away"}), Log());
}

TEST_F(WorldTapTest, DownsElsewhereOrOnAKnobThatRefusesGoToTheWorld) {
  Send(K::Down, Vec2(-5, 0));  // the wall takes no taps
  Send(K::Up, Vec2(-5, 0));
  Send(K::Down, Vec2(8, -8));  // nothing there
  Send(K::Drag, Vec2(7, -8));
  Send(K::Up, Vec2(7, -8));
  handler->accepts = false;
  Send(K::Down, Vec2(2, 3));
  Send(K::Up, Vec2(2, 3));
  EXPECT_EQ(
      (Lines{"world down", "world up", "world down", "world drag", "world up", "world down", "world up"}),
      Log());
  // A disabled handler is no target either.
  Log().clear();
  handler->accepts = true;
  handler->SetEnabled(false);
  Send(K::Down, Vec2(2, 3));
  Send(K::Up, Vec2(2, 3));
  EXPECT_EQ((Lines{"world down", "world up"}), Log());
}

TEST_F(WorldTapTest, TheUiComesFirstAndAKnobDestroyedMidGestureEndsItQuietly) {
  SceneObject* canvas = test::MakeCanvas(rt.scene(), {1080, 1920});
  const Vec2 over = Screen(Vec2(2, 3));
  RectTransform* r =
      test::MakeRect(rt.scene(), canvas, "Cover", {0, 0}, {0, 0}, {0.5f, 0.5f}, over, {100, 100});
  r->GetObject()->AddComponent<Image>();
  Send(K::Down, Vec2(2, 3));
  Send(K::Up, Vec2(2, 3));
  EXPECT_TRUE(Log().empty()) << "the image takes the pointer";
  DestroyImmediate(canvas);

  Send(K::Down, Vec2(2, 3));
  DestroyImmediate(knob);
  Send(K::Drag, Vec2(2.2f, 3));
  Send(K::Up, Vec2(2.2f, 3));
  EXPECT_EQ((Lines{"Knob down"}), Log());
  EXPECT_FALSE(es->GestureActive());
}

}  // namespace
}  // namespace cf
