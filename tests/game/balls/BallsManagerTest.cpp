/*
 * Checks how the balls manager creates, tracks, styles and destroys small balls. Group templates
 * are written as text and cached under Tests/Balls paths, so that the references given to the
 * manager resolve to groups of known size and ball names. The tests then look at both the returned
 * balls and the scene: group children, positions, layers and the active and inactive counts.
 * Styles come from a static source that BallsWorld clears when it is built and when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "BallsTestSupport.h"
#include "engine/core/Log.h"
#include "game/balls/BallsGroup.h"
#include "game/balls/IndexedBallsList.h"
#include "game/balls/ObjectsSizeSettings.h"
#include "game/core/BorderChunk.h"
#include "game/core/Chunk.h"

namespace cf {
namespace {

using test::BallsWorld;

// A group template of `n` minimal balls (a body, a collider and the ball) named B0, B1, ...
std::string GroupText(int n) {
  // Balls sit 1.1 apart along x. The names follow the child order, so the first name left in a
  // group shows how many balls were trimmed: B15 means 15 are gone.
  std::string children;
  for (int i = 0; i < n; ++i)
    children += fmt::format(
        R"({}{{"name": "B{}", "layer": "SmallBall1", "position": [{}, 0, 1], "components": [
          {{"type": "Body2D"}}, {{"type": "CircleCollider2D"}}, {{"type": "SmallBall"}}]}})",
        i ? "," : "", i, i * 1.1);
  return fmt::format(R"({{"name": "G{}", "components": [{{"type": "BallsGroup"}}], "children": [{}]}})", n,
                     children);
}

// Besides returning the template, the call caches it under "Tests/Balls/Group<n>". Tests call it
// just for that effect, because their TemplateRefs name the same path.
const Template& Group(int n) {
  return test::TemplateFromText(fmt::format("Tests/Balls/Group{}", n), GroupText(n));
}

std::vector<std::string> Names(const std::vector<SmallBall*>& balls) {
  std::vector<std::string> out;
  for (SmallBall* b : balls) out.push_back(b->GetObject()->Name());
  return out;
}

TEST(IndexedBallsList, KeepsOrderAndIndexTogether) {
  BallsWorld world(false);
  SmallBall* a = world.MakeBall(Vec3(0));
  SmallBall* b = world.MakeBall(Vec3(2, 0, 0));
  SmallBall* c = world.MakeBall(Vec3(4, 0, 0));
  IndexedBallsList list;
  list.Add(a);
  list.Add(b);
  list.Add(c);
  // Adding a ball twice is an error, while removing it twice below does nothing the second time.
  EXPECT_THROW(list.Add(b), std::logic_error);
  SmallBall* found = nullptr;
  EXPECT_TRUE(list.TryGetBall(b->GetObject(), found));
  EXPECT_EQ(found, b);
  list.Remove(b);
  list.Remove(b);
  EXPECT_FALSE(list.TryGetBall(b->GetObject(), found));
  // Removal from the middle keeps the order of the remaining balls.
  EXPECT_EQ(list.GetBalls(), (std::vector<SmallBall*>{a, c}));
  EXPECT_EQ(list.Count(), 2);
}

TEST(BallsManagerBurst, SixtyFromGroupsOfTwentyFiveTrimTheLastCopy) {
  BallsWorld world;
  world.balls->ballsForBigBallExplosion = {TemplateRef("Tests/Balls/Group25")};
  // Must run before the burst, which looks this path up.
  Group(25);
  SceneObject* root = world.scene().CreateObject("Root");
  const auto styles = world.looks->GetSmallBallStyles();
  const std::vector<SmallBall*> balls =
      world.balls->CreateBallsOnBigBallExplosion(&root->GetTransform(), Vec3(1, 2, 0), 60, styles);
  ASSERT_EQ(balls.size(), 60u);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 60);
  ASSERT_EQ(root->GetTransform().ChildCount(), 3);
  // Three copies hold 75 balls for a request of 60. The surplus of 15 comes off the last copy,
  // leaving 25 + 25 + 10.
  const int kept[] = {25, 25, 10};
  for (int g = 0; g < 3; ++g) {
    Transform* group = root->GetTransform().GetChild(g);
    EXPECT_EQ(group->Position(), Vec3(1, 2, 0));
    ASSERT_EQ(group->ChildCount(), kept[g]) << "group " << g;
  }
  // The third copy lost its first 15 balls.
  EXPECT_EQ(root->GetTransform().GetChild(2)->GetChild(0)->GetObject()->Name(), "B15");
  // Each keeps the layer of its template and got a style.
  for (SmallBall* b : balls) {
    EXPECT_EQ(b->GetObject()->Layer(), Layers::NameToLayer("SmallBall1"));
    EXPECT_NE(b->GetStyle(), nullptr);
  }
}

TEST(BallsManagerBurst, UsesTheShippedGroupsForAnyCount) {
  BallsWorld world;
  SceneObject* root = world.scene().CreateObject("Root");
  // The manager keeps the group references of its shipped template here. With Burst groups of 20,
  // 25 and 30 balls, whole copies cannot add up to 1, 19 or 97, so these counts need trimming.
  for (int n : {1, 19, 60, 97}) {
    const auto balls = world.balls->CreateBallsOnBigBallExplosion(&root->GetTransform(), Vec3(0), n,
                                                                  BallsManager::ObtainSelectedBallStyles());
    EXPECT_EQ(static_cast<int>(balls.size()), n);
  }
}

// Gives the manager groups of 10, 20 and 40 balls, and places a border chunk at y = -60 from which
// the spawn points are measured.
class BorderFill : public ::testing::Test {
 public:
  void SetUp() override {
    Group(10);
    Group(20);
    Group(40);
    world.balls->ballsForBorderPart = {TemplateRef("Tests/Balls/Group10"), TemplateRef("Tests/Balls/Group20"),
                                       TemplateRef("Tests/Balls/Group40")};
    root = world.scene().CreateObject("Level");
    SceneObject* chunkObj = world.scene().CreateObject("Chunk", &root->GetTransform());
    chunkObj->GetTransform().SetPosition(Vec3(0, -60, 0));
    chunk = chunkObj->AddComponent<BorderChunk>();
  }
  // Counts the balls in each group under the root, in creation order. The chunk is a child of the
  // same root and is skipped because it has no BallsGroup.
  std::vector<int> GroupSizes() const {
    std::vector<int> sizes;
    for (Transform* t : root->GetTransform().Children())
      if (t->GetObject()->GetComponent<BallsGroup>()) sizes.push_back(t->ChildCount());
    return sizes;
  }
  BallsWorld world;
  SceneObject* root = nullptr;
  BorderChunk* chunk = nullptr;
};

// Groups of 10 and 20 are too small for 25 balls, so one group of 40 is used and 15 balls are
// dropped from its front.
TEST_F(BorderFill, TwentyFiveTakeTheFortyTemplateOnceTrimmed) {
  const auto balls = world.balls->InstantiateBallsForBorderPart(25, &root->GetTransform(), chunk,
                                                                BorderChunkOutput::Center, false);
  ASSERT_EQ(balls.size(), 25u);
  EXPECT_EQ(GroupSizes(), std::vector<int>{25});
  EXPECT_EQ(Names(balls).front(), "B15");
}

// After two groups of 40, the remaining 20 match the 20 template exactly and nothing is trimmed.
TEST_F(BorderFill, HundredTakeFortyFortyAndTwentyUntrimmed) {
  const auto balls = world.balls->InstantiateBallsForBorderPart(100, &root->GetTransform(), chunk,
                                                                BorderChunkOutput::Center, false);
  ASSERT_EQ(balls.size(), 100u);
  EXPECT_EQ(GroupSizes(), (std::vector<int>{40, 40, 20}));
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 100);
}

TEST_F(BorderFill, SpawnPointFollowsTheEntrySideAndTheMidLevelStart) {
  struct Case {
    BorderChunkOutput side;
    bool mid;
    Vec3 expected;
  };
  // With the chunk at y = -60, the side entries spawn 42 above it (-18) and the mid-level start 49
  // above it (-11). Left and right shift x by 8.6.
  for (const Case& c : {Case{BorderChunkOutput::Left, false, Vec3(-8.6f, -18, 0)},
                        Case{BorderChunkOutput::Right, false, Vec3(8.6f, -18, 0)},
                        Case{BorderChunkOutput::Center, true, Vec3(0, -11, 0)}}) {
    world.balls->InstantiateBallsForBorderPart(5, &root->GetTransform(), chunk, c.side, c.mid);
    // The group just made is the last child of the root, since earlier cases leave theirs in
    // place.
    Transform* group = root->GetTransform().GetChild(root->GetTransform().ChildCount() - 1);
    EXPECT_EQ(group->Position(), c.expected);
  }
  LogCapture log;
  // A custom output logs an error but still creates the balls, at the point used for a centre
  // entry.
  world.balls->InstantiateBallsForBorderPart(5, &root->GetTransform(), chunk, BorderChunkOutput::Custom,
                                             false);
  EXPECT_TRUE(log.Contains("Unexpected custom output in a middle chunk", LogLevel::Error));
  EXPECT_EQ(root->GetTransform().GetChild(root->GetTransform().ChildCount() - 1)->Position(),
            Vec3(0, -18, 0));
}

TEST_F(BorderFill, BallsGetRandomLayersDepthsAndRestingScales) {
  // A fixed seed makes the random layers and scales repeat, so the bounds below give the same
  // result on each run.
  Random::InitState(5);
  const auto balls = world.balls->InstantiateBallsForBorderPart(100, &root->GetTransform(), chunk,
                                                                BorderChunkOutput::Center, false);
  int onFirst = 0;
  for (SmallBall* b : balls) {
    const float s = b->GetTransform().LocalScale().x;
    EXPECT_GE(s, ObjectsSizeSettings::Current->SmallBallMinScale);
    EXPECT_LE(s, ObjectsSizeSettings::Current->SmallBallMaxScale);
    const int layer = b->GetObject()->Layer();
    ASSERT_TRUE(BallLayersUtil::HasOnlyBallLayer(layer));
    onFirst += layer == 16 ? 1 : 0;
    // Depth follows the layer: 0 on layer 16 and 1 on the other ball layers.
    EXPECT_EQ(b->GetTransform().LocalPosition().z, layer == 16 ? 0.0f : 1.0f);
    EXPECT_EQ(b->GetDefaultLayer(), layer);
  }
  // An even split of 100 balls would put about 50 on layer 16. The wide bounds only rule out a
  // strongly one-sided choice.
  EXPECT_GT(onFirst, 25);
  EXPECT_LT(onFirst, 75);
}

TEST(BallsManagerDestroy, ByObjectByBallAndOfStrangers) {
  BallsWorld world;
  SmallBall* active = world.MakeBall(Vec3(0));
  SmallBall* waiting = world.MakeBall(Vec3(3, 0, 0), SmallBall::BallState::Inactive);
  SceneObject* stranger = world.scene().CreateObject("NotABall");
  // An object without a registered ball is ignored, not destroyed.
  world.balls->DestroyBall(stranger);
  EXPECT_FALSE(stranger->IsDestroying());
  EXPECT_EQ(world.balls->FindBall(waiting->GetObject()), waiting);
  // Destroying by object also finds balls in the inactive list.
  world.balls->DestroyBall(waiting->GetObject());
  world.balls->DestroyBall(active);
  // The lists drop the balls at once, before a frame has run. The scene is searched after the next
  // frame, when the objects are gone.
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 0);
  EXPECT_EQ(world.balls->GetInactiveBallsAmount(), 0);
  world.Frames(1);
  EXPECT_EQ(world.scene().Find("SmallBall"), nullptr);
}

TEST(BallsManagerDestroy, BallsGoingWithTheirParentLeaveTheLists) {
  BallsWorld world;
  SceneObject* root = world.scene().CreateObject("Root");
  world.balls->CreateBallsOnBigBallExplosion(&root->GetTransform(), Vec3(0), 30,
                                             BallsManager::ObtainSelectedBallStyles());
  ASSERT_EQ(world.balls->GetActiveBallsAmount(), 30);
  // Destroys the parent directly, without going through the manager, so the balls have to leave
  // its lists as they are destroyed.
  Destroy(root);
  world.Frames(1);
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 0);
}

TEST(BallsManagerStyles, RefreshRedressesEveryBallWithTheSelectedStyles) {
  BallsWorld world;
  const auto& all = world.looks->GetSmallBallStyles();
  SmallBall* a = world.MakeBall(Vec3(0), SmallBall::BallState::Active, all[0]);
  SmallBall* b = world.MakeBall(Vec3(2, 0, 0), SmallBall::BallState::Inactive, all[0]);
  const SmallBallStyle* chosen = all[5];
  // With a single style in the source, a random pick can give no other result. The source is
  // static and outlives this test's locals, so the lambda holds its own copy of the pointer.
  BallsManager::SetSelectedBallStylesSource([chosen] { return std::vector<const SmallBallStyle*>{chosen}; });
  // Covers both lists: one ball is active, the other inactive.
  world.balls->RefreshBallStyles();
  EXPECT_EQ(a->GetStyle(), chosen);
  EXPECT_EQ(b->GetStyle(), chosen);
}

TEST(BallsManagerStyles, FreshInstallSelectsTheDefaultSkins) {
  BallsWorld world;
  // The world starts with empty saved data and no styles source, so the selection comes from the
  // defaults.
  const auto selected = BallsManager::ObtainSelectedBallStyles();
  ASSERT_FALSE(selected.empty());
  for (const SmallBallStyle* s : selected)
    EXPECT_EQ(s->unlockType, SmallBallStyle::UnlockType::UnlockedByDefault);
}

// Goes through three CreateBall forms: the manager's own template, a given template at a position,
// and a copy of an existing ball. Each one registers its ball, which gives the final count of 3.
TEST(BallsManagerCreate, SingleBallTemplateOverrideAndCopy) {
  BallsWorld world;
  SceneObject* parent = world.scene().CreateObject("Parent");
  SmallBall* one = world.balls->CreateBall(&parent->GetTransform());
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->GetTransform().Parent(), &parent->GetTransform());
  SmallBall* two =
      world.balls->CreateBall(test::LoadTemplate("Templates/Balls/SmallBall"), nullptr, Vec3(4, 5, 0));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->GetTransform().Position(), Vec3(4, 5, 0));
  one->Init(world.looks->GetSmallBallStyles()[3], BallLayersUtil::ObtainOnlyBallLayers()[1]);
  // Set after Init so that the copy has a scale of its own to take over, besides the style and
  // layer.
  one->SetBallScale(1.25f);
  SmallBall* copy = world.balls->CreateBall(*one, nullptr, Vec3(-2, 1, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetStyle(), one->GetStyle());
  EXPECT_EQ(copy->GetObject()->Layer(), one->GetObject()->Layer());
  EXPECT_EQ(copy->GetTransform().LocalScale(), Vec3(1.25f));
  // The requested z of 0 becomes 1 because the copied layer, the second ball layer, lies at depth
  // 1.
  EXPECT_EQ(copy->GetTransform().Position(), Vec3(-2, 1, 1));
  EXPECT_EQ(world.balls->GetActiveBallsAmount(), 3);
}

}  // namespace
}  // namespace cf
