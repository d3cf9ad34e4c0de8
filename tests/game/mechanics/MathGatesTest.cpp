// Math gates in a running level: a multiplier turns each passing ball into exactly as many balls
// as its number says however the making is spread over frames, and a subtraction gate swallows
// its count and then lets everything through.
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "game/mechanics/CollisionDetector.h"
#include "game/mechanics/ComponentMultiplier.h"
#include "game/mechanics/ComponentSubtraction.h"
#include "game/mechanics/MechanicsFixture.h"

namespace cf {
namespace {

// A gate at `at` (chunk coordinates) with a trigger band 6 wide and 1 high.
std::string GateJson(const std::string& name, const std::string& component, Vec2 at) {
  // The component text is pasted in whole, so it has to be a complete JSON object; doubled braces
  // come out as single ones. It points at its helpers by path from the gate, so the names "Area",
  // "Multiplier" and "Label" must match the paths used by the component text in this file.
  return fmt::format(R"({{"name": "{0}", "position": [{1}, {2}, 0], "components": [{3}], "children": [
      {{"name": "Area", "components": [{{"type": "BoxCollider2D", "size": [6, 1], "isTrigger": true}},
                                       {{"type": "CollisionDetectorOnlyEnter"}}]}},
      {{"name": "Multiplier", "children": [
        {{"name": "Glass", "components": [{{"type": "MeshFilter", "mesh": "Cube"}},
                                         {{"type": "MeshRenderer", "material": "Materials/Levels/Glass"}}]}},
        {{"name": "Label", "position": [0, 0, -1], "components": [{{"type": "TextMesh", "text": "?"}}]}}]}}]}})",
                     name, at.x, at.y, component);
}

// The flag has to be spelled as a JSON word, hence true or false as text instead of a formatted
// number.
std::string Multiplier(int n, int limit = 5, bool once = true) {
  return fmt::format(R"({{"type": "ComponentMultiplier", "multiplier": {0}, "spawnLimit": {1},
      "affectBallOnlyOnce": {2}, "collisionDetector": "Area", "label": "Multiplier/Label"}})",
                     n, limit, once ? "true" : "false");
}

class MathGatesTest : public test::MechanicsFixture {
 protected:
  // Uses EXPECT because gtest's fatal assertions only work in functions returning void.
  ComponentMultiplier* StartWithMultiplier(int n, int limit = 5, bool once = true) {
    // The chunk's origin is at y 2.3, so a gate at chunk y 10 has its band centred on world y
    // 12.3, reaching from 11.8 to 12.8. Balls dropped at 12.3 are therefore inside it.
    DefineChunk("TGate", {GateJson("Gate", Multiplier(n, limit, once), Vec2(0, 10))});
    StartLevel({"TGate"});
    ComponentMultiplier* gate = Find<ComponentMultiplier>("Gate");
    EXPECT_NE(gate, nullptr);
    return gate;
  }
  // Hands `ball` to the gate as its trigger would.
  static void Enter(ComponentMultiplier& gate, SmallBall* ball) { gate.OnAreaEnter(ball->Collider()); }
  int ActiveBalls() const { return balls->GetActiveBallsAmount(); }
  // Frames until the queue is empty, with the balls made in each.
  std::vector<int> DrainPerFrame(ComponentMultiplier& gate) {
    // Each entry is the change in active balls over one frame, so a ball lost in that frame would
    // hide a new one. The guard of 100 frames turns a queue that never empties into a failed
    // expectation instead of a hang.
    std::vector<int> made;
    for (int guard = 0; guard < 100 && gate.QueuedBalls() > 0; ++guard) {
      const int before = ActiveBalls();
      rt.Frames(1);
      made.push_back(ActiveBalls() - before);
    }
    return made;
  }
};

// The entries of perFrame must add up to ballsAtOnce * (multiplier - 1), since the ball that
// entered counts as one of its own number.
struct CountCase {
  const char* name;
  int multiplier, spawnLimit, ballsAtOnce;
  std::vector<int> perFrame;  // new balls made in each frame
};

