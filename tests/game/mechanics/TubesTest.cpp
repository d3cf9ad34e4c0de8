// Tubes and teleports from their shipped templates: which openings take balls, the ends without a
// partner, a wall across an opening, trips and hand-overs, quarter turns, splitting, teleports.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/core.h>

#include "game/mechanics/MechanicsFixture.h"
#include "game/mechanics/Tubes.h"

namespace cf {
namespace {

// The tests place shipped templates in a chunk, start the level and then drop balls, add walls or
// turn the tube. A ball's body tells where it is: static while a tube carries it, dynamic once
// released, and not simulated while it waits for room at a teleport's exit. Openings are read from
// the tubes' top and bottom colliders, and routes from PathPositions. Tubes take balls only after
// Falling(), so tests that send a ball through one call it first; the teleport tests do without
// it.
constexpr float kY = test::MechanicsFixture::kChunkY;

// The position is relative to the chunk. The overrides are pasted in as raw JSON, so they must be
// a valid object; their own braces stay single because fmt does not parse its arguments.
std::string Placed(const std::string& tpl, const std::string& name, Vec2 at, float rotation = 0.0f,
                   const std::string& overrides = "{}") {
  return fmt::format(R"({{"template": "Templates/Mechanics/{0}", "name": "{1}", "position": [{2}, {3}, 0],
                          "rotation": {4}, "overrides": {5}}})",
                     tpl, name, at.x, at.y, rotation, overrides);
}

class TubesTest : public test::MechanicsFixture {
 protected:
  // The center is in world coordinates, so callers add kY themselves. The Border layer matters: it
  // is the one the exit test below searches for overlaps.
  SceneObject* Wall(Vec2 center, Vec2 size) {
    SceneObject* o = rt.scene().CreateObject("Wall");
    o->SetLayer(Layers::NameToLayer("Border"));
    o->GetTransform().SetPosition(Vec3(center, 0.0f));
    o->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
  }
  static Vec2 Pos(const Component* c) { return Vec2(c->GetTransform().Position()); }
  static Vec2 Pos(SceneObject* o) { return Vec2(o->GetTransform().Position()); }
};

TEST_F(TubesTest, ALevelTubeTakesBallsAtBothEndsASteepOneOnlyAtItsUpperEnd) {
  // The level tube is turned by 89.7 and not 90 degrees, so being level has to allow for a small
  // deviation.
  DefineChunk("TTubes", {Placed("Tube", "Level", Vec2(-6, 10), 89.7f), Placed("Tube", "Steep", Vec2(8, 10))});
  StartLevel({"TTubes"});
  Tube* level = Find<Tube>("Level");
  Tube* steep = Find<Tube>("Steep");
  ASSERT_TRUE(level && steep);
  EXPECT_TRUE(level->TopCollider()->Enabled());
  EXPECT_TRUE(level->BottomCollider()->Enabled());
  EXPECT_TRUE(steep->TopCollider()->Enabled());
  EXPECT_FALSE(steep->BottomCollider()->Enabled()) << "the lower end of a steep tube";
  // An enabled opening is not enough: the top collider is on already, yet the tube as a whole
  // refuses balls.
  EXPECT_FALSE(steep->AcceptsBalls()) << "closed until its chunk's balls fall";
  Falling();
  rt.Frames(2);
  EXPECT_TRUE(steep->AcceptsBalls());
}

