// Mechanics that follow the phase of their chunk: switch-off after the chunk, the physics
// activation events and the body switch, each once and only in their own chunk.
#include <gtest/gtest.h>

#include "game/mechanics/DelayPhysicsActivator.h"
#include "game/mechanics/MechanicContracts.h"
#include "game/mechanics/MechanicsFixture.h"
#include "game/mechanics/PostChunkDeactivator.h"

namespace cf {
namespace {

// Counts the calls a PostChunkDeactivator makes.
class CountingDeactivatable : public Component, public Deactivatable {
 public:
  void Deactivate() override { ++calls; }
  int calls = 0;
};

class ChunkPhaseTest : public test::MechanicsFixture {
 protected:
  void SetUp() override {
    MechanicsFixture::SetUp();
    // Makes the type known by name, so the chunk JSON can ask for it. This has to happen before a
    // level is built from such a chunk.
    RegisterComponent<CountingDeactivatable>("CountingDeactivatable");
  }
  // Plays the current chunk to its win and moves on to the next one, as the flow does.
  void WinAndMoveOn() {
    Falling();
    session->SetBorderPhaseState(BorderPhaseState::Success);
    gm->TranslationToNextBorderStageFinished();
    rt.Frames(1);
  }
};

TEST_F(ChunkPhaseTest, ADeactivatorSwitchesItsMechanicOffOnceAfterItsChunkAndNeverInAnUnreachedOne) {
  const std::string mechanic = R"({"name": "M", "components": [{"type": "CountingDeactivatable"},
      {"type": "PostChunkDeactivator"}]})";
  DefineChunk("TA", {mechanic});
  DefineChunk("TB", {mechanic});
  DefineChunk("TC", {mechanic});
  StartLevel({"TA", "TB", "TC"});
  std::vector<PostChunkDeactivator*> d;
  // The three mechanics share the name M, so they are collected by type instead. The checks below
  // read d[0], d[1] and d[2] as those of chunks A, B and C, so they depend on the order of this
  // search.
  rt.scene().FindComponentsOfType<PostChunkDeactivator>(d, true);
  ASSERT_EQ(d.size(), 3u);
  auto calls = [&](int i) {
    return d[static_cast<std::size_t>(i)]->GetComponent<CountingDeactivatable>()->calls;
  };
  EXPECT_TRUE(d[0]->IsActivated());
  EXPECT_FALSE(d[1]->IsActivated());
  Falling();
  session->SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_EQ(calls(0), 0) << "its chunk is still the current one";
  gm->TranslationToNextBorderStageFinished();  // chunk B, Draw: the first state change after A
  // The test has run no frame since the move, so the call must have come from the state change
  // itself.
  EXPECT_EQ(calls(0), 1);
  EXPECT_TRUE(d[1]->IsActivated());
  Falling();
  session->SetBorderPhaseState(BorderPhaseState::Success);
  // Chunk B's fall and win are further state changes seen from A, and none of them may call it
  // again. B's own mechanic still waits, as play has not left B yet.
  EXPECT_EQ(calls(0), 1) << "once";
  EXPECT_EQ(calls(1), 0);
  EXPECT_EQ(calls(2), 0) << "chunk C was never reached";
  EXPECT_FALSE(d[2]->IsActivated());
}

TEST_F(ChunkPhaseTest, PhysicsCallbacksActivateOnceWhenTheBallsFallAndDeactivateOnceAtTheWin) {
  DefineChunk("TA", {R"({"name": "M", "components": [{"type": "DelayPhysicsActivatorCallbacks"}]})"});
  DefineChunk("TB", {R"({"name": "N", "components": [{"type": "DelayPhysicsActivatorCallbacks"}]})"});
  StartLevel({"TA", "TB"});
  auto* m = Find<DelayPhysicsActivatorCallbacks>("M");
  auto* n = Find<DelayPhysicsActivatorCallbacks>("N");
  int on = 0, off = 0, otherOn = 0;
  // The handlers write to counters on this stack frame. The subscriptions are declared after the
  // counters, so they are released first.
  Subscription onSub = m->ActivatePhysicsEvent.Subscribe([&] { ++on; });
  Subscription offSub = m->DeactivatePhysicsEvent.Subscribe([&] { ++off; });
  Subscription otherOnSub = n->ActivatePhysicsEvent.Subscribe([&] { ++otherOn; });
  Falling();
  EXPECT_EQ(on, 1);
  // Repeats by hand the test that the component makes on its phase, to show that it remembers
  // having fired.
  m->Check();  // any later look at the same state
  m->Check();
  EXPECT_EQ(on, 1) << "once per activation";
  session->SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_EQ(off, 1);
  EXPECT_TRUE(m->IsDeactivated());
  EXPECT_EQ(otherOn, 0);
  gm->TranslationToNextBorderStageFinished();
  Falling();
  // The second chunk's fall reaches its own component, while the first one, already finished, must
  // not fire again.
  EXPECT_EQ(otherOn, 1);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(off, 1);
}

TEST_F(ChunkPhaseTest, ADelayedBodyStaysStaticUntilItsBallsFallAndFreezesAgainAtTheWin) {
  DefineChunk("TA", {R"({"name": "Block", "position": [0, 10, 0], "components": [{"type": "Body2D"},
      {"type": "BoxCollider2D"}, {"type": "DelayPhysicsActivator"}]})"});
  StartLevel({"TA"});
  Body2D* body = Find<Body2D>("Block");
  EXPECT_TRUE(body->IsStatic());
  const float y = body->GetTransform().Position().y;
  Seconds(0.5);
  // A body that had been left dynamic would have dropped in this half second.
  EXPECT_FLOAT_EQ(body->GetTransform().Position().y, y);
  Falling();
  EXPECT_TRUE(body->IsDynamic());
  Seconds(0.5);
  // The same half second now has to move the block by more than 0.5, which rules out a body that
  // is dynamic in name but does not fall.
  EXPECT_LT(body->GetTransform().Position().y, y - 0.5f);
  session->SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_TRUE(body->IsStatic());
  EXPECT_FALSE(Find<DelayPhysicsActivator>("Block")->IsActivated());
}

}  // namespace
}  // namespace cf
