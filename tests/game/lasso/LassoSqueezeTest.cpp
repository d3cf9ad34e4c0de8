/*
 * Plays the squeeze phase of the lasso, from a drawn loop to its outcome, and checks what the
 * level hears on the way. In the usual run a small chunk is defined, a level is started on it, a
 * loop is drawn through the scripted pointer, and a held finger lets the frames shorten the chain.
 * The outcome passes through the lasso controller into the session's phase, which the tests read
 * along with the fail reason and the recorded analytics lines. Delays are checked by running whole
 * frames at 60 per second, to just short of the expected moment and then just past it.
 */
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/ui/Graphic.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "game/lasso/LassoBalls.h"
#include "game/lasso/LassoFixture.h"
#include "game/lasso/LassoStartPoint.h"
#include "game/mechanics/Obstacle.h"
#include "game/ui/Panels.h"
#include "game/ui/UIManager.h"

namespace cf {
namespace {

using Lines = std::vector<std::string>;

// Logic() and MakeBanner() go through pointers that stay null until StartLevel has run, so call
// them only after it. A second StartLevel in the same test replaces those pointers, and objects
// taken from the earlier level must not be used again.
class LassoSqueezeTest : public test::LassoFixture {
 protected:
  // Hands over the recorded lines and leaves the list empty, so each call returns only what was
  // logged since the call before. Tests call it once just before the interesting part to drop the
  // lines of the level start.
  Lines TakeAnalytics() { return std::exchange(analytics->lines, {}); }
  LassoLogic* Logic() const { return controller->GetLassoLogic(); }
  static Color LightColor(BigBall* b) {
    Material* m = b->meshRenderer->GetMaterial();
    return m->GetColor(Shader::PropertyToID("_LightColor"));
  }
  // Reads the same material property as the ball version, so a chain's flash and a ball's flash
  // can be checked in the same way.
  static Color LightColor(VolumeLineRenderer* r) {
    return r->meshRenderer->GetMaterial()->GetColor(Shader::PropertyToID("_LightColor"));
  }
  // The fail panel of the game scene's HUD.
  FailPanel* MakeBanner() {
    // A template that fails to load is reported here without stopping the test, and null is
    // returned; callers therefore assert on the result before using it.
    std::string err;
    const Template* t = TemplateLibrary::Load("Templates/UI/Hud", &err);
    EXPECT_NE(t, nullptr) << err;
    SceneObject* hud = t ? Instantiate(rt.scene(), *t) : nullptr;
    if (!hud) return nullptr;
    // The game manager gets the HUD's manager here because StartLevel leaves that field alone.
    // Call this before the failure that is expected to show the card.
    gm->uiManager = hud->GetComponentInChildren<UIManager>(true);
    return hud->GetComponentInChildren<FailPanel>(true);
  }
};

// The ball must burst in the very frame in which its distance to the anchor drops below the reach,
// neither earlier nor later. The loop starts at the bottom of its circle, so the anchor lies at y
// = 17 - 6 = 11.
TEST_F(LassoSqueezeTest, ASingleCaughtBallBurstsOnceItsCentreIsWithinReachOfTheAnchor) {
  DefineLassoChunk("TOne", {test::BigBallJson("B0", Vec2(0, 18), 2.5f)});
  StartLevel("TOne");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
  ASSERT_NE(lasso, nullptr);
  BigBall* ball = BigBalls().at(0);
  EXPECT_TRUE(ball->IsInsideLasso());
  ASSERT_EQ(Logic()->BallsInsideLasso().size(), 1u);
  const Vec3 anchor = Logic()->GetAnchor();
  EXPECT_NEAR(anchor.y, 11.0f, 1e-3f);
  int swells = 0;
  Subscription finalEventSub = ball->OnFinalEvent.Subscribe([&] { ++swells; });
  TakeAnalytics();

  Hold();
  // The reach grows with the ball: the constant plus its scale, here 2.5.
  const float reach = LassoLogic::AnchorReach + ball->GetTransform().LocalScale().x;
  float lastDistance = 0.0f;
  for (int frame = 0; frame < 300 && !Logic()->IsFinished(); ++frame) {
    // Taken before the frame runs, so when the loop ends this still holds the distance from the
    // frame before the finish. Together with the distance after the loop it brackets the crossing
    // of the reach.
    lastDistance = glm::length(ball->GetTransform().Position() - anchor);
    rt.Frames(1);
    if (!Logic()->IsFinished()) {
      EXPECT_GE(glm::length(ball->GetTransform().Position() - anchor), reach);
    }
  }
  ASSERT_TRUE(Logic()->IsFinished());
  EXPECT_GE(lastDistance, reach);
  EXPECT_LT(glm::length(ball->GetTransform().Position() - anchor), reach);
  EXPECT_GT(lasso->ElementCount(), LassoObject::minSegmentsToFail);  // by contact, not by length
  EXPECT_TRUE(lasso->IsSqueezeStopped());
  EXPECT_EQ(swells, 1);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Squeeze));  // until the swell ends