TEST_F(TubesTest, EndsWithoutAPartnerLieOneAndAHalfOutAndJoinedEndsStayPut) {
  // Upper tube at y 10 (ends 6 above and below); the lower one joined under it.
  DefineChunk("TJoin", {Placed("Tube", "Upper", Vec2(0, 10)), Placed("Tube", "Lower", Vec2(0, -3.6f))});
  StartLevel({"TJoin"});
  Tube* upper = Find<Tube>("Upper");
  Tube* lower = Find<Tube>("Lower");
  ASSERT_TRUE(upper && lower);
  // The path runs from top to bottom, so front() is the top end and back() the bottom one.
  const std::vector<Vec2> up = upper->PathPositions(), low = lower->PathPositions();
  EXPECT_NEAR(up.front().y, kY + 16.0f + Tube::JointEndShift, 1e-3f) << "free top end: 1.5 out";
  EXPECT_NEAR(up.back().y, kY + 4.0f, 1e-3f) << "joined bottom end: as modelled";
  EXPECT_NEAR(low.front().y, kY + 2.4f, 1e-3f);
  EXPECT_NEAR(low.back().y, kY - 9.6f - Tube::JointEndShift, 1e-3f);
  ASSERT_TRUE(upper->BottomTube());
  EXPECT_EQ(upper->BottomTube()->tube.Get(), lower);
  // A link names the partner and also which of its ends is joined: the upper tube's bottom meets
  // the lower one's top.
  EXPECT_EQ(upper->BottomTube()->typeTubeCollider, TypeTubeCollider::Top);
  ASSERT_TRUE(lower->TopTube());
  EXPECT_EQ(lower->TopTube()->tube.Get(), upper);
  // Both openings at the joint are closed, so balls get in only from a free end.
  EXPECT_FALSE(upper->BottomCollider()->Enabled());
  EXPECT_FALSE(lower->TopCollider()->Enabled());

  // A ball dropped into the upper tube rides both and leaves the lower one's far end, downwards.
  Falling();
  rt.Frames(2);
  SmallBall* ball = DropBall(Vec2(0.3f, kY + 19.0f), Vec2(0, -4));
  bool wasStatic = false;
  // wasStatic stays true once set, so the loop cannot stop while the ball is still falling towards
  // the tube, only at its release. The limit of 300 steps ends the loop if that never comes.
  for (int i = 0; i < 300 && !(wasStatic && ball->GetBody()->IsDynamic()); ++i) {
    StepFixed(1);
    wasStatic = wasStatic || ball->GetBody()->IsStatic();
  }
  // The two asserts tell the failures apart: this one means the ball was never taken in, the next
  // that it was never let out.
  ASSERT_TRUE(wasStatic);
  ASSERT_TRUE(ball->GetBody()->IsDynamic());
  EXPECT_NEAR(Pos(ball).y, kY - 11.1f, 0.2f) << "at the lower tube's end waypoint";
  EXPECT_LT(ball->GetBody()->Velocity().y, -2.0f) << "shot out along the tube";
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(*ball->Collider(), *upper->TopCollider()));
  // The ball entered only the upper tube, yet it also ignores the opening at the far end of the
  // tube it was handed to.
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(*ball->Collider(), *lower->BottomCollider()));
}

TEST_F(TubesTest, AWallAcrossAnOpeningCutsItsFarEdgeAtTheWall) {
  DefineChunk("TCut", {Placed("Tube", "Tube", Vec2(0, 10))});
  StartLevel({"TCut"});
  Tube* tube = Find<Tube>("Tube");
  ASSERT_NE(tube, nullptr);
  // The top opening reaches 2.5 above the mouth at y 16; a wall 1 above it covers its left half.
  Wall(Vec2(-1.5f, kY + 17.2f), Vec2(2.0f, 0.4f));
  // The wall appears while the level is running, so the tube is given frames to cut its opening
  // again.
  rt.Frames(2);
  const std::vector<Vec2>& pts = tube->TopCollider()->Points();
  ASSERT_EQ(pts.size(), 6u);
  // Points are measured from the mouth. The wall's lower edge is at 17.2 - 0.2 = 17, which is 1
  // above the mouth at 16. It spans x -2.5 to -0.5, so the middle and right pairs keep their full
  // 2.5.
  EXPECT_NEAR(pts[5].y, 1.0f, 0.01f) << "far point of the left pair at the wall";
  EXPECT_NEAR(pts[4].y, 2.5f, 0.01f) << "the middle pair misses the wall";
  EXPECT_NEAR(pts[3].y, 2.5f, 0.01f);
}

