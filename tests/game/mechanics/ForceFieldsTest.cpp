// Force fields from their shipped templates: a fan's column cut per ray by a border, magnets that
// pull and push, a beam that stops balls dead, a bumper's squash, bubbles, black holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "game/mechanics/ForceFields.h"
#include "game/mechanics/MechanicsFixture.h"
#include "game/mechanics/TapButton.h"

namespace cf {
namespace {

// World height of a chunk's origin here: a fan placed at y 0 stands at kY, and whatever is spawned
// near it by hand has to add kY itself.
constexpr float kY = test::MechanicsFixture::kChunkY;

// Builds the JSON for one child of a chunk. `name` is what Find looks up later, and `overrides`
// goes in as raw text, so it must be a complete JSON object. Doubled braces are fmt's way to print
// a single one.
std::string Placed(const std::string& tpl, const std::string& name, Vec2 at,
                   const std::string& overrides = "{}") {
  return fmt::format(R"({{"template": "Templates/Mechanics/{0}", "name": "{1}", "position": [{2}, {3}, 0],
                          "overrides": {4}}})",
                     tpl, name, at.x, at.y, overrides);
}

class ForceFieldsTest : public test::MechanicsFixture {
 protected:
  // Makes a static box whose `size` is its full extent: centred at height 4 and 0.4 high, its
  // underside is at 3.8.
  SceneObject* Wall(Vec2 center, Vec2 size, const char* layer = "Border") {
    SceneObject* o = rt.scene().CreateObject("Wall");
    o->SetLayer(Layers::NameToLayer(layer));
    o->GetTransform().SetPosition(Vec3(center, 0.0f));
    o->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
  }
  // A ball floating where it is put (no gravity), so only the field moves it.
  SmallBall* FloatingBall(Vec2 at) {
    SmallBall* b = DropBall(at);
    b->GetBody()->SetGravityScale(0.0f);
    return b;
  }
};

TEST_F(ForceFieldsTest, AFanColumnEndsAtABorderForEachRayAndBallsNeverCutItButAreBlownUp) {
  DefineChunk("TFan", {Placed("Fan", "Fan", Vec2(0, 0))});
  StartLevel({"TFan"});
  Fan* fan = Find<Fan>("Fan");
  ASSERT_NE(fan, nullptr);
  const float top = fan->MaxHeight() + Fan::BaseY;
  // A border over the left half of the column, 4 above the fan; a ball over the right half.
  Wall(Vec2(-2.6f, kY + 4.0f), Vec2(4.6f, 0.4f));
  SmallBall* ball = DropBall(Vec2(3.0f, kY + 2.0f));
  StepFixed(2);
  const std::vector<Vec2>& pts = fan->ColumnPoints();
  ASSERT_EQ(pts.size(), 8u);
  for (int i = 0; i < Fan::ChekRayCount; ++i) {
    // The ray ends start at index 2 of the outline, hence the offset. They are relative to the
    // fan, so no kY appears in the heights expected below.
    const Vec2 p = pts[static_cast<std::size_t>(i) + 2];
    SCOPED_TRACE(i);
    // The border is centred at x -2.6 and 4.6 wide, so it spans -4.9 to -0.3. Rays left of -0.3
    // must stop at it, and the others must run to the full height.
    if (p.x < -0.3f)
      EXPECT_NEAR(p.y, 3.8f, 0.05f) << "cut at the border's underside";
    else
      EXPECT_NEAR(p.y, top, 1e-3f) << "the ball leaves the ray whole";
  }
  // The ball counts as a body to be blown although it cuts no ray; the static border is not
  // counted.
  EXPECT_EQ(fan->BodiesInColumn(), 1);
  const float vy0 = ball->GetBody()->Velocity().y;
  StepFixed(10);
  EXPECT_GT(ball->GetBody()->Velocity().y, vy0 + 2.0f) << "blown up against gravity";
}

