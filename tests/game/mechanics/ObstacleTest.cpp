// The obstacles that threaten the lasso, in a lasso chunk played through the finger: a loop drawn
// around one makes it critical; lasso links pressing on it (stand-ins dropped onto it, so that the
// count is exact) or a big ball touching it then end the lasso.
#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "game/lasso/LassoFixture.h"
#include "game/mechanics/Obstacle.h"
#include "game/mechanics/ObstacleCriticalCollider.h"

namespace cf {
namespace {

using Lines = std::vector<std::string>;

// A flat-topped obstacle of kind `kind` at `at`, its collider on the critical layer.
std::string BlockJson(const std::string& name, const std::string& kind, Vec2 at, float zPos = 0.0f) {
  return fmt::format(
      R"({{"name": "{0}", "layer": "ObstacleCriticalCollider", "position": [{1}, {2}], "components": [
      {{"type": "Body2D", "bodyType": "Static"}}, {{"type": "BoxCollider2D", "size": [4, 1]}},
      {{"type": "Obstacle", "obstacleType": "{3}", "zPos": {4}}}, {{"type": "ObstacleCriticalCollider"}}]}})",
      name, at.x, at.y, kind, zPos);
}

class ObstacleTest : public test::LassoFixture {
 protected:
  Lines TakeAnalytics() { return std::exchange(analytics->lines, {}); }
  Obstacle* Find(const char* name) {
    std::vector<Obstacle*> all;
    rt.scene().FindComponentsOfType<Obstacle>(all, true);
    for (Obstacle* ob : all)
      if (ob->GetObject()->Name() == name) return ob;
    return nullptr;
  }
  // A link stand-in resting on the block's top at x.
  SceneObject* DropLink(Obstacle* on, float x) {
    SceneObject* o = rt.scene().CreateObject("FakeLink");
    o->SetLayer(Layers::NameToLayer("LassoElement"));
    const Vec3 top = on->GetTransform().Position() + Vec3(x, 0.5f + 0.14f, 0.0f);
    o->GetTransform().SetPosition(top);
    o->AddComponent<Body2D>()->SetMass(1.0f);
    o->AddComponent<BoxCollider2D>()->SetSize(Vec2(0.3f, 0.3f));
    return o;
  }
  // Starts the level and draws a loop around `critical` (and not around whatever lies above y 26).
  LassoObject* StartAndSurround(const std::string& chunk) {
    StartLevel(chunk);
    LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), 6.0f));
    TakeAnalytics();
    return lasso;
  }
  // Runs frames until `steps` more fixed steps have run.
  void StepFixed(int steps) {
    const std::int64_t until = rt.runtime.GetClock().fixedStepCount + steps;
    while (rt.runtime.GetClock().fixedStepCount < until) rt.Frames(1);
  }
};

TEST_F(ObstacleTest, ALoopAroundAnObstacleMakesItCriticalAndItsDepthIsSetAtCreation) {
  DefineLassoChunk("TBlocks", {BlockJson("Inside", "Spike", Vec2(0, 17), 0.4f),
                               BlockJson("Outside", "Spike", Vec2(0, 29))});
  StartLevel("TBlocks");
  Obstacle* inside = Find("Inside");
  Obstacle* outside = Find("Outside");
  ASSERT_NE(inside, nullptr);
  ASSERT_NE(outside, nullptr);
  EXPECT_FLOAT_EQ(inside->GetTransform().LocalPosition().z, 0.4f);
  EXPECT_EQ(inside->GetObject()->GetComponent<ObstacleCriticalCollider>()->GetObstacle(), inside);
  EXPECT_FALSE(inside->IsCritical());
  DrawLoop(Circle(Vec2(0, 17), 6.0f));
  EXPECT_TRUE(inside->IsCritical());
  EXPECT_FALSE(outside->IsCritical());
  EXPECT_EQ(inside->GetObstacleType(), ObstacleType::Spike);
}

