// Bombs, rockets, breakable balks and bricks in a running level: what lights a bomb, what shields
// from a blast and what does not, that a blast hits each thing once, a bomb at a dead zone and in
// the cup, rockets that never hit their own gun and a gun that waits on game time, and the hits a
// balk and a brick take.
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "game/core/FinishTrigger.h"
#include "game/drawing/TrajectoryObject.h"
#include "game/mechanics/Bomb.h"
#include "game/mechanics/BrickElement.h"
#include "game/mechanics/BrokenBalk.h"
#include "game/mechanics/ForceFields.h"
#include "game/mechanics/HazardsFixture.h"
#include "game/mechanics/Rocket.h"

namespace cf {
namespace {

// Turns a height in chunk coordinates into a world height, as in `-4.0f + kY`. Tests that build
// their scene by hand in an empty chunk use bare world heights such as 5 and do without it.
constexpr float kY = test::MechanicsFixture::kChunkY;

// A blast target that counts its hits and, like a ball, is gone after the first.
int g_pops = 0;
// The count sits outside the component, so it can still be read once the target has destroyed its
// own object.
class PoppingTarget : public Component, public BombInteractable {
 public:
  void OnBombExplosion(Vec2) override {
    ++g_pops;
    Destroy(GetObject());
  }
};

class BlastsAndWearTest : public test::HazardsFixture {
 protected:
  void SetUp() override {
    HazardsFixture::SetUp();
    // The counter is a global and outlives a test, so pops left over from an earlier test would
    // otherwise be counted here.
    g_pops = 0;
  }
  // Runs a level of one chunk with an empty child list, so the mechanics in play are the ones the
  // test places itself.
  void StartEmpty() {
    DefineChunk("TEmpty", {});
    StartLevel({"TEmpty"});
  }
  // A bomb that holds still at `at` (world).
  Bomb* StillBomb(Vec2 at) {
    // A failed spawn is passed on as null for the caller to assert on. A static body ignores
    // gravity and knocks, so the distances a test sets up still hold when the fuse runs out.
    Bomb* bomb = SpawnAs<Bomb>("Templates/Mechanics/Bomb", at);
    if (bomb && bomb->BombBody()) bomb->BombBody()->SetBodyType(BodyType2D::Static);
    return bomb;
  }
  // A dynamic body with a circle collider, falling from `at`, carrying T when T is not void.
  template <class T = void>
  SceneObject* Faller(Vec2 at, float radius = 0.6f) {
    SceneObject* o = rt.scene().CreateObject("Faller");
    o->GetTransform().SetPosition(Vec3(at, 0.0f));
    o->AddComponent<Body2D>()->SetBodyType(BodyType2D::Dynamic);
    o->AddComponent<CircleCollider2D>()->SetRadius(radius);
    // With T void the call is discarded at compile time, because a component of type void could
    // not be instantiated. What is left is a bare falling body, which the `Wall` case uses.
    if constexpr (!std::is_void_v<T>) o->AddComponent<T>();
    return o;
  }
};

// ---- lighting ----

struct LightCase {
  // Serves twice: the test body compares it to choose what to drop, and it ends the generated test
  // name, so it must be unique and made of letters, digits or underscores. A misspelt name would
  // drop nothing, and a case that expects no light would then pass without testing anything.
  const char* name;
  bool lights;
};

class WhatLightsABomb : public BlastsAndWearTest, public ::testing::WithParamInterface<LightCase> {};

// The bomb hangs still at y 5 and one candidate is let go about 2.5 above it. The gun is the
// exception: it lies at y 5 itself and the bomb is what falls, from 3 above. After 0.7 s the fuse
// must be lit or not, as the table says.
TEST_P(WhatLightsABomb, OnlyBallsWeightsRocketsAndRocketGunsLightIt) {
  const std::string what = GetParam().name;
  StartEmpty();
  const Vec2 at(0.0f, 5.0f);
  Bomb* bomb = nullptr;
  if (what == "RocketGun") {
    // A bomb falling onto a gun (the gun lies outside every chunk: it does not shoot).
    Spawn("Templates/Mechanics/RocketGun", at);
    bomb = SpawnAs<Bomb>("Templates/Mechanics/Bomb", at + Vec2(0.0f, 3.0f));
  } else {
    bomb = StillBomb(at);
    const Vec2 above = at + Vec2(0.0f, 2.5f);
    if (what == "SmallBall") DropBall(above);
    if (what == "Weight") Faller<Weight>(above);
    if (what == "Rocket") {
      // Turned by half a circle to head down at the bomb; a rocket from an unturned gun goes up,
      // as the gun tests below rely on.
      SceneObject* r = Spawn("Templates/Mechanics/Rocket", above, 180.0f);
      r->GetComponent<Rocket>()->Init(nullptr);
    }
    if (what == "Wall") Faller(above);
    if (what == "DrawnLine") Line({above + Vec2(-1.0f, 0.0f), above + Vec2(1.0f, 0.0f)}, false);
    if (what == "AnotherBomb") SpawnAs<Bomb>("Templates/Mechanics/Bomb", above + Vec2(0.0f, 0.5f));
  }
  ASSERT_NE(bomb, nullptr);
  Seconds(0.7);
  EXPECT_EQ(bomb->IsLit(), GetParam().lights) << what;
  // Being unlit could also mean that the bomb was switched off. This makes sure the bomb could
  // still have been lit and that the touch itself was what failed to do it.
  if (!GetParam().lights) {
    EXPECT_FALSE(bomb->IsActivationBlocked());
  }
}

INSTANTIATE_TEST_SUITE_P(Touches, WhatLightsABomb,
                         ::testing::Values(LightCase{"SmallBall", true}, LightCase{"Weight", true},
                                           LightCase{"Rocket", true}, LightCase{"RocketGun", true},
                                           LightCase{"Wall", false}, LightCase{"DrawnLine", false},
                                           LightCase{"AnotherBomb", false}),
                         [](const ::testing::TestParamInfo<LightCase>& i) {
                           return std::string(i.param.name);
                         });

// Around a bomb at x 0 stand another bomb 3 away, a ball 3 away and a ball 8 away, so one ball is
// inside the reach of 6.6 and one outside. The checks at 1 s and at 2 s bracket the length of the
// fuse.
TEST_F(BlastsAndWearTest, ALitFuseBurnsOutInABlastAndAnotherBombsBlastLightsNothing) {
  StartEmpty();
  Bomb* bomb = StillBomb(Vec2(0.0f, 5.0f));
  Bomb* other = StillBomb(Vec2(3.0f, 5.0f));
  Ref<SmallBall> near = StillBall(Vec2(-3.0f, 5.0f));
  Ref<SmallBall> far = StillBall(Vec2(-8.0f, 5.0f));
  // A Ref reads as false once its object is destroyed, so the end of the remains can be tested
  // without going through the raw `bomb` pointer.
  Ref<SceneObject> remains(bomb->GetObject());
  bomb->Light();
  Seconds(1.0);
  EXPECT_FALSE(bomb->IsExplosionTriggered()) << "the fuse still burns";
  Seconds(1.0);
  ASSERT_TRUE(bomb->IsExplosionTriggered());
  EXPECT_TRUE(Gone(near));
  EXPECT_FALSE(Gone(far)) << "6.6 is the reach";
  EXPECT_FALSE(other->IsLit());
  EXPECT_FALSE(other->IsExplosionTriggered());
  // The blast came between 1 s and 2 s, so remains that last 2 s are due between 3 s and 4 s. This
  // wait ends at 4.5 s, past the latest of these; `bomb` must not be used after it.
  Seconds(2.5);
  EXPECT_FALSE(remains) << "its remains go 2 s after the blast";
}

// ---- shielding ----

struct ShieldCase {
  const char* name;
  bool survives;
};

class WhatShields : public BlastsAndWearTest, public ::testing::WithParamInterface<ShieldCase> {};

// The bomb is at x 0, the ball at x 4 and the candidate shield between them, around x 2. The ball
// is well within reach, so it dies unless the thing between really blocks the blast.
TEST_P(WhatShields, OnlySomethingSolidThatTheBlastDoesNotHitShields) {
  const std::string what = GetParam().name;
  StartEmpty();
  Bomb* bomb = StillBomb(Vec2(0.0f, 5.0f));
  Ref<SmallBall> ball = StillBall(Vec2(4.0f, 5.0f));
  BrokenBalk* balk = nullptr;
  if (what == "Wall") Box(Vec2(2.0f, 5.0f), Vec2(0.4f, 3.0f));
  if (what == "DrawnLine") Line({Vec2(2.0f, 3.5f), Vec2(2.0f, 6.5f)}, true);
  // Both areas stand across the line from bomb to ball, at x 1.5 and x 2.5, so the ball is hit
  // only if the blast ignores the two of them.
  if (what == "TriggerAreasOnly") {
    Box(Vec2(1.5f, 5.0f), Vec2(0.4f, 3.0f), true, "Gate");
    Box(Vec2(2.5f, 5.0f), Vec2(0.4f, 3.0f), true, "FanColumn");
  }
  if (what == "Balk")
    balk = SpawnAs<BrokenBalk>("Templates/Mechanics/BrokenBalkShort", Vec2(2.0f, 5.0f), 90.0f);
  if (what == "OtherBall") StillBall(Vec2(2.0f, 5.0f));
  StepFixed(1);
  // Sets the bomb off directly instead of through Light and its fuse, which is why 0.1 s is enough
  // before looking at the result.
  bomb->Explode(true);
  Seconds(0.1);
  EXPECT_EQ(!Gone(ball), GetParam().survives) << what;
  // The balk is part of the expected result as well: it must break in the very blast that it fails
  // to stop.
  if (balk) {
    EXPECT_TRUE(balk->IsDestroyed()) << "the balk in range breaks, and shields nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Between, WhatShields,
                         ::testing::Values(ShieldCase{"Nothing", false}, ShieldCase{"Wall", true},
                                           ShieldCase{"DrawnLine", true},
                                           ShieldCase{"TriggerAreasOnly", false}, ShieldCase{"Balk", false},
                                           ShieldCase{"OtherBall", false}),
                         [](const ::testing::TestParamInfo<ShieldCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(BlastsAndWearTest, ABlastHitsEachThingOnceHoweverManyCollidersAndBlastsReachIt) {
  StartEmpty();
  // A target with three colliders in range, and two bombs going off in the same step.
  SceneObject* target = rt.scene().CreateObject("Target");
  target->GetTransform().SetPosition(Vec3(0.0f, 5.0f, 0.0f));
  for (int i = 0; i < 3; ++i) {
    SceneObject* part = rt.scene().CreateObject("Part", &target->GetTransform());
    // For i = 0, 1, 2 the parts sit at x -1, 0 and 1. Each is 0.8 wide, which leaves gaps of 0.2,
    // so the blast meets three separate colliders.
    part->GetTransform().SetLocalPosition(Vec3(-1.0f + static_cast<float>(i), 0.0f, 0.0f));
    part->AddComponent<BoxCollider2D>()->SetSize(Vec2(0.8f));
  }
  // The component is on the parent, which has no collider of its own. A blast therefore has to get
  // from each part's collider to this one component and still count it once.
  target->AddComponent<PoppingTarget>();
  // Everything is within reach of both bombs. The ball at (0, 8) is 4 across and 3 up from each,
  // so 5 away against a reach of 6.6, and its line passes above the parts.
  Bomb* a = StillBomb(Vec2(-4.0f, 5.0f));
  Bomb* b = StillBomb(Vec2(4.0f, 5.0f));
  // And a ball both reach.
  Ref<SmallBall> ball = StillBall(Vec2(0.0f, 8.0f));
  const BallsManager::Tally before = balls->GetTally();
  StepFixed(1);
  a->Explode(true);
  // No step runs between the two blasts, so this one comes before the first blast's victims have
  // been through a frame. It has to pass over things already being destroyed, or the target would
  // pop twice and the ball would be tallied twice.
  b->Explode(true);
  EXPECT_EQ(g_pops, 1);
  EXPECT_EQ(a->LastBlastHits(), 2) << "the target and the ball";
  EXPECT_EQ(b->LastBlastHits(), 0) << "both already on their way out";
  Seconds(0.1);
  EXPECT_TRUE(Gone(ball));
  // Compared with the tally taken before the blasts, so exactly one loss is recorded for a ball
  // that two bombs could reach.
  EXPECT_EQ(balls->GetTally().destroyed, before.destroyed + 1);
}

// ---- bombs where the balls go ----

TEST_F(BlastsAndWearTest, ABombAtAnActiveDeadZoneGoesWithoutHarm) {
  DefineChunk("TA", {});
  DefineChunk("TB", {});
  // Two chunks are needed, because the dead zone under test belongs to the connector beneath the
  // first one.
  StartLevelWithShippedConnectors({"TA", "TB"});
  // The connector under the first chunk: its dead zone lies outside the lips (x beyond 6.6 of the
  // centre) from y -10.1 down (chunk coordinates). Balls wait nearby, beyond it.
  Ref<SmallBall> ball = StillBall(Vec2(9.0f, -4.0f + kY));
  // The bomb falls into the zone at y -10.1, where it is about 6.1 from the ball at (9, -4). That
  // is inside the reach of 6.6, so a blast at the zone would take the ball, and its survival
  // proves that there was none.
  Bomb* bomb = SpawnAs<Bomb>("Templates/Mechanics/Bomb", Vec2(9.5f, -9.0f + kY));
  ASSERT_NE(bomb, nullptr);
  Ref<Bomb> ref(bomb);
  Seconds(1.5);
  EXPECT_FALSE(ref) << "the dead zone took it";
  EXPECT_FALSE(Gone(ball)) << "without a blast";
  EXPECT_FALSE(session->IsBorderPhaseState(BorderPhaseState::Fail));
}

class ABombInTheCup : public BlastsAndWearTest, public ::testing::WithParamInterface<bool> {};

// The bomb drops from y -5 into a cup at y -12.3 in both runs; the phase is the one difference.
// The level must fail exactly when that phase is the balls' fall.
TEST_P(ABombInTheCup, FailsTheLevelOnlyWhileTheBallsFall) {
  const bool falling = GetParam();
  // The chunk is written out in full here because its BorderChunk component must name the child
  // `Cup` as its finish trigger, and the child's name has to match.
  Define("Levels/Chunked/Border/TCup",
         R"({"name": "TCup", "components": [{"type": "BorderChunk", "finishTrigger": "Cup"}], "children": [
             {"template": "Templates/Finishes/CenterFinish", "name": "Cup", "position": [0, -12.3, 0]}]})");
  StartLevel({"TCup"});
  if (falling) Falling();
  Bomb* bomb = SpawnAs<Bomb>("Templates/Mechanics/Bomb", Vec2(0.0f, -5.0f + kY));
  ASSERT_NE(bomb, nullptr);
  Seconds(1.5);
  EXPECT_EQ(session->IsBorderPhaseState(BorderPhaseState::Fail), falling);
}

INSTANTIATE_TEST_SUITE_P(Phases, ABombInTheCup, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "BallsFalling" : "Drawing");
                         });

// ---- rockets ----

TEST_F(BlastsAndWearTest, ARocketLeavesItsOwnGunUnharmedAndBurstsAtTheFirstThingItMeets) {
  // The override shortens the cooldown to 0.5 s, so that exactly one rocket is out when the test
  // first looks, at 1.05 s.
  DefineChunk("TGun", {R"({"template": "Templates/Mechanics/RocketGun", "name": "Gun", "position": [0, 0, 0],
                           "overrides": {".": {"RocketGun": {"cooldown": 0.5}}}})"});
  StartLevel({"TGun"});
  RocketGun* gun = Find<RocketGun>("Gun");
  ASSERT_NE(gun, nullptr);
  // Balls above the gun's line of fire, a wall across it.
  Box(Vec2(0.0f, 14.0f + kY), Vec2(6.0f, 0.5f));
  // This ball is 1.5 to the side of the line of fire and below the wall, the other one straight
  // above the wall. One burst at the wall thus shows both its reach and the shielding.
  Ref<SmallBall> near = StillBall(Vec2(1.5f, 12.5f + kY));
  Ref<SmallBall> behind = StillBall(Vec2(0.0f, 15.5f + kY));
  Seconds(1.05);
  ASSERT_EQ(gun->RocketsFired(), 1);
  std::vector<Rocket*> rockets;
  rt.scene().FindComponentsOfType<Rocket>(rockets, false);
  ASSERT_EQ(rockets.size(), 1u);
  // These few steps catch the rocket while it still overlaps its gun. `rockets[0]` is a raw
  // pointer and is read before the long wait below, in which the rocket bursts.
  StepFixed(3);
  EXPECT_FALSE(rockets[0]->HasExploded()) << "it leaves from inside its gun";
  Seconds(1.2);
  EXPECT_TRUE(Gone(near));
  EXPECT_FALSE(Gone(behind)) << "the wall it burst on shields what is beyond";
}

TEST_F(BlastsAndWearTest, AGunWaitsOnGameTimeAndItsMarkersGoWhenItsChunkIsWon) {
  DefineChunk("TGun",
              {R"({"template": "Templates/Mechanics/RocketGun", "name": "Gun", "position": [0, 0, 0]})"});
  StartLevel({"TGun"});
  RocketGun* gun = Find<RocketGun>("Gun");
  ASSERT_NE(gun, nullptr);
  Time::SetTimeScale(0.0f);
  // Five seconds would be enough for a shot if the gun counted real time, since it needs 3 s in
  // all.
  Seconds(5.0);
  EXPECT_EQ(gun->RocketsFired(), 0) << "a paused game holds the gun";
  Time::SetTimeScale(1.0f);
  // The count starts from zero game time: 1.5 s and 1.5 s make 3 s, and 3.1 s is just past that.
  // The paused seconds before must add nothing.
  Seconds(3.1);
  EXPECT_EQ(gun->RocketsFired(), 1) << "it fires after cooldown (1.5 s) and its squash (1.5 s) of game time";
  std::vector<TrajectoryObject*> markers;
  rt.scene().FindComponentsOfType<TrajectoryObject>(markers, false);
  EXPECT_GT(markers.size(), 3u) << "the dots show the way";
  session->SetBorderPhaseState(BorderPhaseState::BallsFalling);
  session->SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_TRUE(gun->IsDeactivated());
  rt.Frames(2);
  // The old pointers may refer to destroyed markers, so the list is emptied before the second
  // search fills it.
  markers.clear();
  rt.scene().FindComponentsOfType<TrajectoryObject>(markers, false);
  EXPECT_TRUE(markers.empty());
  // Longer than the 3 s that one shot takes, so a gun still running would have fired again.
  Seconds(4.0);
  EXPECT_EQ(gun->RocketsFired(), 1);
}

// A bomb left behind in a chunk that play has moved on from is switched off through its
// Deactivatable contract (its template's PostChunkDeactivator): a ball on it lights nothing.
TEST_F(BlastsAndWearTest, ABombInAChunkPlayHasLeftIsSwitchedOffAndNothingLightsIt) {
  // The static override keeps the bomb where its chunk put it until play has moved on.
  DefineChunk("TBomb", {R"({"template": "Templates/Mechanics/Bomb", "name": "Bomb", "position": [0, 0, 0],
                            "overrides": {".": {"Body2D": {"bodyType": "Static"}}}})"});
  DefineChunk("TEmpty", {});
  StartLevel({"TBomb", "TEmpty"});
  Bomb* bomb = Find<Bomb>("Bomb");
  ASSERT_NE(bomb, nullptr);
  session->SetBorderPhaseState(BorderPhaseState::BallsFalling);
  session->SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_FALSE(bomb->IsActivationBlocked()) << "its chunk is still the current one";
  gm->TranslationToNextBorderStageFinished();
  rt.Frames(1);
  EXPECT_TRUE(bomb->IsActivationBlocked());
  // The same drop and the same 0.7 s that light a live bomb in the lighting test, so the result
  // can be put down to the switch-off.
  DropBall(Vec2(bomb->GetTransform().Position()) + Vec2(0.0f, 2.5f));
  Seconds(0.7);
  EXPECT_FALSE(bomb->IsLit());
  // A direct call must be refused too, not just a touch. Two seconds is long enough for a lit fuse
  // to burn out, as the fuse test shows.
  bomb->Light();
  Seconds(2.0);
  EXPECT_FALSE(bomb->IsLit());
  EXPECT_FALSE(bomb->IsExplosionTriggered());
}

// ---- balks and bricks ----

TEST_F(BlastsAndWearTest, ABalkOfTenBreaksOnTheTenthBallAndATriggerWorthTenBreaksItAtOnce) {
  StartEmpty();
  BrokenBalk* balk = SpawnAs<BrokenBalk>("Templates/Mechanics/BrokenBalk", Vec2(0.0f, 5.0f));
  ASSERT_NE(balk, nullptr);
  for (int i = 1; i <= 10; ++i) {
    Ref<SmallBall> ball = DropBall(Vec2(0.0f, 6.0f));
    // Waits up to 30 frames for ball i to land and stops as soon as its point is gone: for i = 3
    // the loop ends once 7 points are left.
    for (int f = 0; f < 30 && balk->PointsLeft() > 10 - i; ++f) rt.Frames(1);
    // An exact match, so a ball that counted twice fails here just as one that missed does.
    ASSERT_EQ(balk->PointsLeft(), 10 - i);
    EXPECT_EQ(balk->IsDestroyed(), i == 10) << "ball " << i;
    if (ball) ball->RemoveBall();  // one hit per ball, however it bounces
    rt.Frames(1);
  }
  Seconds(1.2);
  std::vector<Body2D*> parts;
  // The search starts from the balk's own object, which therefore has to outlive its pieces.
  balk->GetObject()->GetComponentsInChildren<Body2D>(parts, false);
  EXPECT_TRUE(parts.empty()) << "its pieces flew apart and went";

  BrokenBalk* second = SpawnAs<BrokenBalk>("Templates/Mechanics/BrokenBalk", Vec2(0.0f, 5.0f));
  // A single touch must take all ten points, where the loop above needed ten balls.
  Spawn("Templates/Mechanics/SteelBall", Vec2(0.0f, 7.0f));
  Seconds(0.6);
  EXPECT_TRUE(second->IsDestroyed());
}

struct BrickCase {
  const char* name;
  // Must equal the length of `flashes`: the test drops one ball per entry and expects the brick to
  // be used up exactly at the last one. With 3 and {true, true, false}, hits one and two flash and
  // hit three removes the brick.
  int collisionCount;
  std::vector<bool> flashes;  // whether hit n flashes; the brick goes at the last
};

class BrickHits : public BlastsAndWearTest, public ::testing::WithParamInterface<BrickCase> {};

TEST_P(BrickHits, ABrickFlashesAtEachHitButTheLastAndGoesAtTheLast) {
  const BrickCase& c = GetParam();
  StartEmpty();
  BrickElement* brick = SpawnAs<BrickElement>("Templates/Mechanics/Brick", Vec2(0.0f, 5.0f));
  ASSERT_NE(brick, nullptr);
  // Replaces the template's count, so it has to be set before the first ball lands.
  brick->collisionCount = c.collisionCount;
  Ref<SceneObject> obj(brick->GetObject());
  for (std::size_t i = 0; i < c.flashes.size(); ++i) {
    Ref<SmallBall> ball = DropBall(Vec2(0.0f, 6.2f));
    bool flashed = false;
    // Ends on whichever comes first, a flash or the count running out. At the last hit the count
    // is empty and nothing flashes, so `flashed` stays false; a ball that missed would run into
    // the limit of 20 frames.
    for (int f = 0; f < 20 && !flashed && !brick->IsCollisionCountEmpty(); ++f) {
      rt.Frames(1);
      flashed = brick->IsFlashing();
    }
    EXPECT_EQ(flashed, c.flashes[i]) << "hit " << i + 1;
    EXPECT_EQ(brick->IsCollisionCountEmpty(), i + 1 == c.flashes.size()) << "hit " << i + 1;
    if (ball) {
      const Vec2 v = ball->GetBody()->Velocity();
      EXPECT_GT(v.y, 0.0f) << "thrown back";
      ball->RemoveBall();
    }
    // Lets the flash run out, since one still showing would be read as the flash of the next hit.
    // After the last hit it is also the time in which the brick goes, so `brick` is not touched
    // again.
    Seconds(0.2);
  }
  EXPECT_FALSE(obj) << "gone after its last hit";
}

INSTANTIATE_TEST_SUITE_P(Counts, BrickHits,
                         ::testing::Values(BrickCase{"One", 1, {false}},
                                           BrickCase{"Three", 3, {true, true, false}}),
                         [](const ::testing::TestParamInfo<BrickCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace cf
