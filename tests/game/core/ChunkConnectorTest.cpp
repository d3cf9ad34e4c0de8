/*
 * Checks the connector between two chunks: how its templates are wired, how its compressor
 * squeezes, counts and restores balls, and what its dead zone does to things that miss the mouth.
 * A compressor hooks itself to the connector's two detectors when it is made; balls shrink at the
 * intake, wait on the latch and regain their size at the outlet. Some tests call detectors or the
 * zone directly to look at a single entry, while others switch physics on and let balls fall the
 * whole way. In those, balls and compressor are set up before physics starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/CollisionDetector.h"
#include "game/core/ConnectorBallsCompressor.h"
#include "game/core/ConnectorDeadZone.h"
#include "game/core/FinishCup.h"
#include "game/core/FinishCupTestWorld.h"
#include "game/core/FinishTrigger.h"
#include "game/drawing/Anchor.h"
#include "game/drawing/BorderObject.h"

namespace cf {
namespace {

class ChunkConnectorTest : public ::testing::Test {
 protected:
  ChunkConnector* MakeConnector(const std::string& name, Vec3 at = Vec3(0.0f)) {
    return world.Spawn("Templates/Connectors/" + name, at)->GetComponent<ChunkConnector>();
  }
  // Builds a line the way drawing does: first point, further points, optional anchor, then the
  // final step. The anchor sits on the first point and has to be attached before FinalizeBorder.
  // At least one point is required, since the first is read without a check.
  BorderObject* MakeLine(std::vector<Vec2> points, bool anchored) {
    BorderObject* b = world.Spawn("Templates/Drawing/Border")->GetComponent<BorderObject>();
    b->Init(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) b->AddPoint(points[i]);
    if (anchored) {
      Anchor* a = world.Spawn("Templates/Drawing/Anchor", Vec3(points.front(), 0))->GetComponent<Anchor>();
      b->SetupStartAnchor(a);
    }
    b->FinalizeBorder();
    return b;
  }

  test::FinishWorld world;
};

TEST_F(ChunkConnectorTest, EveryConnectorIsWiredFromItsOutputSideToItsInputSide) {
  const std::pair<const char*, float> sides[] = {{"Left", -8.6f}, {"Center", 0.0f}, {"Right", 8.6f}};
  std::vector<std::pair<std::string, Vec2>> all;
  // The Vec2 is a pair of x values and not a position: the intake's first, the outlet's second. A
  // lasso connector runs straight down, so both are the same, while BorderLeftRight gets (-8.6,
  // 8.6).
  for (const auto& [in, x] : sides) all.push_back({std::string("Lasso") + in, Vec2(x, x)});
  for (const auto& [out, xo] : sides)
    for (const auto& [in, xi] : sides) all.push_back({std::string("Border") + out + in, Vec2(xo, xi)});
  for (const auto& [name, x] : all) {
    ChunkConnector* c = MakeConnector(name);
    ASSERT_NE(c, nullptr) << name;
    ASSERT_TRUE(c->IsLatchClosed()) << name;
    // An assertion and not an expectation, because the lines below follow these references.
    ASSERT_TRUE(c->entranceDetector && c->exitDetector && c->deadZone && c->safeTopColliders) << name;
    EXPECT_TRUE(c->ballsCounterText.Get()) << name;
    EXPECT_FALSE(c->IsDeadZoneActive()) << name;
    EXPECT_FALSE(c->safeTopColliders->ActiveSelf()) << name;
    const Vec3 intake = c->entranceDetector->GetTransform().Position();
    const Vec3 latch = c->ballsLatch->GetTransform().Position();
    const Vec3 outlet = c->exitDetector->GetTransform().Position();
    EXPECT_FLOAT_EQ(intake.x, x.x) << name;
    EXPECT_FLOAT_EQ(outlet.x, x.y) << name;
    EXPECT_GT(intake.y, latch.y) << name;  // counted before they wait
    // The outlet lies below the latch, so waiting balls keep their squeezed size until the latch
    // is removed and they fall past it.
    EXPECT_GT(latch.y, outlet.y) << name;
    EXPECT_NE(c->deadZone->GetComponent<ConnectorDeadZone>(), nullptr) << name;
  }
  for (const char* finish : {"LeftFinish", "CenterFinish", "RightFinish", "LassoCenterFinish"}) {
    FinishTrigger* t =
        world.Spawn(std::string("Templates/Finishes/") + finish)->GetComponent<FinishTrigger>();
    ASSERT_NE(t, nullptr) << finish;
    ASSERT_NE(t->GetFinishCup(), nullptr) << finish;
    EXPECT_NE(t->GetObject()->GetTransform().Find("FinalParticles/StarParticles"), nullptr) << finish;
  }
  for (const char* cup : {"Cup", "CatCup", "PinkCup", "MintCup"}) {
    FinishCup* c = world.Spawn(std::string("Templates/Cups/") + cup)->GetComponent<FinishCup>();
    ASSERT_NE(c, nullptr) << cup;
    ASSERT_NE(c->GetSkinnedMeshRenderer(), nullptr) << cup;
    const MeshPtr& face = c->GetSkinnedMeshRenderer()->sharedMesh;
    ASSERT_EQ(face->BlendShapeCount(), 6) << cup;
    // The cup's constants are positions in the mesh's list of blend shapes. Looking the names up
    // ties the two together, so a template whose shapes come in another order fails here.
    EXPECT_EQ(face->GetBlendShapeIndex("Happy"), FinishCup::HappyIndex);
    EXPECT_EQ(face->GetBlendShapeIndex("EyeToRight"), FinishCup::EyeToRightIndex);
    // Without this property on the shared material, setting the fill amount would have nothing to
    // act on.
    EXPECT_TRUE(c->CupRenderer()->SharedMaterial()->HasProperty(FinishCup::FillAmountName)) << cup;
  }
}

TEST_F(ChunkConnectorTest, TheCompressorCountsOnlySmallBallsAndReportsStrangers) {
  ChunkConnector* c = MakeConnector("BorderCenterCenter");
  ConnectorBallsCompressor compressor(c);
  int balls = 0, strangers = 0;
  Subscription ballEnteredSub = compressor.OnBallEntered.Subscribe([&](SmallBall*) { ++balls; });
  Subscription nonBallEnteredSub = compressor.OnNonBallEntered.Subscribe([&](Collider2D*) { ++strangers; });
  SmallBall* ball = world.MakeBall(Vec3(0, -1.7f, 0));
  // Not active: the intake does nothing.
  c->entranceDetector->OnTriggerEnter2D(ball->Collider());
  EXPECT_EQ(balls, 0);
  compressor.SetActive(true);
  c->entranceDetector->OnTriggerEnter2D(ball->Collider());
  EXPECT_EQ(balls, 1);
  // The collider's radius is multiplied by CompressRate; elsewhere in these tests the result is
  // checked as 0.3, which makes the rate 0.6.
  EXPECT_FLOAT_EQ(ball->Collider()->Radius(), 0.5f * ConnectorBallsCompressor::CompressRate);
  // A ball-layer body without a small ball (a bubble's sphere) is neither.
  SceneObject* sphere = world.scene().CreateObject("BubbleSphere");
  sphere->SetLayer(Layers::NameToLayer("IgnoringBalls"));
  c->entranceDetector->OnTriggerEnter2D(sphere->AddComponent<CircleCollider2D>());
  SceneObject* crate = world.scene().CreateObject("Crate");
  c->entranceDetector->OnTriggerEnter2D(crate->AddComponent<BoxCollider2D>());
  EXPECT_EQ(balls, 1);
  // The crate alone counts as a stranger. The sphere is on a ball layer, which keeps it out of the
  // strangers, and it has no small ball, which keeps it out of the ball count.
  EXPECT_EQ(strangers, 1);
  // The outlet works while the compressor is off.
  compressor.SetActive(false);
  c->exitDetector->OnTriggerEnter2D(ball->Collider());
  EXPECT_FLOAT_EQ(ball->Collider()->Radius(), 0.5f);
  // The outlet has to work in the inactive state as well, or balls still inside when counting
  // stops would stay small. Leaving also removes the ball from the compressor's record.
  EXPECT_EQ(compressor.CompressedBallsCount(), 0u);

  // The compressor made last owns the relays; once gone its relays do nothing.
  {
    ConnectorBallsCompressor newer(c);
    newer.SetActive(true);
    // Activating the older compressor does not win the relays back: the next ball goes to the
    // newer one, and the older one's event stays at 1.
    compressor.SetActive(true);
    c->entranceDetector->OnTriggerEnter2D(world.MakeBall(Vec3(0))->Collider());
    EXPECT_EQ(balls, 1);
    EXPECT_EQ(newer.CompressedBallsCount(), 1u);
  }
  // The newer compressor has gone out of scope. The relays do not fall back to the older one,
  // although that is still alive and active.
  c->entranceDetector->OnTriggerEnter2D(world.MakeBall(Vec3(0))->Collider());
  EXPECT_EQ(balls, 1);
}

// The balls of a run that starts mid-level are spawned above the connector into the chunk where
// play resumes: they fall through it, squeezed, and leave at normal size without being counted.
TEST_F(ChunkConnectorTest, AMidLevelSpawnLeavesAtNormalSizeAndIsNotCounted) {
  Scene& s = world.scene();
  SceneObject* root = s.CreateObject("Level");
  BorderChunk* chunk = s.CreateObject("Chunk", &root->GetTransform())->AddComponent<BorderChunk>();
  chunk->GetTransform().SetPosition(Vec3(0, -40.7f, 0));
  ChunkConnector* c = MakeConnector("BorderCenterCenter", Vec3(0, -3.8f, 0));
  c->GetTransform().SetParent(&chunk->GetTransform());
  const std::vector<SmallBall*> spawned = world.balls->InstantiateBallsForBorderPart(
      30, &root->GetTransform(), chunk, BorderChunkOutput::Center, true);
  ASSERT_EQ(spawned.size(), 30u);
  // These balls do not pass through counting, so the connector is told their number directly.
  c->SetBallsCollected(static_cast<int>(spawned.size()));
  c->ActivateSafeTopColliders();
  ConnectorBallsCompressor compressor(c);
  compressor.SetActive(true);
  // Squeezes the balls at once and records them as already inside. That is why falling past the
  // active intake does not count them, as the zero at the end confirms.
  compressor.RegisterCompressedBalls(spawned);
  int counted = 0;
  Subscription ballEnteredSub = compressor.OnBallEntered.Subscribe([&](SmallBall*) { ++counted; });
  for (SmallBall* b : spawned) EXPECT_FLOAT_EQ(b->Collider()->Radius(), 0.3f);

  // Physics starts once the balls are squeezed and registered, so they do not collide at full size
  // or reach the intake unrecorded.
  world.StepPhysics(true);
  world.Seconds(3.0);
  // They wait on the latch, inside the connector.
  const float latchY = c->ballsLatch->GetTransform().Position().y;
  for (SmallBall* b : spawned) {
    ASSERT_FALSE(b->IsDestroying());
    EXPECT_GT(b->GetTransform().Position().y, latchY);
    // The upper bound is three units above the connector's origin, y -0.8. Together with the latch
    // below, it shows that the balls settled inside and did not pile up outside the mouth.
    EXPECT_LT(b->GetTransform().Position().y, -3.8f + 3.0f);
  }
  c->RemoveLatch();
  EXPECT_FALSE(c->IsLatchClosed());
  world.Seconds(4.0);
  const float outletY = c->exitDetector->GetTransform().Position().y;
  for (SmallBall* b : spawned) {
    EXPECT_LT(b->GetTransform().Position().y, outletY);
    // The outlet undoes the squeeze for registered balls just as it does for balls that came in
    // through the intake.
    EXPECT_FLOAT_EQ(b->Collider()->Radius(), 0.5f);
  }
  EXPECT_EQ(counted, 0);
  // Still the number set by hand; a second count at the intake would have raised it.
  EXPECT_EQ(c->GetBallsCollected(), 30);
}

TEST_F(ChunkConnectorTest, TheDeadZonePopsBallsDefusesBombsAndCutsFreeLines) {
  ChunkConnector* c = MakeConnector("BorderCenterCenter");
  c->SetDeadZoneActive(true);
  ASSERT_TRUE(c->IsDeadZoneActive());
  ConnectorDeadZone* zone = c->deadZone->GetComponent<ConnectorDeadZone>();

  // A ball that misses the mouth falls into the zone and pops.
  // Held weakly: once popped, the ball is flushed away with its object.
  Ref<SmallBall> lost = world.MakeBall(Vec3(-10, 1.5f, 0));
  world.StepPhysics(true);
  world.Frames(3);
  // The ball may be marked for destruction or already freed after three frames, and either one
  // shows that it popped. The empty ref is tested first, so a freed ball is not dereferenced.
  EXPECT_TRUE(!lost || lost->IsDestroying());
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 0);
  // Physics goes off again, so the bomb and lines below stay where they are put and meet the zone
  // through the direct calls alone.
  world.StepPhysics(false);

  Bomb* bomb = world.MakeBomb(Vec3(-10, 0, 0));
  // The zone triggers the bomb but blocks its activation, so the object disappears on the next
  // frame without going through a blast.
  zone->HandleEnter(bomb->GetObject());
  EXPECT_TRUE(bomb->IsExplosionTriggered());
  EXPECT_TRUE(bomb->IsActivationBlocked());
  world.Frames(1);
  EXPECT_EQ(world.scene().Find("Bomb"), nullptr);  // gone at once: no blast

  BorderObject* free = MakeLine({{-12, 1}, {-10, 1.2f}, {-8, 1.1f}, {-6, 1.3f}, {-4, 1.2f}}, false);
  BorderObject* held = MakeLine({{-12, 0}, {-10, 0.2f}, {-8, 0.1f}, {-6, 0.3f}, {-4, 0.2f}}, true);
  // Confirms the setup: the two lines have the same shape one unit apart, and the anchor is what
  // separates them for the zone.
  ASSERT_TRUE(free->CheckingBorderWithoutAnchors());
  ASSERT_FALSE(held->CheckingBorderWithoutAnchors());
  const std::vector<Vec2> freeBefore = free->EdgePoints();
  const std::vector<Vec2> heldBefore = held->EdgePoints();
  zone->HandleStay(free->GetObject());
  zone->HandleStay(held->GetObject());
  EXPECT_LT(free->EdgePoints().size(), freeBefore.size()) << "a free line loses a part, not just its order";
  EXPECT_EQ(held->EdgePoints(), heldBefore);
  // Only borders on the "Border" layer are cut.
  BorderObject* other = MakeLine({{-12, 2}, {-8, 2}}, false);
  // The line has no anchor and would be cut on its own layer, so the changed layer is the one
  // reason it stays whole.
  other->GetObject()->SetLayer(0);
  const std::vector<Vec2> otherBefore = other->EdgePoints();
  zone->HandleStay(other->GetObject());
  EXPECT_EQ(other->EdgePoints(), otherBefore);
}

TEST_F(ChunkConnectorTest, BallsThatFallInAreCountedAtTheIntakeAndWaitOnTheLatch) {
  // This connector leads from a mouth on the left to an outlet on the right, so the balls have to
  // travel sideways before they can wait.
  ChunkConnector* c = MakeConnector("BorderLeftRight", Vec3(0, 0, 0));
  ConnectorBallsCompressor compressor(c);
  compressor.SetActive(true);
  int counted = 0;
  Subscription ballEnteredSub = compressor.OnBallEntered.Subscribe([&](SmallBall*) { ++counted; });
  std::vector<SmallBall*> balls;
  // Lays out 24 balls in rows of five, centred over the mouth at x -8.6, with depth alternating
  // between 0 and 1. Ball 7, for example, gets column 2, row 1 and depth 1: (-8.6, 4, 1).
  for (int i = 0; i < 24; ++i)
    balls.push_back(world.MakeBall(Vec3(-8.6f - 2.0f + (i % 5), 3.0f + i / 5, i % 2)));
  world.StepPhysics(true);
  world.Seconds(6.0);
  // Each of the 24 balls is counted once, even if it bounces at the intake while the crowd pushes
  // in.
  EXPECT_EQ(counted, 24);
  const float latchY = c->ballsLatch->GetTransform().Position().y;
  for (SmallBall* b : balls) {
    EXPECT_GT(b->GetTransform().Position().y, latchY);
    EXPECT_FLOAT_EQ(b->Collider()->Radius(), 0.3f);
  }
  // The waiting crowd sits near the latch at the right, not in the mouth at the left.
  float meanX = 0;
  // Averages over the crowd because single balls can lie anywhere along the slope. With the mouth
  // at -8.6 and the outlet at 8.6, a mean above 4 shows that the balls as a group have moved
  // across.
  for (SmallBall* b : balls) meanX += b->GetTransform().Position().x / balls.size();
  EXPECT_GT(meanX, 4.0f);
}

}  // namespace
}  // namespace cf