class MultiplierCounts : public MathGatesTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(MultiplierCounts, EveryBallBecomesExactlyItsNumberHoweverTheMakingIsSplit) {
  const CountCase& c = GetParam();
  ComponentMultiplier* gate = StartWithMultiplier(c.multiplier, c.spawnLimit);
  std::vector<SmallBall*> in;
  // Three balls, the largest case, stand at x -2, -0.5 and 1, all within the band's reach of -3 to
  // 3.
  for (int i = 0; i < c.ballsAtOnce; ++i)
    in.push_back(DropBall(Vec2(-2.0f + 1.5f * static_cast<float>(i), 12.3f)));
  // All the balls enter before another frame runs, so their copies wait in one queue and share the
  // limit of a single frame.
  for (SmallBall* b : in) Enter(*gate, b);
  EXPECT_EQ(gate->QueuedBalls(), c.ballsAtOnce * (c.multiplier - 1));
  EXPECT_EQ(DrainPerFrame(*gate), c.perFrame);
  EXPECT_EQ(ActiveBalls(), c.ballsAtOnce * c.multiplier);
  // Matters most for x1: nothing is queued there, the drain runs no frame at all, and so entering
  // alone must leave no empty entry behind.
  EXPECT_EQ(gate->QueueEntries(), 0);
}

// The limit applies to the gate and not to each ball: three balls through x4 need 3 * 3 = 9
// copies, made as 5 and then 4. One ball through x10 with a limit of 3 also needs 9, made as 3, 3,
// 3.
INSTANTIATE_TEST_SUITE_P(Gates, MultiplierCounts,
                         ::testing::Values(CountCase{"x2_one_ball", 2, 5, 1, {1}},
                                           CountCase{"x10_limit5", 10, 5, 1, {5, 4}},
                                           CountCase{"x3_two_balls_one_frame", 3, 5, 2, {4}},
                                           CountCase{"x10_limit3", 10, 3, 1, {3, 3, 3}},
                                           CountCase{"x4_three_balls_limit5", 4, 5, 3, {5, 4}},
                                           CountCase{"x1_passes", 1, 5, 2, {}}),
                         [](const ::testing::TestParamInfo<CountCase>& i) {
                           // gtest builds the test's name from this, so the case names must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(i.param.name);
                         });

// Four times one ball means three copies, below the limit of 5, so a single frame makes them all.
TEST_F(MathGatesTest, NewBallsGetAFifthOfTheEnteringSpeedEachAndNeverPassTheSameGateAgain) {
  ComponentMultiplier* gate = StartWithMultiplier(4);
  EXPECT_EQ(Find<TextMesh>("Label")->text, "X4");
  SmallBall* ball = DropBall(Vec2(0, 12.3f), Vec2(0, -10));
  std::vector<SmallBall*> made;
  Subscription spawnedSub = gate->OnBallSpawned.Subscribe([&](SmallBall* b) { made.push_back(b); });
  Enter(*gate, ball);
  rt.Frames(1);
  // Fatal, because made[0] is read further down.
  ASSERT_EQ(made.size(), 3u);
  for (SmallBall* b : made) {
    // A factor applied again for each copy would give -2, -0.4 and -0.08; the last two fall well
    // outside the tolerance of 0.4.
    EXPECT_NEAR(b->GetBody()->Velocity().y, -2.0f, 0.4f) << "a fifth of -10 for every ball, not 0.2^k";
    EXPECT_TRUE(gate->IsInCooldown(*b));
    EXPECT_LT(glm::length(Vec2(b->GetTransform().Position()) - Vec2(0, 12.3f)), 0.31f + 0.2f);
  }
  // A new ball is a ghost for 0.1 s (passes through the crowd), then an ordinary ball again.
  EXPECT_TRUE(made[0]->Collider()->IsTrigger());
  EXPECT_TRUE(made[0]->GetBody()->IsKinematic());
  // Nine frames at 60 a second, enough to outlast the ghost time.
  Seconds(0.15);
  for (SmallBall* b : made) {
    EXPECT_FALSE(b->Collider()->IsTrigger());
    EXPECT_TRUE(b->GetBody()->IsDynamic());
  }
  // They re-enter the gate as a trigger reports them: nothing is made of them.
  for (SmallBall* b : made) Enter(*gate, b);
  // Entering fills the queue at once, so the count below can be read without running a frame.
  Enter(*gate, ball);
  EXPECT_EQ(gate->QueuedBalls(), 0);
}

// Nine copies at two a frame: two exist when the ball is destroyed, and the other seven must come
// from the queue without it.
TEST_F(MathGatesTest, ABallDestroyedBeforeItsCopiesAreMadeStillGetsThemAndTheCooldownForgetsIt) {
  ComponentMultiplier* gate = StartWithMultiplier(10, 2);
  SmallBall* ball = DropBall(Vec2(0, 12.3f));
  Enter(*gate, ball);
  rt.Frames(1);
  balls->DestroyBall(ball);
  // Read before another frame runs, so the destroyed ball is still in the set.
  const std::size_t cooling = gate->CooldownCount();
  EXPECT_EQ(cooling, 3u) << "the ball and its two copies";
  DrainPerFrame(*gate);
  EXPECT_EQ(ActiveBalls(), 9) << "nine copies, the original gone";
  // Makes sure at least one more fixed step has run before the set is counted: ten entries less
  // the destroyed ball.
  StepFixed(1);
  EXPECT_EQ(gate->CooldownCount(), 9u) << "the destroyed ball left the set; its copies stay (once only)";
}