TEST_F(TubesTest, AQuarterTurnDuringATurnIsIgnoredAndTheJointsAreFoundAgain) {
  DefineChunk("TTurn", {Placed("Tube", "Tube", Vec2(0, 10))});
  StartLevel({"TTurn"});
  Tube* tube = Find<Tube>("Tube");
  ASSERT_NE(tube, nullptr);
  EXPECT_FALSE(tube->BottomCollider()->Enabled());
  tube->Rotate90R();
  EXPECT_TRUE(tube->IsTurning());
  EXPECT_TRUE(tube->BottomCollider()->Enabled()) << "both open for the turn";
  rt.Frames(5);
  tube->Rotate90R();  // ignored
  Seconds(0.5);
  EXPECT_FALSE(tube->IsTurning());
  const float z = math::EulerAngles(tube->GetTransform().LocalRotation()).z;
  // Adding 360 before fmod makes -90 and 270 both read as 270. A second turn, had it counted,
  // would have given 180.
  EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), 270.0f, 0.5f) << "a quarter turn clockwise, once";
  EXPECT_TRUE(tube->TopCollider()->Enabled()) << "level now: both ends take balls";
  EXPECT_TRUE(tube->BottomCollider()->Enabled());
  const std::vector<Vec2> pts = tube->PathPositions();
  // The top end was 6 above the centre; a clockwise quarter turn puts it 6 to the right, and
  // having no partner it lies at 7.5.
  EXPECT_NEAR(pts.front().x, 6.0f + Tube::JointEndShift, 1e-3f)
      << "the free end moved out along the new axis";
}

TEST_F(TubesTest, ASplittingTubeSendsEachBallOnAlongOneBranchOnce) {
  DefineChunk("TSplit", {Placed("TubeSplitter", "Split", Vec2(0, 10))});
  StartLevel({"TSplit"});
  Falling();
  rt.Frames(2);
  auto* split = Find<TubeSplitter>("Split");
  ASSERT_NE(split, nullptr);
  SmallBall* ball = DropBall(Vec2(0, kY + 19.0f), Vec2(0, -4));
  int statics = 0;
  bool was = false;
  for (int i = 0; i < 300; ++i) {
    StepFixed(1);
    const bool now = ball->GetBody()->IsStatic();
    // Counts the changes into static, not the static steps, so a long trip still counts as one.
    if (now && !was) ++statics;
    was = now;
    if (statics > 0 && !now) break;
  }
  ASSERT_TRUE(ball->GetBody()->IsDynamic());
  EXPECT_EQ(statics, 1) << "one trip";
  const Vec2 p = Pos(ball);
  // Either branch is accepted, hence the fabs; the tolerance leaves room for the jitter at the
  // end.
  EXPECT_NEAR(std::fabs(p.x), 6.0f, Tube::Jitter + 0.2f) << "at a branch's end";
  EXPECT_NEAR(p.y, kY + 1.0f, Tube::Jitter + 0.2f);
  // The ball is released next to the tube, so more steps are run to see that it stays free.
  StepFixed(20);
  EXPECT_TRUE(ball->GetBody()->IsDynamic()) << "not taken in again";
}