TEST_F(ForceFieldsTest, AMagnetPullsOrPushesWithItsFullForceAtAnyDistanceAndATapFlipsIt) {
  DefineChunk("TMag", {Placed("Magnet", "Magnet", Vec2(0, 10))});
  StartLevel({"TMag"});
  Magnet* magnet = Find<Magnet>("Magnet");
  ASSERT_NE(magnet, nullptr);
  magnet->isMagnetic = false;  // pushing
  SmallBall* nearBall = FloatingBall(Vec2(1.6f, kY + 10.0f));
  SmallBall* farBall = FloatingBall(Vec2(-4.2f, kY + 10.0f));
  // This first step lets the magnet take in both balls. Their speeds are read afterwards, so the
  // next step measures the force alone.
  StepFixed(1);
  ASSERT_EQ(magnet->BodiesInside(), 2);
  const Vec2 v1 = nearBall->GetBody()->Velocity(), w1 = farBall->GetBody()->Velocity();
  StepFixed(1);
  const float dt = 0.02f;
  // The speed gained in one step is force / mass * dt. The far ball, 4.2 out against 1.6, must
  // gain the same, so a force that faded with distance would fail. It lies on the other side,
  // hence the opposite sign.
  const float expected = magnet->force / nearBall->GetBody()->Mass() * dt;
  EXPECT_NEAR(nearBall->GetBody()->Velocity().x - v1.x, expected, expected * 0.05f) << "pushed out";
  EXPECT_NEAR(farBall->GetBody()->Velocity().x - w1.x, -expected, expected * 0.05f) << "as hard further out";

  // A tap on its button turns it into a puller.
  TapAt(Vec2(0, 10 + kY));
  EXPECT_TRUE(magnet->isMagnetic);
  const Vec2 v2 = nearBall->GetBody()->Velocity();
  StepFixed(1);
  EXPECT_LT(nearBall->GetBody()->Velocity().x, v2.x) << "pulled back in";
  EXPECT_EQ(worldDowns, 0) << "the tap started no line";
}

TEST_F(ForceFieldsTest, ABallEnteringAMagneticBeamStopsDeadThenDriftsAlongItsWay) {
  // The beam is stretched to 40 by 3, covering x -20 to 20 and heights 8.5 to 11.5. The ball
  // starts above it at 12.6 and has plenty of room to drift left.
  DefineChunk("TBeam",
              {Placed("MagnetBalk", "Beam", Vec2(0, 10), R"({".": {"BoxCollider2D": {"size": [40, 3]}}})")});
  StartLevel({"TBeam"});
  MagnetBalk* beam = Find<MagnetBalk>("Beam");
  ASSERT_NE(beam, nullptr);
  SmallBall* ball = FloatingBall(Vec2(15.0f, kY + 12.6f));
  ball->GetBody()->SetVelocity(Vec2(6.0f, -12.0f));
  // Step until it is inside: its speed is gone at once.
  for (int i = 0; i < 20 && !beam->Locked(); ++i) {
    StepFixed(1);
    // Checked after every single step, because the beam starts to drive the ball again and the
    // standstill is soon over.
    if (glm::length(ball->GetBody()->Velocity()) < 1e-4f) break;
  }
  EXPECT_LT(glm::length(ball->GetBody()->Velocity()), 1e-4f);
  StepFixed(100);
  const Vec2 v = ball->GetBody()->Velocity();
  // It settles towards a drift of `force` units a second (to the left while isMagnetic), never faster.
  EXPECT_LT(v.x, -0.7f * beam->force);
  EXPECT_GE(v.x, -beam->force * 1.001f);
  EXPECT_NEAR(v.y, 0.0f, 0.5f);

  // Flipped by a tap, it drives the other way; once the balls fall its button is locked.
  beam->Toggle();
  EXPECT_FALSE(beam->isMagnetic);
  EXPECT_GT(beam->Direction().x, 0.0f);
  // A second flip straight after the first must be ignored, so `isMagnetic` keeps the value from
  // the first.
  beam->Toggle();
  EXPECT_FALSE(beam->isMagnetic) << "no flip during the turn";
  Falling();
  rt.Frames(2);
  EXPECT_TRUE(beam->Locked());
  Seconds(0.5);
  beam->Toggle();
  EXPECT_FALSE(beam->isMagnetic) << "locked";
}