TEST_F(ObstacleTest, ASpikeCutsTheLassoAtItselfOnceFourLinksPressForAQuarterSecond) {
  DefineLassoChunk("TSpike", {BlockJson("Spike", "Spike", Vec2(0, 17))});
  LassoObject* lasso = StartAndSurround("TSpike");
  ASSERT_NE(lasso, nullptr);
  Obstacle* spike = Find("Spike");
  ASSERT_TRUE(spike->IsCritical());

  std::vector<SceneObject*> links;
  for (float x : {-1.5f, -0.5f, 0.5f}) links.push_back(DropLink(spike, x));
  StepFixed(2);
  EXPECT_EQ(spike->LinksInContact(), 3);
  StepFixed(30);
  EXPECT_FALSE(spike->IsTriggered());
  EXPECT_FLOAT_EQ(spike->CriticalTimeElapsed(), 0.0f);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Squeeze));

  links.push_back(DropLink(spike, 1.5f));
  StepFixed(2);
  ASSERT_EQ(spike->LinksInContact(), 4);
  // Below four for one step: the quarter second starts again.
  StepFixed(8);
  EXPECT_GT(spike->CriticalTimeElapsed(), 0.1f);
  Destroy(links.back());
  links.pop_back();
  StepFixed(2);  // the link goes at the end of the first step
  EXPECT_FLOAT_EQ(spike->CriticalTimeElapsed(), 0.0f);
  links.push_back(DropLink(spike, 1.5f));
  // 0.25 s is 12.5 fixed steps: the 13th step with four links acts. Where the links were when it
  // did decides the cut.
  std::vector<std::pair<Ref<LassoElement>, Vec2>> where;
  int counted = 0;
  for (int step = 0; step < 20 && !spike->IsTriggered(); ++step) {
    where.clear();
    for (int i = 0; i < lasso->ElementCount(); ++i)
      where.emplace_back(lasso->GetElement(i), Vec2(lasso->GetElement(i)->GetTransform().Position()));
    StepFixed(1);
    if (spike->CriticalTimeElapsed() > 0.0f || spike->IsTriggered()) ++counted;
  }
  EXPECT_EQ(counted, 13);
  ASSERT_TRUE(spike->IsTriggered());

  // Cut at the link nearest to the spike, and the level hears a failure once.
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  EXPECT_TRUE(lasso->IsBroken());
  EXPECT_TRUE(lasso->IsSqueezeStopped());
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
  ASSERT_GT(lasso->BrokenOffCount(), 0);
  const Vec2 spikeAt(spike->GetTransform().Position());
  LassoElement* nearest = nullptr;
  float best = 1e9f;
  for (auto& [el, p] : where)
    if (glm::length(p - spikeAt) < best) {
      best = glm::length(p - spikeAt);
      nearest = el.Get();
    }
  EXPECT_EQ(lasso->GetBrokenOffElement(0), nearest);
}

TEST_F(ObstacleTest, ASmoothObstacleFailsTheLassoWithoutCuttingIt) {
  DefineLassoChunk("TSmooth", {BlockJson("Smooth", "SmoothQuad", Vec2(0, 17))});
  LassoObject* lasso = StartAndSurround("TSmooth");
  ASSERT_NE(lasso, nullptr);
  Obstacle* smooth = Find("Smooth");
  for (float x : {-1.5f, -0.5f, 0.5f, 1.5f}) DropLink(smooth, x);
  StepFixed(20);
  EXPECT_TRUE(smooth->IsTriggered());
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  EXPECT_FALSE(lasso->IsBroken());
  EXPECT_TRUE(lasso->IsSqueezeStopped());
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
}

TEST_F(ObstacleTest, ABigBallTouchingACriticalObstacleTwiceFailsTheLassoOnce) {
  DefineLassoChunk("TBall",
                   {BlockJson("Block", "SmoothLong", Vec2(0, 15)),
                    R"({"template": "Templates/Balls/BigBall", "name": "B0", "position": [0, 19], "scale": 2,
                                 "overrides": {".": {"Body2D": {"gravityScale": 0}}}})"});
  LassoObject* lasso = StartAndSurround("TBall");
  ASSERT_NE(lasso, nullptr);
  Obstacle* block = Find("Block");
  ASSERT_TRUE(block->IsCritical());
  BigBall* ball = BigBalls().at(0);
  int flashes = 0;
  Subscription failureStateEventSub = ball->OnFailureStateEvent.Subscribe([&] { ++flashes; });
  // The ball is pushed onto the block.
  Body2D* body = ball->GetComponent<Body2D>();
  body->SetVelocity(Vec2(0, -4));
  ASSERT_TRUE(RunUntil([&] { return flashes > 0; }, 3.0));
  EXPECT_TRUE(block->IsFailed());
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Fail));
  EXPECT_TRUE(lasso->IsSqueezeStopped());
  EXPECT_EQ(TakeAnalytics(), (Lines{"ChunkFail 1", "LevelFail 1"}));
  // Lifted and dropped again: no second failure.
  body->SetPosition(Vec2(0, 19));
  body->SetVelocity(Vec2(0, -4));
  RunSeconds(1.5);
  EXPECT_EQ(flashes, 1);
  EXPECT_TRUE(TakeAnalytics().empty());
}

TEST_F(ObstacleTest, AnObstacleOutsideTheLoopIgnoresLinksAndBalls) {
  DefineLassoChunk(
      "TAside",
      {BlockJson("Aside", "Spike", Vec2(0, 28)),
       R"({"template": "Templates/Balls/BigBall", "name": "B0", "position": [0, 31], "scale": 1.5})"});
  LassoObject* lasso = StartAndSurround("TAside");
  ASSERT_NE(lasso, nullptr);
  Obstacle* aside = Find("Aside");
  ASSERT_FALSE(aside->IsCritical());
  for (float x : {-1.5f, -0.5f, 0.5f, 1.5f}) DropLink(aside, x);
  RunSeconds(1.5);
  EXPECT_EQ(aside->LinksInContact(), 0);
  EXPECT_FALSE(aside->IsTriggered());
  EXPECT_FALSE(aside->IsFailed());
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Squeeze));
  EXPECT_TRUE(TakeAnalytics().empty());
}

}  // namespace
}  // namespace cf
