// Mechanics the player taps while drawing: rotators, pins and button movers take the tap (it starts
// no line), act on it, and lock when the balls of their chunk start falling.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/core.h>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/core/TapObservable.h"
#include "game/mechanics/MechanicsFixture.h"
#include "game/mechanics/MechanicsRotator.h"
#include "game/mechanics/ObstacleMover.h"
#include "game/mechanics/Pins.h"
#include "game/mechanics/TapButton.h"

namespace cf {
namespace {

// Each test describes a small chunk as JSON, starts a level with it and looks up the components
// under test by object name. Taps are then sent at world positions, time is run on with Seconds or
// StepFixed, and the outcome is read from transforms, state getters and worldDowns, which counts
// the taps that went on to the world. Chunk heights become world heights by adding kY. Falling()
// is what locks the mechanics, so the taps that must work come before it.
constexpr float kY = test::MechanicsFixture::kChunkY;

// A balk at (0, 10) of the chunk turned by a rotator button at its middle.
std::string RotatorJson(const std::string& type, const std::string& side) {
  // Doubled braces are literal ones for fmt; only {0} and {1} are filled in. The button circle
  // sits at the balk's middle, so a tap at (0, 10 + kY) hits it. Arrow starts with a positive x
  // scale, which lets the tests read a flip from the sign alone.
  return fmt::format(R"({{"name": "Balk", "position": [0, 10, 0], "components": [
      {{"type": "Body2D", "bodyType": "Kinematic"}}, {{"type": "BoxCollider2D", "size": [6, 0.5]}}],
      "children": [{{"name": "Rotator", "position": [0, 0, -0.5], "components": [
        {{"type": "CircleCollider2D", "radius": 0.8, "isTrigger": true}},
        {{"type": "MechanicsRotator", "currentType": "{0}", "currentSide": "{1}", "arrowSprite": "Arrow",
          "buttonRenderer": "Face"}}],
        "children": [{{"name": "Arrow", "scale": [1.5, 1, 1]}},
                     {{"name": "Face", "components": [{{"type": "MeshFilter", "mesh": "Sphere"}},
                       {{"type": "MeshRenderer", "material": "Materials/Levels/Wall"}}]}}]}}]}})",
                     type, side);
}

// The angle is local and in degrees, and it wraps, so two readings are compared through Delta and
// not subtracted directly.
float AngleZ(SceneObject* o) {
  return math::EulerAngles(o->GetTransform().LocalRotation()).z;
}
// The angle difference a - b in (-180, 180].
float Delta(float a, float b) {
  // Adding 540 (360 + 180) keeps the argument of fmod positive for Euler angles, and the 180 is
  // taken off again afterwards. For a = 170 and b = -100: 270 + 540 = 810, fmod gives 90, and the
  // result is -90.
  float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
  return d;
}

class TapMechanicsTest : public test::MechanicsFixture {};

TEST_F(TapMechanicsTest,
       AReverseRotatorTurnsMinusNinetyThenPlusNinetyItsArrowFlippingAndTapsMidTurnAreSwallowed) {
  DefineChunk("TRot", {RotatorJson("Reverse", "Right")});
  StartLevel({"TRot"});
  auto* rotator = Find<MechanicsRotator>("Rotator");
  // The rotator is a child of the balk, so the angle to watch is that of its parent.
  SceneObject* balk = rotator->GetTransform().Parent()->GetObject();
  SceneObject* arrow = rotator->arrowSprite.Get();
  int heard = 0;
  rotator->SetOnTapListener([&] { ++heard; });
  EXPECT_GT(arrow->GetTransform().LocalScale().x, 0.0f) << "Right: the arrow as drawn";

  const float a0 = AngleZ(balk);
  // A second argument of 0 is used where the next lines have to see the turn still running.
  TapAt(Vec2(0, 10 + kY), 0);
  EXPECT_TRUE(rotator->IsTurning());
  EXPECT_LT(arrow->GetTransform().LocalScale().x, 0.0f) << "flipped at the tap";
  TapAt(Vec2(0, 10 + kY), 0);  // mid-turn: swallowed
  Seconds(0.4);
  // Had the tap in mid-turn been obeyed or saved up, the balk would not rest at -90, and the
  // listener would have been called twice.
  EXPECT_NEAR(Delta(AngleZ(balk), a0), -90.0f, 0.5f);
  EXPECT_EQ(heard, 1);

  TapAt(Vec2(0, 10 + kY));
  Seconds(0.4);
  EXPECT_NEAR(Delta(AngleZ(balk), a0), 0.0f, 0.5f) << "+90 back";
  EXPECT_GT(arrow->GetTransform().LocalScale().x, 0.0f);
  EXPECT_EQ(heard, 2);
  // This covers all three taps, the swallowed one included: a rotator that is busy still keeps the
  // tap from the world.
  EXPECT_EQ(worldDowns, 0) << "no tap on the rotator reached the drawing surface";
}