  // The swell lasts 0.5 s; then the chain is cut at its middle and the level hears success.
  RunSeconds(0.45);
  // 0.45 s is 27 frames, short of the 30 that the swell takes; the next 0.1 s adds 6 and passes
  // it.
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Squeeze));
  RunSeconds(0.1);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkComplete 1"}));
  EXPECT_TRUE(lasso->IsBroken());
  EXPECT_GT(lasso->BrokenOffCount(), 0);
  EXPECT_EQ(GameData::Inst().GetStageIndexToStartLevel(), 1);
}

// Balls that cannot move (fixed in place, or held by walls) can be pressed neither together nor
// towards the anchor. The chain tightens round them until it bites into one; that is as short as
// it gets, so they burst there, still inside the loop, instead of the chain being dragged through
// them down to its shortest of 10 links.
TEST_F(LassoSqueezeTest, CaughtBallsThatCannotMoveBurstWhereTheChainPressesOnThem) {
  for (const char* bodyType : {"Static", "Kinematic"}) {
    // Each body type gets a fresh scene, and StartLevel then points the fixture at the new level's
    // objects.
    rt.runtime.NewScene("Test");
    const std::string chunk = std::string("TStuck") + bodyType;
    DefineLassoChunk(chunk, {test::BigBallJson("B0", Vec2(-3, 21), 2.0f, bodyType),
                             test::BigBallJson("B1", Vec2(3, 21), 2.0f, bodyType)});
    StartLevel(chunk);
    LassoObject* lasso = DrawLoop(Circle(Vec2(0, 19), 7.0f));
    ASSERT_NE(lasso, nullptr);
    ASSERT_EQ(Logic()->BallsInsideLasso().size(), 2u);
    TakeAnalytics();
    Hold();
    // How deep the chain gets into a ball: a link's centre this far inside its surface.
    float deepest = -1.0f;
    // At most 300 frames, or 5 s, so a squeeze that never finishes fails the assertion below
    // instead of hanging the test.
    for (int frame = 0; frame < 300 && !Logic()->IsFinished(); ++frame) {
      rt.Frames(1);
      for (int i = 0; i < lasso->ElementCount(); ++i) {
        const Vec3 p = lasso->GetElement(i)->GetTransform().Position();
        for (BigBall* b : BigBalls()) {
          const Vec3 c = b->GetTransform().Position();
          // Positive when the link's centre is inside the ball, negative outside; z is ignored.
          // With scale 2 the radius is 1, so a link centre 0.95 from the ball's centre gives a
          // depth of 0.05, within the 0.1 allowed below.
          const float depth =
              0.5f * b->GetTransform().LocalScale().x - glm::length(Vec2(p.x - c.x, p.y - c.y));
          deepest = std::max(deepest, depth);
        }
      }
    }
    ASSERT_TRUE(Logic()->IsFinished()) << bodyType;
    EXPECT_LT(deepest, 0.1f) << bodyType << ": the chain cut into a ball";
    EXPECT_GT(lasso->ElementCount(), LassoObject::minSegmentsToFail) << bodyType;
    // Shows that the anchor's reach did not cause the finish. The anchor is at (0, 12) and the
    // balls stay at (-3, 21) and (3, 21), about 9.5 away.
    for (BigBall* b : BigBalls())
      EXPECT_GT(glm::length(b->GetTransform().Position() - Logic()->GetAnchor()), 6.0f);
    RunSeconds(0.55);
    EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success)) << bodyType;
    EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkComplete 1"}));
  }
}

