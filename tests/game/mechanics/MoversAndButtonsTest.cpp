// What the balls and the chunk phase drive: an obstacle mover that runs while its balls fall and
// turns back at a border that holds still, a physical button that drops its bars once, a rotor.
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "engine/physics/Joint2D.h"
#include "game/mechanics/MechanicsFixture.h"
#include "game/mechanics/ObstacleMover.h"
#include "game/mechanics/PhysicButton.h"
#include "game/mechanics/Rotators.h"

namespace cf {
namespace {

// Added to a chunk height to get a world height: the movers at chunk y 10 are at world y 12.3.
constexpr float kY = test::MechanicsFixture::kChunkY;

class MoversAndButtonsTest : public test::MechanicsFixture {
 protected:
  // A static wall on the "Border" layer, as a line drawn between two anchors is.
  SceneObject* BorderWall(Vec2 center, Vec2 size) {
    // The static body is what makes the wall a border that holds still, which both mover tests
    // rely on.
    SceneObject* o = rt.scene().CreateObject("DrawnLine");
    o->SetLayer(Layers::NameToLayer("Border"));
    o->GetTransform().SetPosition(Vec3(center, 0.0f));
    o->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
  }
};

// Follows one mover through its whole run: waiting in the draw phase, running at 5 units a second,
// stopping at the wall, shaking for the 0.3 s delay, running back, and stopping on success.
TEST_F(MoversAndButtonsTest, AMoverRunsWhenItsBallsFallShakesAtAStillBorderAndRunsBack) {
  DefineChunk("TMover", {R"({"name": "Mover", "position": [0, 10, 0], "components": [
      {"type": "CurvePath", "points": [[-8, 0], [8, 0]]},
      {"type": "ObstacleMover", "speed": 5, "endOfPathInstruction": "Reverse",
       "delayBeforeChangeMoveDirection": 0.3, "movableObstacle": "Block"}], "children": [
      {"name": "DrivenObject", "components": [{"type": "Body2D", "bodyType": "Kinematic"},
        {"type": "CircleCollider2D", "radius": 0.8, "isTrigger": true}, {"type": "CollisionDetector"}],
        "children": [{"name": "Look"}]},
      {"name": "Block", "components": [{"type": "BoxCollider2D", "size": [1.2, 1.2]}]}]})"});
  StartLevel({"TMover"});
  auto* mover = Find<ObstacleMover>("Mover");
  Body2D* driven = mover->DrivenBody();
  // The shake is read from this child's local position, apart from the driven body's own place on
  // the path.
  SceneObject* look = driven->GetObject()->GetTransform().Children().front()->GetObject();
  ASSERT_EQ(look->Name(), "Look");
  Seconds(0.5);
  EXPECT_NEAR(driven->GetTransform().Position().x, -8.0f, 1e-3f) << "waits while the player draws";
  BorderWall(Vec2(-2.0f, 10 + kY), Vec2(0.4f, 4.0f));
  Falling();
  // 5 units a second from -8: the driven trigger (radius 0.8) meets the line at x -2 after ~1 s.
  bool shook = false;
  float stopX = 0.0f;
  // At most two seconds of frames, about twice what the way to the wall takes, so a mover that
  // misses the wall fails the test instead of looping.
  for (int f = 0; f < 120 && !shook; ++f) {
    rt.Frames(1);
    // A direction of 0 counts as a stop only once the mover has started.
    if (mover->IsStarted() && mover->Direction() == 0) {
      shook = true;
      stopX = driven->GetTransform().Position().x;
    }
  }
  ASSERT_TRUE(shook) << "it stopped at the line";
  // The wall's near face is at -2.2, and the trigger's radius puts the centre at -3.0 on contact.
  // One fixed step covers 0.1 units, which the tolerance leaves room for.
  EXPECT_NEAR(stopX, -2.0f - 0.2f - 0.8f, 0.15f);
  // Three fixed steps are 0.06 s, well inside the 0.3 s delay.
  StepFixed(3);
  EXPECT_NE(look->GetTransform().LocalPosition(), Vec3(0.0f)) << "shaking";
  EXPECT_EQ(mover->Direction(), 0);
  // Takes the wait past the 0.3 s delay, so the mover has already turned.
  Seconds(0.4);
  EXPECT_EQ(look->GetTransform().LocalPosition(), Vec3(0.0f)) << "the shake ends where it began";
  EXPECT_EQ(mover->Direction(), -1);
  const float back = driven->GetTransform().Position().x;
  Seconds(0.4);
  // At 5 units a second 0.4 s covers about 2 units, and the mover is still short of the path's
  // start at -8, where it could turn again.
  EXPECT_LT(driven->GetTransform().Position().x, back - 1.5f) << "running back";
  // The chunk is won: it stops for good.
  session->SetBorderPhaseState(BorderPhaseState::Success);
  const float at = driven->GetTransform().Position().x;
  Seconds(0.5);
  // Allows one last fixed step of 0.1 units; a mover still running would cover about 2.5 in this
  // time.
  EXPECT_NEAR(driven->GetTransform().Position().x, at, 0.11f);
}

TEST_F(MoversAndButtonsTest, ABorderAcrossTheWayWhenTheBallsFallKeepsTheMoverWaitingUntilItGoes) {
  DefineChunk("TMover", {R"({"name": "Mover", "position": [0, 10, 0], "components": [
      {"type": "CurvePath", "points": [[-8, 0], [8, 0]]}, {"type": "ObstacleMover", "speed": 5}], "children": [
      {"name": "DrivenObject", "components": [{"type": "Body2D", "bodyType": "Kinematic"},
        {"type": "CircleCollider2D", "radius": 0.8, "isTrigger": true}, {"type": "CollisionDetector"}]}]})"});
  StartLevel({"TMover"});
  auto* mover = Find<ObstacleMover>("Mover");
  // Covers x from -9.5 to -6.5, so it lies across the driven trigger at its starting point, -8.
  SceneObject* line = BorderWall(Vec2(-8.0f, 10 + kY), Vec2(3.0f, 0.4f));
  // Gives the physics time to report the overlap before the phase changes, so the border is known
  // when the balls start to fall.
  StepFixed(2);
  Falling();
  Seconds(0.5);
  EXPECT_FALSE(mover->IsStarted());
  EXPECT_NEAR(mover->DrivenBody()->GetTransform().Position().x, -8.0f, 1e-3f);
  Destroy(line);
  Seconds(0.5);
  EXPECT_TRUE(mover->IsStarted());
  // Passing -7 takes 0.2 s of running, which leaves 0.3 s of the half second for noticing that the
  // line has gone.
  EXPECT_GT(mover->DrivenBody()->GetTransform().Position().x, -7.0f);
}