TEST_F(TapMechanicsTest, AnInfinityRotatorTurnsOneWayAndLocksWhenItsBallsFall) {
  DefineChunk("TRot", {RotatorJson("Infinity", "Left")});
  StartLevel({"TRot"});
  auto* rotator = Find<MechanicsRotator>("Rotator");
  SceneObject* balk = rotator->GetTransform().Parent()->GetObject();
  const float a0 = AngleZ(balk);
  TapAt(Vec2(0, 10 + kY));
  Seconds(0.4);
  TapAt(Vec2(0, 10 + kY));
  Seconds(0.4);
  // Half a turn can read as 180 or -180 depending on rounding, hence the fabs.
  EXPECT_NEAR(std::fabs(Delta(AngleZ(balk), a0)), 180.0f, 0.5f) << "two counter-clockwise quarter turns";

  // Balls start falling in the middle of a turn: the turn ends where it was going.
  TapAt(Vec2(0, 10 + kY), 0);
  Falling();
  // Three quarter turns the same way make 270, which Delta gives as -90. It is read with no
  // Seconds in between, so the balk must already be at its goal and not stopped halfway.
  EXPECT_NEAR(Delta(AngleZ(balk), a0), -90.0f, 0.5f);
  EXPECT_FALSE(rotator->CanRotate());
  Seconds(0.5);
  EXPECT_FALSE(rotator->arrowSprite->ActiveSelf()) << "the arrow popped away";
  EXPECT_NEAR(Find<Renderer>("Face")->GetMaterial()->GetColor("_LightColor").r, 0.566f, 0.01f);
  // A locked rotator takes no taps: they go on to the world.
  const int downs = worldDowns;
  TapAt(Vec2(0, 10 + kY));
  // The wait is as long as the one given to the earlier turns, so a turn started by this tap would
  // show in the angle.
  Seconds(0.4);
  EXPECT_NEAR(Delta(AngleZ(balk), a0), -90.0f, 0.5f);
  EXPECT_EQ(worldDowns, downs + 1);
}

TEST_F(TapMechanicsTest, AnInteractivePinSlidesItsShiftOnceAndLocksWithItsChunk) {
  // The rod reaches 2 units to each side of the pin and the head lies 2.5 to its left. Pins at x
  // -6 and 6 therefore have their heads at -8.5 and 3.5, which is where the test taps.
  const auto pin = [](const std::string& name, float x, float shift, const std::string& side) {
    return fmt::format(R"({{"name": "{0}", "position": [{1}, 10, 0], "components": [
        {{"type": "InteractPin", "tapButton": "Head", "pinObject": "Rod", "buttonRenderer": "Head",
          "deltaShift": {2}, "currentSide": "{3}"}}], "children": [
        {{"name": "Rod", "components": [{{"type": "Body2D", "bodyType": "Kinematic"}},
          {{"type": "BoxCollider2D", "size": [4, 0.4]}}]}},
        {{"name": "Head", "position": [-2.5, 0, -0.5], "components": [{{"type": "CircleCollider2D", "radius": 0.7,
          "isTrigger": true}}, {{"type": "TapButton"}}, {{"type": "MeshFilter", "mesh": "Sphere"}},
          {{"type": "MeshRenderer", "material": "Materials/Levels/Wall"}}]}}]}})",
                       name, x, shift, side);
  };
  DefineChunk("TPin", {pin("PinA", -6, 8, "Left"), pin("PinB", 6, 0, "Right")});
  StartLevel({"TPin"});
  auto* a = Find<InteractPin>("PinA");
  auto* b = Find<InteractPin>("PinB");
  int touched = 0;
  // The JSON lists no such component on the pin's object, so this lookup relies on InteractPin
  // providing it.
  a->GetComponent<TapObservableComponent>()->SetOnTapListener([&] { ++touched; });
  const Vec3 rodA = a->pinObject->GetTransform().Position();
  TapAt(Vec2(-8.5f, 10 + kY));
  EXPECT_TRUE(a->IsFree());
  EXPECT_EQ(touched, 1);
  Seconds(0.3);
  // Only more than 1 unit of the 8 is asked for here, so the check does not depend on the exact
  // course of the slide.
  EXPECT_LT(a->pinObject->GetTransform().Position().x, rodA.x - 1.0f) << "on its way left";
  Seconds(0.3);
  EXPECT_NEAR(a->pinObject->GetTransform().Position().x, rodA.x - 8.0f, 1e-3f) << "8 units in 8 / 20 s";
  // A shift of 0 frees the pin where it is.
  const Vec3 rodB = b->pinObject->GetTransform().Position();
  TapAt(Vec2(3.5f, 10 + kY));
  EXPECT_TRUE(b->IsFree());
  Seconds(0.2);
  // Compared without a tolerance, because a shift of 0 must not move the rod at all.
  EXPECT_EQ(b->pinObject->GetTransform().Position(), rodB);
  EXPECT_EQ(worldDowns, 0);
  Falling();
  // The lock also reaches a pin that was freed and has finished its slide, and its button stops
  // being interactable.
  EXPECT_TRUE(a->IsLocked());
  EXPECT_FALSE(a->tapButton->interactable);
}