// The loop spans y from 10 to 18 and both balls sit at y = 28, so the chain has nothing to press
// on and only its length can end the squeeze.
TEST_F(LassoSqueezeTest, ALoopAroundNothingFailsAtTenLinksAndEveryBigBallFlashesHalfASecondLater) {
  DefineLassoChunk("TAside",
                   {test::BigBallJson("B0", Vec2(-5, 28), 2.0f), test::BigBallJson("B1", Vec2(5, 28), 2.0f)});
  StartLevel("TAside");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 14), 4.0f));
  ASSERT_NE(lasso, nullptr);
  EXPECT_TRUE(Logic()->BallsInsideLasso().empty());
  ASSERT_EQ(Logic()->BallsOutsideLasso().size(), 2u);
  int flashes = 0;
  std::vector<Subscription> flashSubs;
  for (BigBall* b : BigBalls()) flashSubs.push_back(b->OnFailureStateEvent.Subscribe([&] { ++flashes; }));
  // Taken from the first ball but compared with both below, so the two balls must start with the
  // same colour.
  const Color normal = LightColor(BigBalls()[0]);
  TakeAnalytics();

  Hold();
  ASSERT_TRUE(RunUntil([&] { return session->IsLassoPhaseState(LassoPhaseState::Fail); }, 5.0));
  // An upper bound rather than an exact count, because one squeeze pass works at several points
  // and can use up more than one link.
  EXPECT_LE(lasso->ElementCount(), LassoObject::minSegmentsToFail);
  EXPECT_GT(lasso->ElementCount(), 0);
  EXPECT_EQ(session->GetFailReason(), LevelFailReason::NothingCaught);
  // The event has already reached both balls when the phase turns to Fail; only the visible colour
  // change comes later.
  EXPECT_EQ(flashes, 2);
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
  EXPECT_EQ(Physics2D::PositionIterations(), 3);
  // The flash waits half a second, then goes red in 0.175 s.
  RunSeconds(0.45);
  for (BigBall* b : BigBalls()) EXPECT_EQ(LightColor(b), normal);
  // 27 frames and then 14 more make 41, about 0.683 s, just past the 0.5 + 0.175 = 0.675 s at
  // which the colour should be fully red.
  RunSeconds(0.225);
  for (BigBall* b : BigBalls()) {
    EXPECT_NEAR(LightColor(b).r, 1.0f, 0.05f);
    EXPECT_NEAR(LightColor(b).g, 0.0f, 0.1f);
  }
  // The chain keeps asking at its shortest; the level hears no more.
  RunSeconds(1.0);
  EXPECT_EQ(flashes, 2);
  EXPECT_TRUE(TakeAnalytics().empty());
}

