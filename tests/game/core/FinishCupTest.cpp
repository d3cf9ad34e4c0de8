/*
 * Drives a finish with balls, bombs and passing time, and reads the outcome back from the cup's
 * state, blend shape weights, material values, holder transform and texts. Most balls and bombs
 * are handed straight to the trigger's OnConsumeObject instead of falling in, so the counts are
 * exact and change at once. Animations move only when the test runs Frames or Seconds, so a timing
 * check depends on all the steps run since the animation began. The amount needed to win lives in
 * the session, which the trigger receives through Init. The last test needs no world and checks
 * how cup lists are read and which errors they give.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "game/core/CollisionDetector.h"
#include "game/core/FinishCup.h"
#include "game/core/FinishCupCat.h"
#include "game/core/FinishCupCounterText.h"
#include "game/core/FinishCupTestWorld.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/FinishTrigger.h"

namespace cf {
namespace {

class FinishCupTest : public ::testing::Test {
 protected:
  // A centre finish initialised with a win amount.
  FinishTrigger* MakeFinish(int winAmount, const char* path = "Templates/Finishes/CenterFinish") {
    // The amount is in the session before Init is called. The reports are blanked before
    // attaching, so that outcomes is the listener this test relies on.
    world.session.SetBallsToWinAmount(winAmount);
    FinishTrigger* t = world.Spawn(path, Vec3(0, -10, 0))->GetComponent<FinishTrigger>();
    t->reports = {};
    outcomes.Attach(t->reports);
    t->Init(world.session);
    return t;
  }
  // Runs no frame between balls, so a whole batch arrives at the same moment of game time. Counts,
  // fill and state can be read right afterwards; tests run a frame before they read the goal text.
  void Drop(FinishTrigger* t, int balls) {
    for (int i = 0; i < balls; ++i) t->OnConsumeObject(world.MakeBall(Vec3(0, -8, 0))->GetObject());
  }
  static float Fill(FinishCup* cup) {
    return cup->CupRenderer()->GetMaterial()->GetFloat(FinishCup::ShaderPropFillAmount());
  }
  std::vector<std::string> FloatingCounterTexts() {
    std::vector<TextMesh*> texts;
    world.scene().FindComponentsOfType(texts);
    std::vector<std::string> out;
    for (TextMesh* t : texts)
      if (t->GetObject()->Name() == FinishCupCounterText::LiveName && !t->GetObject()->IsDestroying())
        out.push_back(t->text);
    return out;
  }
  // Returns null when the finish has no goal text, so callers must check before reading it.
  static TextMesh* GoalText(FinishTrigger* t) {
    FinishCupGoalText* g = t->GetObject()->GetComponentInChildren<FinishCupGoalText>();
    return g ? g->GetComponent<TextMesh>() : nullptr;
  }

  test::FinishWorld world;
  test::Outcomes outcomes;
};

TEST_F(FinishCupTest, TheTenthOfTenBallsStartsTheCelebrationWithAFullCup) {
  FinishTrigger* finish = MakeFinish(10);
  FinishCup* cup = finish->GetFinishCup();
  ASSERT_NE(cup, nullptr);
  // Mind the sense of this flag: it is false before any ball has come and true after nine of them.
  EXPECT_FALSE(cup->IsFirstBall());
  for (int n = 1; n <= 9; ++n) {
    // After the third of ten balls, 7 are left, the fill is 0.3 and the happy weight is 30. All of
    // it holds at once, with no frame run.
    Drop(finish, 1);
    EXPECT_EQ(cup->GetState(), FinishCup::State::Active);
    EXPECT_EQ(cup->GetBallsLeftToWin(), 10 - n);
    EXPECT_FLOAT_EQ(Fill(cup), n / 10.0f);
    EXPECT_FLOAT_EQ(cup->GetBlendShapeWeight(FinishCup::HappyIndex), n * 10.0f);
  }
  EXPECT_TRUE(cup->IsFirstBall());
  Drop(finish, 1);
  EXPECT_EQ(finish->GetCollectedCount(), 10);
  EXPECT_EQ(cup->GetState(), FinishCup::State::Finished);
  EXPECT_EQ(cup->GetBallsLeftToWin(), 1);  // the counter never shows 0
  EXPECT_EQ(Fill(cup), 1.0f);
  EXPECT_EQ(cup->GetBlendShapeWeight(FinishCup::HappyIndex), 100.0f);

  // More balls still count, and change nothing on the cup.
  Drop(finish, 3);
  EXPECT_EQ(finish->GetCollectedCount(), 13);
  EXPECT_EQ(cup->GetState(), FinishCup::State::Finished);
  EXPECT_EQ(Fill(cup), 1.0f);
  // Destruction is completed by a frame, so one has to run before the count is read. This frame
  // also counts towards the celebration timed below.
  world.Frames(1);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 0);  // every ball that fell in is gone

  // The celebration: a squash, a jump of one unit and the stars, then breathing.
  Transform& holder = cup->CupRendererHolder()->GetTransform();
  ParticleSystem* stars = finish->GetObject()
                              ->GetTransform()
                              .Find("FinalParticles/StarParticles")
                              ->GetObject()
                              ->GetComponent<ParticleSystem>();
  EXPECT_FALSE(stars->IsPlaying());
  // The checks follow one timeline from the goal: squashed at 0.3 s, at the top of the jump with
  // the stars playing at 0.6 s, back on the ground at 0.9 s. Changing one wait shifts every check
  // after it.
  world.Seconds(0.3);
  EXPECT_LT(holder.LocalScale().y, 0.97f);
  world.Seconds(0.3);  // 0.6 s: top of the jump
  EXPECT_GT(holder.LocalPosition().y, 0.9f);
  EXPECT_TRUE(stars->IsPlaying());
  world.Seconds(0.3);
  EXPECT_NEAR(holder.LocalPosition().y, 0.0f, 1e-4f);
  // Breathing is a loop, so the scale is checked against its range, above 1 and up to 1.035, and
  // not against one point of the cycle. The 1e-4 allows for float rounding.
  world.Seconds(1.0);
  const float breathing = holder.LocalScale().x;
  EXPECT_GT(breathing, 1.0f);
  EXPECT_LE(breathing, 1.035f + 1e-4f);
}

TEST_F(FinishCupTest, ABombInTheCupFailsOnlyWhileBallsFall) {
  struct Case {
    bool lasso;
    BorderPhaseState state;
    bool fails;
  };
  const Case cases[] = {{false, BorderPhaseState::Draw, false},
                        {false, BorderPhaseState::BallsFalling, true},
                        {false, BorderPhaseState::Success, false},
                        {false, BorderPhaseState::Fail, false},
                        {true, BorderPhaseState::BallsFalling, false}};
  for (const Case& c : cases) {
    outcomes = {};
    FinishTrigger* finish = MakeFinish(10);
    // The lasso row sets only the lasso phase. Its border state is not applied and serves just for
    // the failure message.
    if (c.lasso)
      world.session.SetLassoPhaseState(LassoPhaseState::Success);
    else
      world.session.SetBorderPhaseState(c.state);
    Bomb* bomb = world.MakeBomb(Vec3(0, -8, 0));
    finish->OnConsumeObject(bomb->GetObject());
    EXPECT_EQ(outcomes.fails, c.fails ? 1 : 0) << static_cast<int>(c.state);
    EXPECT_EQ(bomb->IsExplosionTriggered(), c.fails);
    EXPECT_EQ(finish->GetFinishCup()->GetState(),
              c.fails ? FinishCup::State::Failed : FinishCup::State::Active);
    // A bomb is never counted as a collected ball, whether it fails the level or not.
    EXPECT_EQ(finish->GetCollectedCount(), 0);
    // The finish is removed and a frame run, so the next row starts with a single finish in the
    // world.
    Destroy(finish->GetObject());
    world.Frames(1);
  }

  // After the goal but before the win is declared the state is still BallsFalling: it fails, and
  // the cup, already celebrating, does not turn red.
  outcomes = {};
  FinishTrigger* finish = MakeFinish(3);
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  Drop(finish, 3);
  finish->OnConsumeObject(world.MakeBomb(Vec3(0, -8, 0))->GetObject());
  EXPECT_EQ(outcomes.fails, 1);
  EXPECT_EQ(finish->GetFinishCup()->GetState(), FinishCup::State::Finished);
}

TEST_F(FinishCupTest, EyesFollowTheBalls) {
  FinishTrigger* finish = MakeFinish(50);
  FinishCup* cup = finish->GetFinishCup();
  struct Case {
    Vec2 dir;
    float vertical, left, right;
  };
  // A diagonal direction has parts of 1/sqrt(2), so d is about 70.71. For {1, 1} the sideways
  // weight is d, and the vertical one is (0.7071 + 1) x 50 = 85.36, which is 50 + d / 2. Only
  // direction matters: lengths 3 and 5 both give a full 100.
  const float d = 100.0f / std::sqrt(2.0f);
  const Case cases[] = {{{0, 0}, 50, 0, 0},      // no balls: straight ahead
                        {{1e-6f, 0}, 50, 0, 0},  // too short to be a direction
                        {{-3, 0}, 50, 0, 100},   // balls on the screen's left are on the cup's right
                        {{5, 0}, 50, 100, 0},   {{0, 7}, 100, 0, 0},
                        {{0, -2}, 0, 0, 0},     {{1, 1}, 50 + d / 2, d, 0}};
  for (const Case& c : cases) {
    cup->LookOnBalls(c.dir);
    EXPECT_NEAR(cup->GetBlendShapeWeight(FinishCup::EyeVerticalIndex), c.vertical, 1e-3f)
        << c.dir.x << "," << c.dir.y;
    EXPECT_NEAR(cup->GetBlendShapeWeight(FinishCup::EyeToLeftIndex), c.left, 1e-3f);
    EXPECT_NEAR(cup->GetBlendShapeWeight(FinishCup::EyeToRightIndex), c.right, 1e-3f);
  }

  // Each frame the trigger looks toward the sum of the balls' offsets.
  world.MakeBall(Vec3(-6, -10, 0));
  world.MakeBall(Vec3(-6, -4, 0));
  world.MakeBall(Vec3(2, -4, 0));
  world.Frames(1);
  // The finish stands at (0, -10), so the offsets are (-6, 0), (-6, 6) and (2, 6), with the sum
  // (-10, 12) and a length of about 15.62. That gives 64.0 to the right and (0.768 + 1) x 50 =
  // 88.4 vertically.
  const float len = std::sqrt(10.0f * 10.0f + 12.0f * 12.0f);
  EXPECT_NEAR(cup->GetBlendShapeWeight(FinishCup::EyeToRightIndex), 10.0f / len * 100.0f, 1e-2f);
  EXPECT_NEAR(cup->GetBlendShapeWeight(FinishCup::EyeVerticalIndex), (12.0f / len + 1.0f) * 50.0f, 1e-2f);

  // The cat squints once it is more than half happy: its eyes move less.
  FinishCupCat* cat = world.Spawn("Templates/Cups/CatCup")->GetComponent<FinishCupCat>();
  ASSERT_NE(cat, nullptr);
  cat->LookOnBalls(Vec2(-1, 1));
  EXPECT_NEAR(cat->GetBlendShapeWeight(FinishCup::EyeToRightIndex), d, 1e-3f);
  // The direction is the same before and after, so only the fill of 0.6 can make the difference.
  // Sideways movement shrinks to a fifth, 70.71 / 5 = 14.14, and the vertical range halves: 1.7071
  // x 25 = 42.68, with straight ahead at 25 instead of 50.
  cat->SetBallsToWinAmount(10);
  cat->UpdateCupFill(0.6f);
  cat->LookOnBalls(Vec2(-1, 1));
  EXPECT_NEAR(cat->GetBlendShapeWeight(FinishCup::EyeToRightIndex), d / 5.0f, 1e-3f);
  EXPECT_NEAR(cat->GetBlendShapeWeight(FinishCup::EyeVerticalIndex), (d / 100.0f + 1.0f) * 25.0f, 1e-3f);
  cat->LookOnBalls(Vec2(0, 0));
  EXPECT_NEAR(cat->GetBlendShapeWeight(FinishCup::EyeVerticalIndex), 25.0f, 1e-3f);
}

TEST_F(FinishCupTest, PumpsFasterAsTheCupFillsAndOneAtATime) {
  FinishTrigger* finish = MakeFinish(10);
  FinishCup* cup = finish->GetFinishCup();
  Transform& holder = cup->CupRendererHolder()->GetTransform();
  // Empty cup: 0.4 s x 0.7.
  cup->Pump();
  EXPECT_TRUE(cup->IsPumping());
  world.Seconds(0.1);
  EXPECT_GT(holder.LocalScale().x, 1.0f);
  // The first pump lasts 0.28 s. Had this call restarted it at 0.1 s, it would end at 0.38 s and
  // still be running at the check at 0.3 s.
  cup->Pump();  // ignored while pumping
  world.Seconds(0.2);
  EXPECT_FALSE(cup->IsPumping());
  EXPECT_EQ(holder.LocalScale(), Vec3(1.0f));
  // One ball missing: x = 0.7 - 0.2 x 0.9 = 0.52, so 0.208 s.
  Drop(finish, 9);
  // Pump does nothing while one is running, so any pump the drops started must end first. The wait
  // is longer than the slowest pump, 0.28 s.
  world.Seconds(0.3);
  cup->Pump();
  world.Seconds(0.2);
  // 0.2 s is just short of the expected 0.208 s and 0.23 s just past it, so the two checks close
  // in on the duration from both sides.
  EXPECT_TRUE(cup->IsPumping());
  world.Seconds(0.03);
  EXPECT_FALSE(cup->IsPumping());
}

TEST_F(FinishCupTest, IdleFaceBlinksAndItsEyesBounce) {
  FinishTrigger* finish = MakeFinish(10);
  FinishCup* cup = finish->GetFinishCup();
  float maxBlink = 0.0f, maxBounce = 0.0f;
  int blinks = 0;
  bool closed = false;
  for (int f = 0; f < 60 * 9; ++f) {
    world.Frames(1);
    const float b = cup->GetBlendShapeWeight(FinishCup::BlinkingIndex);
    maxBlink = std::max(maxBlink, b);
    // Counts only the frame on which the weight rises past 80, so eyes that stay shut for several
    // frames make one blink.
    if (b > 80.0f && !closed) ++blinks;
    closed = b > 80.0f;
    maxBounce = std::max(maxBounce, cup->GetBlendShapeWeight(FinishCup::EyeBounceIndex));
  }
  EXPECT_GT(maxBlink, 90.0f);
  // One blink and 2-4 s of open eyes: over 9 s two to four blinks.
  EXPECT_GE(blinks, 2);
  EXPECT_LE(blinks, 4);
  EXPECT_GT(maxBounce, 99.0f);
  // The loops die with the cup.
  Destroy(cup->GetObject());
  // The tween count covers more than this cup, so zero holds only if nothing else in the world is
  // still being animated.
  world.Frames(2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The floating number never stacks: a count that comes while one is up changes that one; and the
// cup carries the number still needed all along, a check mark once the goal is reached.
TEST_F(FinishCupTest, OneFloatingCounterAtATimeAndTheGoalWrittenOnTheCup) {
  FinishTrigger* finish = MakeFinish(4);
  world.Frames(1);
  TextMesh* goal = GoalText(finish);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->text, "4");  // before any ball
  Drop(finish, 1);
  Drop(finish, 1);  // within 0.1 s: no new counter, the cup's own number moves on
  // The floating number still shows the first ball's 3, although two are left by now; the goal
  // text below has moved on to 2.
  EXPECT_EQ(FloatingCounterTexts(), std::vector<std::string>{"3"});
  world.Frames(1);
  EXPECT_EQ(goal->text, "2");
  world.Seconds(0.5);  // the first counter is still up
  // Changing the number also renews its time on screen: it is still up 0.6 s after this ball, and
  // gone by 0.9 s.
  Drop(finish, 1);
  EXPECT_EQ(FloatingCounterTexts(), std::vector<std::string>{"1"});
  world.Seconds(0.6);  // 1.1 s after it came: longer than its first life
  EXPECT_EQ(FloatingCounterTexts(), std::vector<std::string>{"1"});
  world.Seconds(0.3);
  EXPECT_TRUE(FloatingCounterTexts().empty());
  Drop(finish, 1);
  world.Frames(1);
  EXPECT_EQ(goal->text, "\xE2\x9C\x93");
  EXPECT_TRUE(FloatingCounterTexts().empty());  // the goal is reached: no number floats up

  struct Case {
    int left, goal;
    bool finished;
    const char* shown;
  };
  // Counts below zero show as 0, and a goal of 0 shows nothing. The finished row has 1 left
  // because a finished cup keeps its count at 1, so the mark has to depend on the flag and not on
  // the count.
  for (const Case& c : {Case{5, 10, false, "5"}, Case{0, 10, false, "0"}, Case{-2, 10, false, "0"},
                        Case{3, 0, false, ""}, Case{1, 10, true, "ok"}})
    EXPECT_EQ(FinishCupGoalText::TextFor(c.left, c.goal, c.finished, "ok"), c.shown)
        << c.left << "/" << c.goal;
}

TEST_F(FinishCupTest, FailFlashTurnsRedTwiceAndBack) {
  FinishTrigger* finish = MakeFinish(10);
  FinishCup* cup = finish->GetFinishCup();
  Material* m = cup->CupRenderer()->GetMaterial();
  // Taken before the flash, which changes the colour on this same material.
  const Color original = m->GetColor(FinishCup::LightColorName);
  cup->ShowFailState();
  EXPECT_EQ(cup->GetState(), FinishCup::State::Failed);
  // 0.18 s falls on a red peak, seen as green close to 0. By 1.08 s the flash is over and the
  // colour must be exactly the original.
  world.Seconds(0.18);
  EXPECT_NEAR(m->GetColor(FinishCup::LightColorName).g, 0.0f, 0.05f);
  world.Seconds(0.9);
  EXPECT_EQ(m->GetColor(FinishCup::LightColorName), original);
  // A failed cup neither fills nor celebrates.
  cup->UpdateCupFill(0.5f);
  // No ball fell in, so the fill was 0 before the call and has to stay there.
  EXPECT_EQ(Fill(cup), 0.0f);
  cup->SetZeroCounterAndFadeIn();
  EXPECT_EQ(cup->GetState(), FinishCup::State::Failed);
}

TEST_F(FinishCupTest, TheSelectedCupReplacesTheLevelsCup) {
  FinishCupsManager* cups =
      world.scene().CreateObject("FinishCupsManager")->AddComponent<FinishCupsManager>();
  // Must be set before Init, which is where the placeholder is exchanged for the selected cup.
  world.gameManager->finishCupsManager = cups;
  SceneObject* finishObj = world.Spawn("Templates/Finishes/LeftFinish");
  FinishTrigger* finish = finishObj->GetComponent<FinishTrigger>();
  FinishCup* placeholder = finish->GetFinishCup();
  // An offset that differs from zero, so the check below shows that the new cup takes over the
  // placeholder's place.
  placeholder->GetTransform().SetLocalPosition(Vec3(0.5f, 0.25f, 0));
  finish->Init(world.session);
  FinishCup* cup = finish->GetFinishCup();
  ASSERT_NE(cup, placeholder);
  // No frame has run since Init, so the placeholder is only marked for destruction and its pointer
  // can still be read.
  EXPECT_TRUE(placeholder->GetObject()->IsDestroying());
  EXPECT_EQ(cup->GetTransform().Parent(), &finishObj->GetTransform());
  EXPECT_EQ(cup->GetTransform().LocalPosition(), Vec3(0.5f, 0.25f, 0));
  // The catch area of the new cup feeds the trigger.
  world.session.SetBallsToWinAmount(4);
  SmallBall* ball = world.MakeBall(Vec3(-8.6f, 2, 0));
  std::vector<Collider2D*> colliders;
  ball->GetObject()->GetComponents(colliders);
  // Calls the detector's handler directly with the ball's own collider, so the path from the new
  // cup to the trigger is checked without a physics step.
  cup->collisionDetector->OnTriggerEnter2D(colliders.front());
  EXPECT_EQ(finish->GetCollectedCount(), 1);
  // The amount was set after Init, so this shows that the replacement cup follows later changes in
  // the session.
  EXPECT_EQ(cup->GetFinishBallsCount(), 4);
}

TEST(FinishCupsManagerTest, CupSetsAreCheckedWhenRead) {
  std::vector<TemplateRef> cups;
  std::string error;
  ASSERT_TRUE(FinishCupsManager::LoadCupSet(FinishCupsManager::CupsConfigPath, cups, error)) << error;
  ASSERT_GE(cups.size(), 2u);
  ASSERT_TRUE(FinishCupsManager::LoadCupSet(FinishCupsManager::CupsNewConfigPath, cups, error)) << error;
  ASSERT_GE(cups.size(), 2u);
  struct Case {
    const char* text;
    const char* message;
  };
  // Each row holds just a part of the expected message. The last one has a good first entry, so
  // the error must point at index 1.
  const Case cases[] = {{"{", "Configuration/Cups.json: malformed JSON"},
                        {R"({"cups": []})", "Configuration/Cups.json: cups: must not be empty"},
                        {R"({})", "Configuration/Cups.json: cups: missing"},
                        {R"({"cups": [{"cup": 3}]})", "cups[0].cup: expected a string, got a number 3"},
                        {R"({"cups": [{"cup": "Templates/Cups/Cup"}, {"cup": "../secret"}]})",
                         "cups[1].cup: must be a template path, got \"../secret\""}};
  for (const Case& c : cases) {
    // Starts with a leftover entry, so the final check proves that a failed parse empties the list
    // and does not merely leave it alone.
    cups.assign(1, TemplateRef("x"));
    EXPECT_FALSE(FinishCupsManager::ParseCupSet(c.text, "Configuration/Cups.json", cups, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find("Configuration/Cups.json"), std::string::npos);
    EXPECT_TRUE(cups.empty());
  }
}

}  // namespace
}  // namespace cf