TEST_F(TapMechanicsTest, APinLeavesAlongItsParentsSpaceAndAPinNotYetTappedLocksWithItsChunk) {
  // The holder is at x and the pin at local x 1, so PinA is at world x 6 and PinB at -4. Local and
  // world positions differ on purpose, so that mixing them up shows.
  const auto pin = [](const std::string& name, float x, bool right) {
    return fmt::format(R"({{"name": "Holder{0}", "position": [{1}, 10, 0], "children": [
        {{"name": "{0}", "position": [1, 0, 0], "components": [{{"type": "Body2D", "bodyType": "Kinematic"}},
          {{"type": "BoxCollider2D", "size": [3, 0.5]}}, {{"type": "Pin", "touchCollider": ".", "isMoveToRight": {2}}}]}}]}})",
                       name, x, right ? "true" : "false");
  };
  DefineChunk("TPlain", {pin("PinA", 5, true), pin("PinB", -5, false)});
  StartLevel({"TPlain"});
  auto* a = Find<Pin>("PinA");
  auto* b = Find<Pin>("PinB");
  TapAt(Vec2(6, 10 + kY), 0);
  // The state changes with the tap, while the object is still there and sliding.
  EXPECT_EQ(a->GetState(), Pin::State::Removed);
  Seconds(0.2);
  EXPECT_GT(a->GetTransform().LocalPosition().x, 1.0f);
  EXPECT_LT(a->GetTransform().LocalPosition().x, 31.0f) << "local 1 + 30, not world 6 + 30";
  Seconds(0.2);
  // The object no longer exists from here on, so the pointer a must not be used again.
  EXPECT_EQ(Find<Pin>("PinA"), nullptr) << "gone once it slid away";
  Falling();
  TapAt(Vec2(-4, 10 + kY));
  EXPECT_EQ(b->GetState(), Pin::State::Disabled);
  // The count of 1 comes from PinB alone; the earlier tap on PinA was taken by the pin.
  EXPECT_EQ(worldDowns, 1) << "the locked pin let the tap through";
}

TEST_F(TapMechanicsTest, AButtonMoverRunsToItsPathsEndOnTheFirstTapAndBackOnTheSecond) {
  // This text does not go through fmt, so its braces are single. The path is 8 units long and the
  // speed is 8, so a run takes about 1 s, and the waits of 1.5 s cover it. The button is 4 below
  // the mover at y 10, hence the taps at y 6.
  DefineChunk("TMover", {R"({"name": "Mover", "position": [0, 10, 0], "components": [
      {"type": "CurvePath", "points": [[-4, 0], [4, 0]]},
      {"type": "ObstacleMoverByButton", "speed": 8, "movableObstacle": "Block", "tapButton": "Button",
       "buttonRenderer": "Button", "arrows": "Arrows"}], "children": [
      {"name": "DrivenObject", "components": [{"type": "Body2D", "bodyType": "Kinematic"},
        {"type": "CircleCollider2D", "radius": 0.6, "isTrigger": true}, {"type": "CollisionDetector"}]},
      {"name": "Block", "components": [{"type": "BoxCollider2D", "size": [1.5, 1.5]}]},
      {"name": "Arrows"},
      {"name": "Button", "position": [0, -4, -0.5], "components": [{"type": "CircleCollider2D", "radius": 0.8,
        "isTrigger": true}, {"type": "TapButton"}, {"type": "MeshFilter", "mesh": "Sphere"},
        {"type": "MeshRenderer", "material": "Materials/Levels/Wall"}]}]})"});
  StartLevel({"TMover"});
  auto* mover = Find<ObstacleMoverByButton>("Mover");
  Body2D* driven = mover->DrivenBody();
  ASSERT_NE(driven, nullptr);
  // Time passes before the first tap, which also shows that the mover does not set off by itself.
  StepFixed(2);
  EXPECT_NEAR(driven->GetTransform().Position().x, -4.0f, 1e-3f) << "waits at the path's start";
  TapAt(Vec2(0, 6 + kY));
  Seconds(1.5);
  // The mover counts as started only while it runs; at the path's end it is ready for the tap that
  // sends it back.
  EXPECT_FALSE(mover->IsStarted());
  EXPECT_NEAR(driven->GetTransform().Position().x, 4.0f, 1e-3f);
  TapAt(Vec2(0, 6 + kY));
  Seconds(1.5);
  EXPECT_NEAR(driven->GetTransform().Position().x, -4.0f, 1e-3f);
  EXPECT_EQ(worldDowns, 0);
  Falling();
  EXPECT_TRUE(mover->IsLocked());
  EXPECT_FALSE(mover->arrows->ActiveSelf());
  TapAt(Vec2(0, 6 + kY));
  // One second is enough for a whole run, so a mover that had obeyed this tap would be far from
  // -4.
  Seconds(1.0);
  EXPECT_NEAR(driven->GetTransform().Position().x, -4.0f, 1e-3f) << "locked";
}

}  // namespace
}  // namespace cf