// Squeeze time, link count and chain length must all stand still while no finger is down, and go
// on from the same values afterwards, not from the start.
TEST_F(LassoSqueezeTest, LiftingTheFingerPausesTheSqueezeAndPuttingItDownResumesIt) {
  DefineLassoChunk("TOne", {test::BigBallJson("B0", Vec2(0, 18), 2.5f)});
  StartLevel("TOne");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 7.0f));
  ASSERT_NE(lasso, nullptr);
  const int drawn = lasso->ElementCount();
  // No finger yet: the chain waits at its drawn length.
  RunSeconds(0.5);
  EXPECT_EQ(lasso->StartUpState(), 3);
  EXPECT_EQ(lasso->ElementCount(), drawn);
  EXPECT_FLOAT_EQ(lasso->SqueezeTimeElapsed(), 0.0f);

  Hold();
  rt.Frames(12);
  Lift();
  // Read after Lift has run its own frame, so the release is already processed and these values
  // are the ones that must not change.
  const int links = lasso->ElementCount();
  const float length = lasso->ChainLength();
  const float elapsed = lasso->SqueezeTimeElapsed();
  // A link is drawn about half a unit long: the loop of radius 3.15 in the next test has 40 links
  // for a circumference of about 19.8. Half the drawn count is therefore roughly the length before
  // squeezing.
  EXPECT_LT(length, 0.5f * static_cast<float>(drawn));
  EXPECT_GT(elapsed, 0.0f);
  RunSeconds(1.0);
  EXPECT_EQ(lasso->ElementCount(), links);
  EXPECT_FLOAT_EQ(lasso->ChainLength(), length);
  EXPECT_FLOAT_EQ(lasso->SqueezeTimeElapsed(), elapsed);

  Hold();
  rt.Frames(6);
  EXPECT_LT(lasso->ChainLength(), length);
  EXPECT_GT(lasso->SqueezeTimeElapsed(), elapsed);
}

// With N links the chain is squeezed at K - 1 points, K = 3 below 40 links, 4 below 65, 5 below
// 95, 6 below 120, 7 below 150, 8 from 150.
TEST_F(LassoSqueezeTest, TheSqueezePointsFollowTheNumberOfLinks) {
  struct Parts {
    int links, parts;
  };
  // The pairs sit on both sides of each threshold, such as 39 and 40 or 149 and 150, so a limit
  // shifted by one link is caught.
  for (const Parts p :
       {Parts{11, 3}, Parts{39, 3}, Parts{40, 4}, Parts{64, 4}, Parts{65, 5}, Parts{94, 5}, Parts{95, 6},
        Parts{119, 6}, Parts{120, 7}, Parts{149, 7}, Parts{150, 8}, Parts{400, 8}})
    EXPECT_EQ(LassoObject::SqueezePartsFor(p.links), p.parts) << p.links;

  // On drawn chains: count the links one squeeze pass shortens (or uses up).
  auto squeezed = [](LassoObject& lasso) {
    // Holds references rather than plain pointers, since the pass may destroy a link, and stores
    // each length to compare with afterwards.
    std::vector<std::pair<Ref<LassoElement>, float>> before;
    for (int i = 0; i < lasso.ElementCount(); ++i)
      before.emplace_back(lasso.GetElement(i), lasso.GetElement(i)->GetTransform().LocalScale().x);
    // Called directly with no finger down, so exactly one pass runs between the two measurements.
    lasso.SqueezeMid();
    int n = 0;
    // A link counts once, whether it became shorter, is being destroyed or is already gone.
    for (auto& [el, length] : before)
      if (!el || el->IsDestroying() || el->GetObject()->IsDestroying() ||
          el->GetTransform().LocalScale().x < length)
        ++n;
    return n;
  };
  DefineLassoChunk("TEmpty", {});
  StartLevel("TEmpty");
  LassoObject* small = DrawLoop(Circle(Vec2(0, 17), 3.15f));
  ASSERT_NE(small, nullptr);
  ASSERT_EQ(small->ElementCount(), 40);
  // 40 links give K = 4 and so 3 squeeze points.
  EXPECT_EQ(squeezed(*small), 3);
  // Use one link up: at 39 links two points remain.
  while (small->ElementCount() == 40) small->SqueezeIndex(20, 1.0f);
  // No finger is down, so this frame does not squeeze and the count stays at 39.
  rt.Frames(1);
  ASSERT_EQ(small->ElementCount(), 39);
  EXPECT_EQ(squeezed(*small), 2);

  // The chunk defined above is used again in the new scene, but the small lasso belongs to the old
  // one and must not be touched from here on.
  rt.runtime.NewScene("Test");
  StartLevel("TEmpty");
  LassoObject* big = DrawLoop(Ellipse(Vec2(0, 17), 8.0f, 15.2f));
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(big->ElementCount(), 150);
  EXPECT_EQ(squeezed(*big), 7);
}

