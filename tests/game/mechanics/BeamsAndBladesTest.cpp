// Lasers, flamethrowers, saws and spikes in a running level: where a beam ends, what a flame
// burns, that a burnt ball counts once and leaves only a look behind, what a saw cuts and when,
// and from which side spikes hurt.
#include <gtest/gtest.h>

#include "engine/render/Lines.h"
#include "game/mechanics/Flamethrower.h"
#include "game/mechanics/HazardsFixture.h"
#include "game/mechanics/Laser.h"
#include "game/mechanics/Saw.h"
#include "game/mechanics/Spikes.h"

namespace cf {
namespace {

constexpr float kY = test::MechanicsFixture::kChunkY;

class BeamsAndBladesTest : public test::HazardsFixture {
 protected:
  // A level of one chunk holding a laser at (-5, 10) (chunk coordinates) shooting right.
  Laser* StartWithLaser() {
    DefineChunk("TLaser",
                {R"({"template": "Templates/Mechanics/Laser", "name": "Laser", "position": [-5, 10, 0]})"});
    StartLevel({"TLaser"});
    Laser* laser = Find<Laser>("Laser");
    EXPECT_NE(laser, nullptr);
    return laser;
  }
  static float LineEnd(const Laser& laser) {
    const LineRenderer* line = laser.lineRenderer.Get();
    return line && !line->positions.empty() ? line->positions.back().x : -1.0f;
  }
};

TEST_F(BeamsAndBladesTest, ALaserBeamRunsToTheFirstSolidThingAndAHundredUnitsWithout) {
  Laser* laser = StartWithLaser();
  ASSERT_TRUE(laser->IsOn()) << "its chunk is being drawn";
  StepFixed(1);
  EXPECT_FLOAT_EQ(laser->BeamLengthNow(), 100.0f);
  EXPECT_NEAR(LineEnd(*laser), 96.3f, 1e-4f);
  // One point every 2 units, and the end.
  EXPECT_EQ(laser->lineRenderer->positions.size(), 50u);

  // A wall 10 units beyond the muzzle; a trigger area and a ball before it let the beam through.
  Box(Vec2(-5 + 3.7f + 10.2f, 10 + kY), Vec2(0.4f, 4.0f));
  Box(Vec2(0.0f, 10 + kY), Vec2(1.0f, 4.0f), true, "Gate");
  StillBall(Vec2(2.0f, 10 + kY));
  StepFixed(1);
  EXPECT_NEAR(laser->BeamLengthNow(), 13.7f, 1e-3f);
  EXPECT_NEAR(LineEnd(*laser), 10.0f, 1e-3f);
}

TEST_F(BeamsAndBladesTest, ALaserBurnsOnlyWhileItsBallsFallAndABurntBallCountsOnceAsDestroyed) {
  Laser* laser = StartWithLaser();
  const Vec2 above(0.0f, 13 + kY);
  Ref<SmallBall> early = DropBall(above);
  Seconds(0.6);
  EXPECT_FALSE(Gone(early)) << "the player is still drawing: the beam does not burn yet";
  early->RemoveBall();
  const BallsManager::Tally before = balls->GetTally();

  Falling();
  ASSERT_TRUE(laser->IsBurning());
  Ref<SmallBall> ball = DropBall(above);
  const int left = Left();
  Seconds(0.6);
  ASSERT_TRUE(Gone(ball));
  EXPECT_EQ(Left(), left - 1);
  EXPECT_EQ(balls->GetTally().destroyed, before.destroyed + 1);
  EXPECT_EQ(balls->GetTally().collected, before.collected);

  // What is left is a charred look only: nothing a cup, a bomb or a count could take for a ball.
  SceneObject* copy = rt.scene().Find("BurntBall");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<SmallBall>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Collider2D>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Body2D>(), nullptr);
  EXPECT_FALSE(BallLayersUtil::HasBallLayer(*copy));
  Seconds(1.6);
  EXPECT_EQ(rt.scene().Find("BurntBall"), nullptr) << "it shrinks away within a second";