TEST_F(ForceFieldsTest, ThreeHitsDuringASquashMakeTheNextOneGoToPointEightThreeAndOnePointOhSix) {
  DefineChunk("TBump", {Placed("Bumper", "Bumper", Vec2(0, 6))});
  StartLevel({"TBump"});
  Bumper* bumper = Find<Bumper>("Bumper");
  ASSERT_NE(bumper, nullptr);
  Transform& pad = bumper->meshObject->GetTransform();
  // Gives one hit and records the lowest and highest vertical scale while the squash runs. Both
  // start at the rest scale of 1, and the limit of 30 frames keeps a squash that does not end from
  // hanging the test.
  auto squash = [&](float& lo, float& hi) {
    bumper->Pump();
    lo = 1.0f, hi = 1.0f;
    for (int i = 0; i < 30 && bumper->Squashing(); ++i) {
      rt.Frames(1);
      lo = std::min(lo, pad.LocalScale().y);
      hi = std::max(hi, pad.LocalScale().y);
    }
  };
  float lo = 0, hi = 0;
  bumper->Pump();
  bumper->Pump();
  bumper->Pump();
  // The first of the four calls starts the squash; the three after it arrive while it runs and are
  // merely counted.
  bumper->Pump();  // three hits during the first squash
  EXPECT_EQ(bumper->SkipCount(), 3);
  Seconds(0.3);
  squash(lo, hi);
  // Sampled per frame, the short upswing's peak is seen a little below its target.
  EXPECT_NEAR(lo, 0.83f, 0.01f);
  EXPECT_GT(hi, 1.05f);
  EXPECT_LE(hi, 1.0601f);
  EXPECT_FLOAT_EQ(pad.LocalScale().y, 1.0f);
  // With no hits saved up, the scale goes to 0.85 and 1.05 instead of 0.83 and 1.06. The three
  // counted hits thus made one squash stronger and were then cleared.
  squash(lo, hi);
  EXPECT_NEAR(lo, 0.85f, 0.01f) << "the count was used up";
  EXPECT_LE(hi, 1.0501f);

  // A ball falling on it is kicked back up.
  SmallBall* ball = DropBall(Vec2(0, kY + 9.0f), Vec2(0, -8.0f));
  // Starts below any speed to be expected, so the first step replaces it. The best of 40 steps is
  // kept because gravity slows the ball again soon after the kick.
  float best = -100.0f;
  for (int i = 0; i < 40; ++i) {
    StepFixed(1);
    best = std::max(best, ball->GetBody()->Velocity().y);
  }
  EXPECT_GT(best, 5.0f);
}

TEST_F(ForceFieldsTest, ABallInABubbleRisesIgnoresSuctionAndFallsAgainAfterTouchingAPopper) {
  DefineChunk("TBub", {Placed("BubbleZone", "Zone", Vec2(0, 4)), Placed("SuctionZone", "Suction", Vec2(6, 9)),
                       Placed("BubblePopper", "Popper", Vec2(0, 15))});
  StartLevel({"TBub"});
  SmallBall* ball = DropBall(Vec2(0, kY + 7.0f), Vec2(0, -5.0f));
  const int ballLayer = ball->GetObject()->Layer();
  for (int i = 0; i < 30 && !ball->GetObject()->GetComponent<BubbleBall>(); ++i) StepFixed(1);
  BubbleBall* bubble = ball->GetObject()->GetComponent<BubbleBall>();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(ball->GetObject()->Layer(), Layers::NameToLayer("IgnoringBalls"));
  EXPECT_EQ(ball->GetTransform().ChildCount(), 1) << "one bubble";
  // A second pass through the zone keeps the one bubble.
  Find<BubbleZone>("Zone")->OnTriggerEnter2D(ball->Collider());
  EXPECT_EQ(ball->GetTransform().ChildCount(), 1);

  // It rises, through the suction zone's edge, without being pulled sideways.
  SuctionZone* suction = Find<SuctionZone>("Suction");
  float peak = 0.0f;
  bool popped = false;
  // Up to 400 steps for the climb from the zone at height 4 to the popper at 15. The loss of the
  // BubbleBall component marks the pop.
  for (int i = 0; i < 400 && !popped; ++i) {
    StepFixed(1);
    peak = std::max(peak, ball->GetTransform().Position().y);
    popped = !ball->GetObject()->GetComponent<BubbleBall>();
  }
  ASSERT_TRUE(popped) << "popped at the popper";
  EXPECT_GT(peak, kY + 13.0f);
  EXPECT_NEAR(ball->GetTransform().Position().x, 0.0f, 0.3f) << "the suction zone left it alone";
  (void)suction;
  EXPECT_EQ(ball->GetObject()->Layer(), ballLayer);
  EXPECT_FLOAT_EQ(ball->GetBody()->GravityScale(), 1.0f);
  // The bubble object is looked for after a frame has passed, while the layer and the gravity must
  // be back at once.
  rt.Frames(1);
  EXPECT_EQ(ball->GetTransform().ChildCount(), 0) << "the bubble is gone";
  StepFixed(30);
  EXPECT_LT(ball->GetBody()->Velocity().y, 0.0f) << "falling again";
}