TEST_F(TubesTest, ATeleportedBallArrivesWithScaleZeroAndGrowsBackWhileItsGhostShrinks) {
  // The exit is given relative to the teleport: (-6, 14) + (12, -8) puts it at (6, 6) in the
  // chunk.
  DefineChunk("TTele",
              {Placed("Teleport", "Teleport", Vec2(-6, 14), 0.0f, R"({"Exit": {"position": [12, -8, 0]}})")});
  StartLevel({"TTele"});
  Teleport* tp = Find<Teleport>("Teleport");
  ASSERT_NE(tp, nullptr);
  SmallBall* ball = DropBall(Vec2(-6, kY + 16.0f), Vec2(0, -4));
  const float s = ball->GetTransform().LocalScale().x;
  // Taken after the drop, so the ball itself is included and only a counted ghost could raise the
  // number.
  const int counted = balls->GetActiveBallsAmount();
  for (int i = 0; i < 30 && tp->Teleporting() == 0; ++i) rt.Frames(1);
  ASSERT_EQ(tp->Teleporting(), 2) << "the ball and its ghost";
  rt.Frames(2);
  const Vec2 exit(6.0f, kY + 6.0f);
  EXPECT_LT(glm::length(Pos(ball) - exit), Teleport::ExitSpread + 0.5f) << "at the other end";
  EXPECT_LT(ball->GetTransform().LocalScale().x, 0.2f * s) << "arrives small";
  std::vector<TeleportGhost*> ghosts;
  rt.scene().FindComponentsOfType<TeleportGhost>(ghosts, true);
  ASSERT_EQ(ghosts.size(), 1u);
  EXPECT_EQ(ghosts[0]->GetObject()->GetComponent<SmallBall>(), nullptr) << "the ghost is no ball";
  EXPECT_GT(ghosts[0]->GetTransform().LocalScale().x, 0.8f * s);
  EXPECT_EQ(balls->GetActiveBallsAmount(), counted) << "never counted";
  Seconds(0.2);
  // A size strictly between the small start and s shows that the ball grows gradually and does not
  // jump to full size.
  const float mid = ball->GetTransform().LocalScale().x;
  EXPECT_GT(mid, 0.3f * s);
  EXPECT_LT(mid, s);
  Seconds(0.4);
  EXPECT_FLOAT_EQ(ball->GetTransform().LocalScale().x, s);
  EXPECT_EQ(tp->Teleporting(), 0);
  // Emptied first, so that the final check sees only what the second search finds.
  ghosts.clear();
  rt.scene().FindComponentsOfType<TeleportGhost>(ghosts, true);
  EXPECT_TRUE(ghosts.empty());
}

TEST_F(TubesTest, ATeleportNeverPutsABallInsideAWallAtItsExit) {
  DefineChunk("TTele",
              {Placed("Teleport", "Teleport", Vec2(-6, 14), 0.0f, R"({"Exit": {"position": [12, -8, 0]}})")});
  StartLevel({"TTele"});
  Teleport* tp = Find<Teleport>("Teleport");
  // A wall over the exit's whole left half and centre.
  Wall(Vec2(5.0f, kY + 6.0f), Vec2(3.6f, 6.0f));
  for (int i = 0; i < 50; ++i) {
    Vec2 p(0.0f);
    // False means that no free spot was found; p is then no exit and must not be tested.
    if (!tp->FindExit(0.5f, p)) continue;
    EXPECT_EQ(Physics2D::OverlapCircle(p, 0.5f, Layers::GetMask({"Border"})), nullptr);
  }
  // With the whole exit walled in, the ball waits out of the world until the wall goes.
  SceneObject* all = Wall(Vec2(6.0f, kY + 6.0f), Vec2(7.0f, 7.0f));
  SmallBall* ball = DropBall(Vec2(-6, kY + 16.0f), Vec2(0, -4));
  for (int i = 0; i < 30 && tp->Teleporting() == 0; ++i) rt.Frames(1);
  rt.Frames(10);
  EXPECT_FALSE(ball->GetBody()->Simulated()) << "waiting";
  // Only the big wall goes. The first one still covers x 3.2 to 6.8, so the ball must find a spot
  // beside it.
  Destroy(all);
  Seconds(0.7);
  EXPECT_TRUE(ball->GetBody()->Simulated());
  // The radius is a little below the 0.5 used above, so a ball that merely touches the wall by now
  // does not count as inside it.
  EXPECT_EQ(Physics2D::OverlapCircle(Pos(ball), 0.45f, Layers::GetMask({"Border"})), nullptr);
}

}  // namespace
}  // namespace cf