// Once the phase has left Squeeze, later reports of either outcome must change neither the phase
// nor the analytics, because several sources may report the end of the same lasso.
TEST_F(LassoSqueezeTest, OnlyTheFirstOutcomeReachesTheGameFlow) {
  DefineLassoChunk("TOne", {test::BigBallJson("B0", Vec2(0, 18), 2.5f)});
  StartLevel("TOne");
  // Before the lasso exists nothing is taken: the phase is still Draw.
  controller->FailLassoWithoutBreak();
  controller->BreakLasso(true);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Draw));

  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
  ASSERT_NE(lasso, nullptr);
  Hold();
  ASSERT_TRUE(RunUntil([&] { return session->IsLassoPhaseState(LassoPhaseState::Success); }, 5.0));
  TakeAnalytics();
  // Goes through the failing calls, both forms of BreakLasso and the shortest-chain report, since
  // each of them could otherwise overwrite the success.
  controller->FailLassoWithoutBreak();
  controller->BreakLasso(Vec2(0, 11));
  controller->BreakLasso(false);
  controller->OnLassoReachedMinSegments();
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
  EXPECT_TRUE(TakeAnalytics().empty());
  // A late burst report changes nothing either.
  Logic()->OnExplosion();
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
}

// The caught ball bursts as usual, and the failure is decided only when the burst ends. The loop
// reaches up to y = 22, while the second ball sits at (6, 29).
TEST_F(LassoSqueezeTest, ABallLeftOutsideTurnsTheBurstIntoAFailure) {
  DefineLassoChunk("TTwo",
                   {test::BigBallJson("B0", Vec2(0, 18), 2.5f), test::BigBallJson("Out", Vec2(6, 29), 2.0f)});
  StartLevel("TTwo");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 5.0f));
  ASSERT_NE(lasso, nullptr);
  ASSERT_EQ(Logic()->BallsInsideLasso().size(), 1u);
  ASSERT_EQ(Logic()->BallsOutsideLasso().size(), 1u);
  BigBall* outside = Logic()->BallsOutsideLasso()[0].Get();
  int flashes = 0;
  Subscription failureStateEventSub = outside->OnFailureStateEvent.Subscribe([&] { ++flashes; });
  FailPanel* banner = MakeBanner();
  ASSERT_NE(banner, nullptr);
  // Remembered before the squeeze so that the end of the flash can be checked as a return to this
  // exact colour.
  const Color gold = LightColor(lasso->renderer0.Get());
  TakeAnalytics();
  Hold();
  ASSERT_TRUE(RunUntil([&] { return Logic()->IsFinished(); }, 5.0));
  // The swell has only begun, so the ball left outside must not give the failure away yet.
  EXPECT_EQ(flashes, 0);
  ASSERT_TRUE(RunUntil([&] { return session->IsLassoPhaseState(LassoPhaseState::Fail); }, 1.0));
  EXPECT_EQ(session->GetFailReason(), LevelFailReason::BigBallLeftOutside);
  EXPECT_TRUE(lasso->IsBroken());
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
  // The burst looked like a success: both halves of the chain flash red, the ball left outside
  // flashes too, and only then does the card say why.
  RunSeconds(0.4);
  for (VolumeLineRenderer* r : {lasso->renderer0.Get(), lasso->renderer1.Get()}) {
    EXPECT_GT(LightColor(r).r, 0.95f) << (r == lasso->renderer0.Get() ? "kept part" : "cut part");
    EXPECT_LT(LightColor(r).g, 0.3f) << (r == lasso->renderer0.Get() ? "kept part" : "cut part");
  }
  // Counted from the failure, the checks fall at 0.4 s (chain red, no card), 0.6 s (ball has
  // flashed, still no card) and 1.05 s (chain gold again, card shown).
  EXPECT_FALSE(banner->IsShown());
  RunSeconds(0.2);
  EXPECT_EQ(flashes, 1);
  EXPECT_FALSE(banner->IsShown());
  RunSeconds(0.45);
  EXPECT_EQ(LightColor(lasso->renderer0.Get()), gold);
  ASSERT_TRUE(banner->IsShown());
  EXPECT_EQ(banner->reasonTitle->text, "Missed a big ball");
}

