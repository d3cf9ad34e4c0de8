/*
 * Checks how a controller judges one border chunk: it counts balls at the connector's intake and
 * reports a win at the target, or a failure when balls come to rest, too few are left or a bomb
 * arrives. The tests hand colliders straight to the compressor, so counts, wins and bomb failures
 * appear within the call. Resting time and the shortage of balls need frames, because a driver
 * component calls the controller's Update once a frame. The session's current chunk and phase
 * decide whether entries count, so they are set before balls are sent in.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "game/core/BorderChunk.h"
#include "game/core/BorderChunkIntermediateResultController.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CollisionDetector.h"
#include "game/core/ConnectorBallsCompressor.h"
#include "game/core/FinishCupTestWorld.h"

namespace cf {
namespace {

Collider2D* ColliderOf(Component* c) {
  return c->GetObject()->GetComponent<Collider2D>();
}

class BorderChunkIntermediateResultControllerTest : public ::testing::Test {
 protected:
  // Builds two chunks that share one connector: it is the way out of the top chunk and the way
  // into the bottom one. The level, its chunk infos and the target of five are in place before the
  // controller for chunk 0 is made from them.
  void SetUp() override {
    Scene& s = world.scene();
    level = s.CreateObject("Level")->AddComponent<ChunkedLevel>();
    top = s.CreateObject("Top", &level->GetTransform())->AddComponent<BorderChunk>();
    bottom = s.CreateObject("Bottom", &level->GetTransform())->AddComponent<BorderChunk>();
    bottom->GetTransform().SetPosition(Vec3(0, -47.7f, 0));
    connector =
        world.Spawn("Templates/Connectors/BorderCenterCenter", Vec3(0, -10.8f, 0), &bottom->GetTransform())
            ->GetComponent<ChunkConnector>();
    level->AddChunkInfo(ChunkInfo::Border(top, nullptr, connector));
    // The cast picks the form of Border that ends in a finish trigger, as opposed to the form
    // above that ends in a connector.
    level->AddChunkInfo(ChunkInfo::Border(bottom, connector, static_cast<FinishTrigger*>(nullptr)));
    world.session.SetCurrentLevel(level);
    world.session.SetBallsToWinAmount(5);
    controller = std::make_unique<BorderChunkIntermediateResultController>(
        world.session, level->GetChunksInfo()[0], 0, world.balls);
    outcomes.Attach(controller->reports);
    auto* driver = world.scene().CreateObject("Driver")->AddComponent<test::EveryFrame>();
    // The driver lives in the scene and keeps running after a test has destroyed the controller,
    // hence the check.
    driver->fn = [this] {
      if (controller) controller->Update();
    };
  }
  ConnectorBallsCompressor& Compressor() { return *controller->GetCompressor(); }
  // Without gravity the ball stays where it is put, so it enters the intake or outlet when a test
  // says so and counts as resting in the meantime.
  SmallBall* Still(Vec3 pos) {
    SmallBall* b = world.MakeBall(pos);
    b->GetBody()->SetGravityScale(0.0f);
    return b;
  }
  void Enter(SmallBall* b) { Compressor().OnIntakeEnter(b->Collider()); }
  void Leave(SmallBall* b) { Compressor().OnOutletEnter(b->Collider()); }
  int Counters() {
    std::vector<TextMesh*> texts;
    world.scene().FindComponentsOfType(texts);
    return static_cast<int>(texts.size());
  }

  test::FinishWorld world;
  test::Outcomes outcomes;
  ChunkedLevel* level = nullptr;
  BorderChunk* top = nullptr;
  BorderChunk* bottom = nullptr;
  ChunkConnector* connector = nullptr;
  // Declared last and so destroyed first, while the session, connector and balls manager it works
  // with still exist. A test may also reset it early to act out a change of chunk.
  std::unique_ptr<BorderChunkIntermediateResultController> controller;
};

TEST_F(BorderChunkIntermediateResultControllerTest, CountsEachBallOnceWhileItStaysAndWinsOnce) {
  SmallBall* a = Still(Vec3(0, -12, 0));
  Enter(a);  // Draw: not counting yet
  EXPECT_EQ(connector->GetBallsCollected(), 0);
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  ASSERT_TRUE(controller->IsActive());
  Enter(a);
  Enter(a);  // bounced back up and in again: still the same stay
  EXPECT_EQ(connector->GetBallsCollected(), 1);
  // Squeezed to 0.6 of its normal radius: 0.5 * 0.6 = 0.3. The second Enter must not squeeze it
  // again.
  EXPECT_FLOAT_EQ(a->Collider()->Radius(), 0.3f);
  EXPECT_EQ(Counters(), 1);  // four still missing
  Leave(a);
  EXPECT_FLOAT_EQ(a->Collider()->Radius(), 0.5f);
  Enter(a);  // through the outlet, then in again: a new stay
  EXPECT_EQ(connector->GetBallsCollected(), 2);

  // Three new balls take the count from 2 to the target of 5. The win is reported inside the last
  // call, as no frame runs before it is checked.
  for (int i = 0; i < 3; ++i) Enter(Still(Vec3(i, -12, 0)));
  EXPECT_EQ(connector->GetBallsCollected(), 5);
  EXPECT_EQ(outcomes.wins, 1);
  // The game flow takes the win; the balls that keep coming still count for the next chunk.
  world.session.SetBorderPhaseState(BorderPhaseState::Success);
  for (int i = 0; i < 2; ++i) Enter(Still(Vec3(i, -13, 0)));
  EXPECT_EQ(connector->GetBallsCollected(), 7);
  EXPECT_EQ(outcomes.wins, 1);
  // The camera arrived: the next chunk is current and counting stops.
  world.session.IncCurrentChunkIndex();
  // The controller belongs to chunk 0. With the index moved on to 1 it stops counting, and the
  // count stays at 7 for the next chunk.
  world.session.SetBorderPhaseState(BorderPhaseState::Draw);
  EXPECT_FALSE(controller->IsActive());
  Enter(Still(Vec3(3, -13, 0)));
  EXPECT_EQ(connector->GetBallsCollected(), 7);
}

TEST_F(BorderChunkIntermediateResultControllerTest, RestingTimeAddsUpOverTheChunk) {
  std::vector<SmallBall*> balls;
  // Ten balls against a target of five keep the win within reach, so a failure in this test can
  // come from resting time alone.
  for (int i = 0; i < 10; ++i) balls.push_back(Still(Vec3(i - 5.0f, 5, 0)));
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  world.Seconds(2.0);
  // One moving ball is enough to pause the clock. The 2.0 s gathered so far are kept, and the next
  // half second adds nothing.
  balls[0]->GetBody()->SetVelocity(Vec2(0, -3));
  world.Seconds(0.5);
  EXPECT_NEAR(controller->GetBallsSettledDuration(), 2.0f, 0.02f);  // not reset while they move
  balls[0]->GetBody()->SetVelocity(Vec2(0));
  // Brings the total to about 2.95 s, just under the limit of three; the 0.1 s that follows takes
  // it to about 3.05 s.
  world.Seconds(0.95);
  EXPECT_EQ(outcomes.fails, 0);
  world.Seconds(0.1);
  // Several updates may run after the limit is passed, so more than one report is accepted.
  EXPECT_GE(outcomes.fails, 1);
}

TEST_F(BorderChunkIntermediateResultControllerTest, ABombAtTheIntakeFailsOnlyWhileBallsFall) {
  Bomb* early = world.MakeBomb(Vec3(0, -11, 0));
  Compressor().OnIntakeEnter(ColliderOf(early));  // Draw: the compressor is not listening
  EXPECT_FALSE(early->IsExplosionTriggered());
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  for (int i = 0; i < 10; ++i) Still(Vec3(i, 20, 0));  // plenty of balls: not impossible
  Bomb* bomb = world.MakeBomb(Vec3(0, -11, 0));
  Compressor().OnIntakeEnter(ColliderOf(bomb));
  EXPECT_TRUE(bomb->IsExplosionTriggered());
  EXPECT_EQ(outcomes.fails, 1);
  // After the win a bomb changes nothing.
  for (int i = 0; i < 5; ++i) Enter(Still(Vec3(i, -12, 0)));
  // No game flow runs here, so the phase is still BallsFalling. It is the win already reported,
  // and not a change of phase, that keeps this bomb from being triggered.
  Bomb* late = world.MakeBomb(Vec3(0, -11, 0));
  Compressor().OnIntakeEnter(ColliderOf(late));
  EXPECT_FALSE(late->IsExplosionTriggered());
  EXPECT_EQ(outcomes.fails, 1);
}

TEST_F(BorderChunkIntermediateResultControllerTest, DeadZoneAndCountingFollowTheChunkAndPhase) {
  struct Case {
    int chunk;
    bool border;
    BorderPhaseState state;
    bool counting, deadZone;
  };
  // The dead zone follows the chunk: it is on in each border phase listed for chunk 0 and off in
  // the lasso phase or for another chunk. Counting needs more, namely chunk 0 in BallsFalling or
  // Success.
  const Case cases[] = {{0, true, BorderPhaseState::Draw, false, true},
                        {0, true, BorderPhaseState::BallsFalling, true, true},
                        {0, true, BorderPhaseState::Success, true, true},
                        {0, true, BorderPhaseState::Fail, false, true},
                        {0, false, BorderPhaseState::Draw, false, false},
                        {1, true, BorderPhaseState::BallsFalling, false, false}};
  for (const Case& c : cases) {
    world.session.SetCurrentChunkIndex(c.chunk);
    if (c.border) {
      // Goes through a different phase first, so that the wanted phase is reached by a real change
      // even when the session was already in it. For Draw the detour is Fail, for the others it is
      // Draw.
      world.session.SetBorderPhaseState(c.state == BorderPhaseState::Draw ? BorderPhaseState::Fail
                                                                          : BorderPhaseState::Draw);
      world.session.SetBorderPhaseState(c.state);
    } else {
      // A lasso phase stands for not being in a border phase; the border state given in that row
      // merely labels a failed check.
      world.session.SetLassoPhaseState(LassoPhaseState::Squeeze);
    }
    EXPECT_EQ(controller->IsActive(), c.counting) << c.chunk << " " << static_cast<int>(c.state);
    EXPECT_EQ(Compressor().IsActive(), c.counting);
    EXPECT_EQ(connector->IsDeadZoneActive(), c.deadZone);
  }
}

TEST_F(BorderChunkIntermediateResultControllerTest, FailsWhenTooFewBallsAreLeft) {
  Still(Vec3(0, 3, 0));
  Still(Vec3(1, 3, 0));
  SmallBall* waiting = world.MakeBall(Vec3(2, 3, 0), SmallBall::BallState::Inactive);
  top->AddInactiveBallsOnChunk({waiting});
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  Enter(Still(Vec3(0, -12, 0)));  // 1 collected + 3 active + 1 waiting = 5: still possible
  world.Frames(1);
  EXPECT_EQ(outcomes.fails, 0);
  // Leaves 1 collected + 2 active + 1 waiting = 4, one short of the target of 5, and the next
  // update reports the failure.
  world.balls->DestroyBall(world.balls->GetActiveBalls().front());
  world.Frames(1);
  EXPECT_EQ(outcomes.fails, 1);
}

TEST_F(BorderChunkIntermediateResultControllerTest, SqueezedBallsStillLeaveAtNormalSizeAfterTheChunkMovesOn) {
  world.session.SetBorderPhaseState(BorderPhaseState::BallsFalling);
  SmallBall* a = Still(Vec3(0, -12, 0));
  Enter(a);
  EXPECT_FLOAT_EQ(a->Collider()->Radius(), 0.3f);
  // The compressor is fetched before the controller goes, as it has to outlive it: balls already
  // squeezed inside the connector still need someone to restore them at the outlet.
  ConnectorBallsCompressor* compressor = controller->GetCompressor();
  // The next middle chunk's controller replaces this one.
  controller.reset();
  EXPECT_FALSE(compressor->IsActive());
  // Enters through the connector's own detector, so the check also covers the relay from the
  // outlet to the compressor.
  connector->exitDetector->OnTriggerEnter2D(a->Collider());
  EXPECT_FLOAT_EQ(a->Collider()->Radius(), 0.5f);
}

}  // namespace
}  // namespace cf