TEST_F(MoversAndButtonsTest, AButtonPressedByTwoBallsAtOnceDropsItsBarsOnce) {
  // Two bars, each held by a joint on a holder object, wired to one button on the floor.
  const auto bar = [](const std::string& name, float x) {
    // The holder is a static child whose joint connects to "..", the bar itself, so the bar hangs
    // in place until the joint goes. The bar's own parts name the holder by its path.
    return fmt::format(R"({{"name": "{0}", "position": [{1}, 4, 0], "components": [{{"type": "Body2D"}},
        {{"type": "BoxCollider2D", "size": [3, 0.4]}}, {{"type": "PhysicButtonDownTrigger"}},
        {{"type": "SingleDropBar", "joint": "Holder"}}, {{"type": "DropBarWithButton"}}], "children": [
        {{"name": "Holder", "components": [{{"type": "Body2D", "bodyType": "Static"}},
          {{"type": "FixedJoint2D", "connectedBody": ".."}}]}}]}})",
                       name, x);
  };
  // The bars are siblings of the button, so the trigger paths climb to the chunk first.
  DefineChunk("TButton", {R"({"name": "Button", "position": [0, 10, 0], "components": [
      {"type": "BoxCollider2D", "size": [4, 0.5]},
      {"type": "PhysicButton", "physicButtonDownTriggers": ["../BarA", "../BarB"]}], "children": [
      {"name": "ButtonObject"}]})",
                          bar("BarA", -6), bar("BarB", 6)});
  StartLevel({"TButton"});
  auto* button = Find<PhysicButton>("Button");
  int downs = 0;
  // Both subscriptions add to the same counter, so one press gives 2; a second press by the other
  // ball would show as more.
  Subscription downA = Find<PhysicButtonDownTrigger>("BarA")->OnButtonDownEvent.Subscribe([&] { ++downs; });
  Subscription downB = Find<PhysicButtonDownTrigger>("BarB")->OnButtonDownEvent.Subscribe([&] { ++downs; });
  // Time for a bar that is not held to fall, before its height is taken as the reference.
  Seconds(0.5);
  const float barY = Find<Body2D>("BarA")->GetTransform().Position().y;
  EXPECT_NEAR(barY, 4 + kY, 0.05f) << "held by its joint";
  // Equal heights and equal distances from the middle bring both balls down on the button, whose
  // top is at chunk y 10.25, at the same moment.
  DropBall(Vec2(-0.8f, 12 + kY));
  DropBall(Vec2(0.8f, 12 + kY));
  Seconds(1.0);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_FALSE(button->Enabled()) << "pressed once, for good";
  EXPECT_EQ(downs, 2) << "one press, each bar told once";
  // Both holders share this name and Find returns any match, so a single null covers the two bars.
  EXPECT_EQ(Find<FixedJoint2D>("Holder"), nullptr) << "both holders are gone";
  EXPECT_TRUE(Find<SingleDropBar>("BarA")->IsDropped());
  EXPECT_LT(Find<Body2D>("BarA")->GetTransform().Position().y, barY - 1.0f) << "the bars fall";
  EXPECT_NEAR(button->GetObject()->GetTransform().Children().front()->LocalPosition().y, -1.0f, 1e-3f);
  // More balls on it change nothing.
  DropBall(Vec2(0, 12 + kY));
  // Long enough for the third ball to land on the pressed button.
  Seconds(1.0);
  EXPECT_EQ(downs, 2);
}

TEST_F(MoversAndButtonsTest, ARotorWithTheDefaultsReachesThirtyInSixStepsAndHoldsThere) {
  DefineChunk("TRotor", {R"({"name": "Rotor", "position": [0, 10, 0], "components": [
      {"type": "Body2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [4, 0.4]},
      {"type": "Rotator"}]})"});
  StartLevel({"TRotor"});
  Body2D* body = Find<Body2D>("Rotor");
  // Starting the level has already run frames in which the rotor may have sped up, so the count of
  // steps begins from a known zero.
  body->SetAngularVelocity(0.0f);
  for (int i = 1; i <= 8; ++i) {
    // A frame at 60 a second is shorter than a fixed step of 0.02 s, so this advances exactly one
    // step.
    StepFixed(1);
    // Steps 1 to 6 give 5, 10, 15, 20, 25 and 30; steps 7 and 8 show that the speed does not climb
    // past 30.
    EXPECT_NEAR(body->AngularVelocity(), std::min(5.0f * static_cast<float>(i), 30.0f), 1e-3f)
        << "step " << i;
  }
}

}  // namespace
}  // namespace cf