TEST_F(MathGatesTest, WithoutOnceOnlyABallIsMultipliedAgainAfterHalfASecond) {
  ComponentMultiplier* gate = StartWithMultiplier(2, 5, false);
  SmallBall* ball = DropBall(Vec2(0, 12.3f));
  // Keeps the ball from falling out of the band while the test waits.
  ball->GetBody()->SetGravityScale(0.0f);
  Enter(*gate, ball);
  rt.Frames(1);
  ASSERT_EQ(ActiveBalls(), 2);
  Seconds(0.4);
  Enter(*gate, ball);
  rt.Frames(1);
  EXPECT_EQ(ActiveBalls(), 2) << "still cooling down";
  // About 0.63 s have now passed since the first entry but only about 0.22 s since the refused
  // one, so this also shows that a refused entry does not start the wait afresh.
  Seconds(0.2);
  Enter(*gate, ball);
  rt.Frames(1);
  EXPECT_EQ(ActiveBalls(), 3);
}

// Nothing is handed over here: the balls start above the band's top at 12.8 and the physics has to
// report them. Four balls times three make 12.
TEST_F(MathGatesTest, BallsFallingThroughAGateAreMultipliedByItsTrigger) {
  StartWithMultiplier(3);
  for (int i = 0; i < 4; ++i) DropBall(Vec2(-1.5f + static_cast<float>(i), 15.0f));
  Seconds(1.0);
  EXPECT_EQ(ActiveBalls(), 12);
}

TEST_F(MathGatesTest, AMinusTwoGateSwallowsExactlyTwoThenFadesAndLetsTheRestThrough) {
  DefineChunk("TSub", {GateJson("Gate", R"({"type": "ComponentSubtraction", "value": 2,
      "collisionDetector": "Area", "label": "Multiplier/Label"})",
                                Vec2(0, 10))});
  StartLevel({"TSub"});
  ComponentSubtraction* gate = Find<ComponentSubtraction>("Gate");
  ASSERT_NE(gate, nullptr);
  TextMesh* label = Find<TextMesh>("Label");
  EXPECT_EQ(label->text, "-2");
  for (int i = 0; i < 5; ++i) {
    SmallBall* b = DropBall(Vec2(-2.0f + static_cast<float>(i), 15.0f));
    // The scales run from 0.5 to 2.5, so the balls dropped last fall fastest and reach the gate
    // first. Spreading the arrivals tests that the count stops at two.
    b->GetBody()->SetGravityScale(static_cast<float>(1 + i) * 0.5f);  // they arrive one after another
  }
  Seconds(1.5);
  EXPECT_EQ(ActiveBalls(), 3);
  EXPECT_TRUE(gate->IsDone());
  EXPECT_EQ(label->text, "0");
  EXPECT_NEAR(label->GetTransform().LocalScale().x, 0.0f, 1e-4f) << "the label shrank away";
  // Fatal, because the glass is dereferenced in the next checks.
  ASSERT_NE(gate->Glass(), nullptr);
  EXPECT_NEAR(gate->Glass()->GetMaterial()->GetColor("_LightColor").a, 0.18f, 1e-4f);
  EXPECT_NEAR(gate->Glass()->GetMaterial()->GetColor("_ShadowColor").a, 0.18f, 1e-4f);
  // Later balls pass unharmed.
  DropBall(Vec2(0, 15.0f));
  // Three balls were left, so a gate that is done must bring the count to four.
  Seconds(1.0);
  EXPECT_EQ(ActiveBalls(), 4);
}

TEST_F(MathGatesTest, ASubtractionGatePlacedWithNothingToSwallowStartsSwitchedOff) {
  DefineChunk("TSub0", {GateJson("Gate", R"({"type": "ComponentSubtraction", "value": 0,
      "collisionDetector": "Area", "label": "Multiplier/Label"})",
                                 Vec2(0, 10))});
  StartLevel({"TSub0"});
  // Checked before any ball is dropped: with a value of 0 there is no last ball to finish the
  // gate, so it has to be done from the start.
  EXPECT_TRUE(Find<ComponentSubtraction>("Gate")->IsDone());
  DropBall(Vec2(0, 15.0f));
  Seconds(1.0);
  EXPECT_EQ(ActiveBalls(), 1);
}

}  // namespace
}  // namespace cf