TEST_F(LassoSqueezeTest, TheFaceSmilesWhileTheLassoSqueezesAndBouncesOnSuccess) {
  // Set before StartLevel so that the face's setting is already in place when the chunk is built.
  UseRemoteSettings(R"({"lassoStartPointEnabled": 1})");
  DefineLassoChunk(
      "TFace", {test::BigBallJson("B0", Vec2(0, 16), 2.5f),
                R"({"template": "Templates/Lasso/LassoStartPoint", "name": "Face", "position": [0, 10]})"});
  StartLevel("TFace");
  LassoStartPoint* face = LassoBalls::StartPointOf(rt.scene());
  ASSERT_NE(face, nullptr);
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 16), 5.0f, -90.0f));
  ASSERT_NE(lasso, nullptr);
  Hold();
  rt.Frames(10);
  // The rate is the squeeze time multiplied by 0.75; after 0.2 s of squeezing, for instance, it
  // would be 0.15.
  EXPECT_NEAR(face->LastHappinessRate(), lasso->SqueezeTimeElapsed() * 0.75f, 1e-5f);
  EXPECT_GT(face->LastHappinessRate(), 0.0f);
  ASSERT_TRUE(RunUntil([&] { return Logic()->IsFinished(); }, 5.0));
  // 0.5 s for the swell, then 0.25 s into the bounce, where the face is near its largest; half a
  // second later it is back at normal size.
  RunSeconds(0.5 + 0.25);
  EXPECT_NEAR(face->GetTransform().LocalScale().x, 1.35f, 0.02f);
  RunSeconds(0.5);
  EXPECT_NEAR(face->GetTransform().LocalScale().x, 1.0f, 1e-3f);
}

// The rock at (6, 28) is well outside the loop of radius 6, so it plays no part in the squeeze and
// serves only to show what a success does to an obstacle's layer.
TEST_F(LassoSqueezeTest, ABrokenChainFallsStopsTouchingBallsHalfASecondLaterAndThenFadesAway) {
  DefineLassoChunk("TObstacle", {test::BigBallJson("B0", Vec2(0, 18), 2.5f),
                                 R"({"name": "Rock", "position": [6, 28], "components": [
                                     {"type": "Body2D", "bodyType": "Static"}, {"type": "BoxCollider2D"},
                                     {"type": "Obstacle", "obstacleType": "SmoothQuad"}]})"});
  StartLevel("TObstacle");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
  ASSERT_NE(lasso, nullptr);
  Hold();
  ASSERT_TRUE(RunUntil([&] { return session->IsLassoPhaseState(LassoPhaseState::Success); }, 5.0));
  ASSERT_TRUE(lasso->IsBroken());
  const int cut = lasso->ElementCount() + lasso->BrokenOffCount();
  // Integer division: of 25 links, 12 would stay in the kept part and 13 would be broken off.
  EXPECT_EQ(lasso->ElementCount(), cut / 2);
  for (int i = 0; i < lasso->ElementCount(); ++i) {
    Body2D* b = lasso->GetElement(i)->GetBody();
    EXPECT_FLOAT_EQ(b->GravityScale(), 1.0f);
    EXPECT_FLOAT_EQ(b->Mass(), 0.1f);
  }
  const int links = Layers::NameToLayer("LassoElement");
  const int broken = Layers::NameToLayer("LassoElementBroken");
  // Right after the cut the links are still on their normal layer; the change comes only with the
  // delay checked below.
  EXPECT_EQ(lasso->GetBrokenOffElement(0)->GetObject()->Layer(), links);
  RunSeconds(0.5);
  EXPECT_EQ(lasso->GetElement(0)->GetObject()->Layer(), broken);
  EXPECT_EQ(lasso->GetBrokenOffElement(0)->GetObject()->Layer(), broken);
  EXPECT_EQ(lasso->anchorPin->GetObject()->Layer(), broken);
  std::vector<Obstacle*> obstacles;
  rt.scene().FindComponentsOfType<Obstacle>(obstacles, true);
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_EQ(obstacles[0]->GetObject()->Layer(), Layers::NameToLayer("ObstacleNotActive"));
  // Both parts are drawn, fading out by now.
  EXPECT_TRUE(lasso->renderer1->GetObject()->ActiveSelf());
  EXPECT_LT(lasso->renderer0->meshRenderer->GetMaterial()->GetColor(Shader::PropertyToID("_LightColor")).a,
            1.0f);
  // A lasso that did its job does not stay in the level (it would stand in the cup).
  RunSeconds(LassoObject::RetireDelay + LassoObject::RetireFadeSeconds - 0.5f + 0.05f);
  EXPECT_FALSE(lasso->GetObject()->ActiveSelf());
}