  session->SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_TRUE(laser->IsDeactivated());
  EXPECT_FALSE(laser->IsOn());
  EXPECT_TRUE(laser->lineRenderer->positions.empty());
  Ref<SmallBall> after = DropBall(above);
  Seconds(0.6);
  EXPECT_FALSE(Gone(after)) << "a won chunk's laser is off";
}

TEST_F(BeamsAndBladesTest, AFlameBurnsBallsAndALineAcrossItSmothersItDownToTheLine) {
  DefineChunk(
      "TFlame",
      {R"({"template": "Templates/Mechanics/Flamethrower", "name": "Flame", "position": [0, 0, 0]})"});
  StartLevel({"TFlame"});
  Flamethrower* flame = Find<Flamethrower>("Flame");
  ASSERT_NE(flame, nullptr);
  StepFixed(1);
  const float full = flame->MaxHeight() - 0.325f;
  for (int i = 2; i < 8; ++i) EXPECT_NEAR(flame->Outline()[static_cast<std::size_t>(i)].y, full, 1e-4f);

  // The flame burns at once, whatever the phase: a ball dropped into it goes.
  Ref<SmallBall> ball = DropBall(Vec2(0.0f, 6 + kY));
  Seconds(0.8);
  EXPECT_TRUE(Gone(ball));

  // A line 4 units above the burner (the template is scaled 4: 1 unit of its own) stops every ray.
  Line({Vec2(-3, 4 + kY), Vec2(3, 4 + kY)}, true);
  StepFixed(1);
  for (int i = 2; i < 8; ++i) {
    const float top = flame->Outline()[static_cast<std::size_t>(i)].y;
    EXPECT_LT(top, 1.0f) << "ray " << i - 2;
    EXPECT_GT(top, 0.8f) << "ray " << i - 2;
  }
  Ref<SmallBall> onLine = DropBall(Vec2(0.0f, 7 + kY));
  Seconds(1.0);
  EXPECT_FALSE(Gone(onLine)) << "it rests on the line, above the smothered flame";
  // Balls never stop the flame.
  StillBall(Vec2(0.0f, 2 + kY));
  StepFixed(1);
  EXPECT_LT(flame->Outline()[4].y, 1.0f);
  EXPECT_GT(flame->Outline()[4].y, 0.8f);
}

TEST_F(BeamsAndBladesTest, ASawCutsALineTouchingItOnlyOnceTheBallsFallAndSplitsAnAnchoredLineOnce) {
  DefineChunk("TSaw", {R"({"template": "Templates/Mechanics/Saw", "name": "Saw", "position": [0, 10, 0]})"});
  StartLevel({"TSaw"});
  Saw* saw = Find<Saw>("Saw");
  ASSERT_NE(saw, nullptr);
  // A fixed line just under the blade (radius 1.5; the line's half-width 0.4).
  BorderObject* line = Line({Vec2(-6, 8.2f + kY), Vec2(6, 8.2f + kY)}, true);
  const int points = line->GetPointsAmount();
  Seconds(0.5);
  EXPECT_EQ(saw->CutCount(), 0) << "nothing is cut while the player draws";
  EXPECT_EQ(line->GetPointsAmount(), points);

  Falling();
  StepFixed(2);
  EXPECT_GE(saw->CutCount(), 1);
  // Held at both ends, it splits into two hanging halves, once however long the blade bites.
  Seconds(1.0);
  EXPECT_EQ(Borders().size(), 2u);
  for (BorderObject* b : Borders()) EXPECT_TRUE(b->rb->IsDynamic());

  // And it pops the balls that touch it.
  Ref<SmallBall> ball = DropBall(Vec2(0.0f, 14 + kY));
  Seconds(1.0);
  EXPECT_TRUE(Gone(ball));
}

TEST_F(BeamsAndBladesTest, TheBorderLayerIsFoundByItsNameWhereverTheTableGivesIt) {
  // The same cut with "Border" moved to another number: a saw that counted on 12 would miss it.
  const int usual = Layers::NameToLayer("Border");
  const std::string before25 = Layers::LayerToName(25);
  Layers::SetName(usual, "");
  Layers::SetName(25, "Border");
  // Put the project's table back as it was, for the tests that follow in this process.
  struct Restore {
    int usual;
    std::string before25;
    ~Restore() {
      Layers::SetName(25, before25);
      Layers::SetName(usual, "Border");
    }
  } restore{usual, before25};
  DefineChunk("TSaw", {R"({"template": "Templates/Mechanics/Saw", "name": "Saw", "position": [0, 10, 0]})"});
  StartLevel({"TSaw"});
  BorderObject* line = Line({Vec2(-6, 8.2f + kY), Vec2(6, 8.2f + kY)}, false);
  line->GetObject()->SetLayer(25);
  line->rb->SetBodyType(BodyType2D::Static);
  const int points = line->GetPointsAmount();
  Falling();
  StepFixed(2);
  EXPECT_LT(line->GetPointsAmount(), points);
}

struct SpikesCase {
  const char* name;
  Vec2 from;      // where the ball starts, from the spikes' centre
  Vec2 velocity;  // how it comes
  bool popped;
};

class SpikesSides : public BeamsAndBladesTest, public ::testing::WithParamInterface<SpikesCase> {};

TEST_P(SpikesSides, SpikesPopOnlyWhatComesFromTheirSide) {
  const SpikesCase& c = GetParam();
  DefineChunk("TEmpty", {});
  StartLevel({"TEmpty"});
  Spikes* spikes = SpawnAs<Spikes>("Templates/Mechanics/Spikes", Vec2(0.0f, 5.0f));
  ASSERT_NE(spikes, nullptr);
  spikes->GetTransform().SetLocalScale(Vec3(4.0f, 1.0f, 1.0f));
  Ref<SmallBall> ball = DropBall(Vec2(0.0f, 5.0f) + c.from, c.velocity);
  if (Body2D* b = ball->GetBody(); b && c.velocity.y > 0.0f) b->SetGravityScale(0.0f);
  Seconds(0.8);
  EXPECT_EQ(Gone(ball), c.popped);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SpikesSides,
    ::testing::Values(SpikesCase{"FromAbove", Vec2(0.0f, 2.5f), Vec2(0.0f), true},
                      SpikesCase{"FromBelow", Vec2(0.0f, -2.0f), Vec2(0.0f, 6.0f), false}),
    [](const ::testing::TestParamInfo<SpikesCase>& i) { return std::string(i.param.name); });

TEST_F(BeamsAndBladesTest, SpikesTurnedUpsideDownHurtFromBelow) {
  DefineChunk("TEmpty", {});
  StartLevel({"TEmpty"});
  Spikes* spikes = SpawnAs<Spikes>("Templates/Mechanics/Spikes", Vec2(0.0f, 5.0f), 180.0f);
  ASSERT_NE(spikes, nullptr);
  EXPECT_TRUE(spikes->IsOnSpikesSide(Vec2(0.0f, 3.0f)));
  EXPECT_FALSE(spikes->IsOnSpikesSide(Vec2(0.0f, 7.0f)));
  EXPECT_TRUE(spikes->IsOnSpikesSide(Vec2(0.0f, 5.0f))) << "a ball at their very position counts";
}

}  // namespace
}  // namespace cf