TEST_F(ForceFieldsTest, ABombEnteringABlackHoleAtSpeedThreeFromFourAndAHalfArrivesInOneSecond) {
  // Not simply distance over entry speed, which would give 1.5 s: covering 4.5 in 1 s means a mean
  // speed of 4.5 for an entry at 3.
  EXPECT_FLOAT_EQ(BlackHoleSwallow::TravelSeconds(4.5f, 3.0f), 1.0f);
  EXPECT_FLOAT_EQ(BlackHoleSwallow::TravelSeconds(4.5f, 0.0f), BlackHoleSwallow::MaxTravelSeconds)
      << "a body at rest arrives in bounded time";
  // At the centre already, so zero distance gives zero time, even with the zero speed that
  // otherwise gives the maximum.
  EXPECT_FLOAT_EQ(BlackHoleSwallow::TravelSeconds(0.0f, 0.0f), 0.0f);

  DefineChunk("THole",
              {Placed("BlackHole", "Hole", Vec2(0, 10), R"({".": {"CircleCollider2D": {"radius": 5}}})")});
  StartLevel({"THole"});
  SceneObject* bomb = rt.scene().CreateObject("Bomb");
  // With radius 0.5 the bomb's edge is at -5.1, just outside the hole's radius of 5. Without
  // gravity it enters level and still at speed 3.
  bomb->GetTransform().SetPosition(Vec3(-5.6f, kY + 10.0f, 0.0f));
  auto* body = bomb->AddComponent<Body2D>();
  body->SetGravityScale(0.0f);
  bomb->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  auto* swallow = bomb->AddComponent<BlackHoleTriggerBomb>();
  body->SetVelocity(Vec2(3.0f, 0.0f));
  for (int i = 0; i < 40 && !swallow->Swallowed(); ++i) StepFixed(1);
  ASSERT_TRUE(swallow->Swallowed());
  // Measured where the bomb was actually caught, since it moves in whole steps and does not stop
  // exactly at the rim.
  const float dist = glm::length(Vec2(bomb->GetTransform().Position()) - Vec2(0, kY + 10.0f));
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_LT(glm::length(body->Velocity()), 1e-4f);
  // Entry at 3 means a mean speed of 4.5, so the trip takes dist / 4.5. The two checks fall 0.1 s
  // before that moment and 0.05 s after it.
  Seconds(dist / 4.5 - 0.1);
  EXPECT_GT(glm::length(Vec2(bomb->GetTransform().Position()) - Vec2(0, kY + 10.0f)), 1e-3f) << "not yet";
  Seconds(0.15);
  EXPECT_LT(glm::length(Vec2(bomb->GetTransform().Position()) - Vec2(0, kY + 10.0f)), 1e-3f)
      << "at the centre";
  Seconds(1.2);
  EXPECT_LT(bomb->GetTransform().LocalScale().x, 1e-3f) << "shrunk away";
  EXPECT_FALSE(bomb->IsDestroying()) << "it stays in the scene";

  // A small ball flies in and is gone.
  const int before = balls->GetActiveBallsAmount();
  DropBall(Vec2(0, kY + 13.0f), Vec2(0, -3.0f));
  Seconds(2.0);
  EXPECT_EQ(balls->GetActiveBallsAmount(), before);
}

TEST_F(ForceFieldsTest, AnAcceleratorDrivesTheBallsOnItAlongItsChevrons) {
  DefineChunk("TAcc", {Placed("Accelerator", "Strip", Vec2(0, 4))});
  StartLevel({"TAcc"});
  // Let go at rest, one unit above the strip and left of its middle, so the speed to the right has
  // to come from the strip.
  SmallBall* ball = DropBall(Vec2(-2.0f, kY + 5.0f));
  StepFixed(60);
  EXPECT_GT(ball->GetBody()->Velocity().x, 3.0f);
}

}  // namespace
}  // namespace cf