// The shipped spike in a lasso chunk: the squeezed chain wraps the spike, presses on it, and is
// cut there before it is down to its shortest.
TEST_F(LassoSqueezeTest, AChainSqueezedOntoASpikeIsCutThere) {
  DefineLassoChunk("TSpike",
                   {test::BigBallJson("B0", Vec2(0, 29), 2.5f),
                    R"({"template": "Templates/Obstacles/Spike", "name": "Spike", "position": [0, 17]})"});
  StartLevel("TSpike");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 5.0f));
  ASSERT_NE(lasso, nullptr);
  std::vector<Obstacle*> obstacles;
  rt.scene().FindComponentsOfType<Obstacle>(obstacles, true);
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_TRUE(obstacles[0]->IsCritical());
  TakeAnalytics();
  Hold();
  // Waits for the phase to leave Squeeze in either direction, so a wrong success ends the wait at
  // once and shows up in the next check.
  ASSERT_TRUE(RunUntil([&] { return !session->IsLassoPhaseState(LassoPhaseState::Squeeze); }, 5.0));
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  // The loop caught no ball, so shrinking to its shortest would have failed with NothingCaught;
  // this reason shows that the spike came first.
  EXPECT_EQ(session->GetFailReason(), LevelFailReason::LassoHitHazard);
  EXPECT_TRUE(obstacles[0]->IsTriggered());
  EXPECT_TRUE(lasso->IsBroken());
  // Both parts are added because the cut leaves only half the links in the main chain. With 18
  // links, the 9 kept ones alone would wrongly look like a chain at its limit.
  EXPECT_GT(lasso->ElementCount() + lasso->BrokenOffCount(), LassoObject::minSegmentsToFail);
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
}

// A failure that comes while the caught balls swell (an obstacle, say) does not stop the burst;
// the success report at its end is then ignored.
TEST_F(LassoSqueezeTest, AFailureDuringTheSwellLetsTheBallsBurstAndKeepsTheFailure) {
  DefineLassoChunk("TOne", {test::BigBallJson("B0", Vec2(0, 18), 2.5f)});
  StartLevel("TOne");
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
  ASSERT_NE(lasso, nullptr);
  Hold();
  ASSERT_TRUE(RunUntil([&] { return Logic()->IsFinished(); }, 5.0));
  TakeAnalytics();
  // Finished but not yet burst is the window under test: the phase is still Squeeze, so the
  // failure is accepted.
  controller->FailLassoWithoutBreak();
  controller->StopSqueezeLasso(true);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  RunSeconds(0.6);
  EXPECT_TRUE(Logic()->IsExplosionHandled());
  EXPECT_TRUE(BigBalls().empty());  // burst all the same
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  // The failure did not cut the chain, and the success report at the end of the burst, which would
  // have cut it, was ignored.
  EXPECT_FALSE(lasso->IsBroken());
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
}

}  // namespace
}  // namespace cf
