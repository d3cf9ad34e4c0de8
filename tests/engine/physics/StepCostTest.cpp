// What a step costs beyond Box2D's own work: once a crowd is under way, stepping it allocates
// nothing, and a crowd that has come to rest falls asleep.
#include <random>
#include <utility>

#include "engine/physics/IgnoredPairs.h"

#include "PhysicsFixture.h"
#include "support/AllocationCounter.h"

namespace cf::test {
namespace {

using StepCostTest = PhysicsTest;

// Counts contacts as a small ball does, without keeping anything.
class ContactCounter : public Component {
 public:
  void OnCollisionEnter2D(const Collision2D& c) override { enters += c.contactCount; }
  void OnCollisionExit2D(const Collision2D&) override { ++exits; }
  int enters = 0, exits = 0;
};

// A cup 12 wide and `count` balls poured in rows above it.
std::vector<SceneObject*> PourCrowd(Scene& s, int count) {
  for (const auto& [at, size] :
       {std::pair{Vec2(0, -0.4f), Vec2(13, 0.8f)}, std::pair{Vec2(-6.4f, 8), Vec2(0.8f, 16)},
        std::pair{Vec2(6.4f, 8), Vec2(0.8f, 16)}}) {
    SceneObject* w = s.CreateObject("Wall");
    w->GetTransform().SetPosition(Vec3(at, 0));
    w->AddComponent<BoxCollider2D>()->SetSize(size);
  }
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
  const int ballLayer = Layers::NameToLayer("SmallBall0");
  std::vector<SceneObject*> balls;
  for (int i = 0; i < count; ++i) {
    SceneObject* b = s.CreateObject("Ball");
    b->SetLayer(ballLayer);
    b->GetTransform().SetPosition(Vec3(-5.0f + 0.8f * static_cast<float>(i % 13) + jitter(rng),
                                       1.0f + 0.8f * static_cast<float>(i / 13), 0.0f));
    auto* body = b->AddComponent<Body2D>();
    body->SetLinearDamping(0.05f);
    body->SetAngularDamping(0.2f);
    auto* circle = b->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.3f);
    circle->SetFriction(0.25f);
    circle->SetBounciness(0.15f);
    b->AddComponent<ContactCounter>();
    balls.push_back(b);
  }
  return balls;
}

TEST_F(StepCostTest, AFallingCrowdIsSteppedWithoutAllocatingAndComesToRestAsleep) {
  const std::vector<SceneObject*> balls = PourCrowd(S(), 200);
  Steps(25);  // the first half second: the lists of the world grow to the crowd's size
  int enters = 0;
  {
    AllocationScope scope;
    Steps(50);  // the crowd lands and heaps up: contacts begin and end in every step
    EXPECT_EQ(scope.Count(), 0) << "heap allocations in 100 steps of a landing crowd";
  }
  for (SceneObject* b : balls) enters += b->GetComponent<ContactCounter>()->enters;
  EXPECT_GT(enters, 200) << "the steps counted had contacts to report";
  Steps(400);  // 16 s in all
  int awake = 0;
  for (SceneObject* b : balls) awake += b->GetComponent<Body2D>()->IsAwake() ? 1 : 0;
  EXPECT_EQ(awake, 0) << "balls of the resting heap still awake";
  for (SceneObject* b : balls) {
    const Vec3 p = b->GetTransform().Position();
    ASSERT_TRUE(p.y > 0.0f && std::fabs(p.x) < 6.0f) << "a ball left the cup";
  }
}

// Balls going in and out of tubes set and clear ignored pairs all the time: the table answers as
// a plain set of pairs would, forgets a destroyed object's pairs, and once it has grown to the
// most pairs held at once, adding and removing allocate nothing.
TEST_F(StepCostTest, IgnoredPairsAnswerLikeASetAndStopAllocatingOnceGrown) {
  constexpr std::size_t kObjects = 40, kMostHeld = 120;
  std::vector<ObjectId> ids;
  for (std::size_t i = 0; i < kObjects; ++i) ids.push_back(S().CreateObject("O")->Id());
  IgnoredPairs pairs;
  std::vector<char> held(kObjects * kObjects, 0);  // the model: [lo * kObjects + hi]
  std::size_t heldCount = 0;
  std::mt19937 rng(11);
  auto step = [&] {
    std::size_t a = rng() % kObjects, b = rng() % kObjects;
    const bool ignore = rng() % 3 != 0;
    EXPECT_EQ(pairs.Set(ids[a], ids[b], ignore), a != b);
    if (a == b) return;
    char& h = held[std::min(a, b) * kObjects + std::max(a, b)];
    if (!ignore) {
      heldCount -= h ? 1 : 0;
      h = 0;
    } else if (h || heldCount < kMostHeld) {
      heldCount += h ? 0 : 1;
      h = 1;
    } else {
      pairs.Set(ids[a], ids[b], false);  // at most kMostHeld pairs at once, as in a busy level
    }
  };
  for (int i = 0; i < 3000; ++i) step();
  {
    AllocationScope allocations;
    for (int i = 0; i < 3000; ++i) step();
    EXPECT_EQ(allocations.Count(), 0);
  }
  EXPECT_EQ(pairs.Count(), heldCount);
  for (std::size_t a = 0; a < kObjects; ++a)
    for (std::size_t b = 0; b < kObjects; ++b)
      ASSERT_EQ(pairs.Contains(ids[a], ids[b]), a != b && held[std::min(a, b) * kObjects + std::max(a, b)])
          << a << " " << b;
  pairs.Forget(ids[3]);
  for (std::size_t b = 0; b < kObjects; ++b) EXPECT_FALSE(pairs.Contains(ids[3], ids[b]));
}

}  // namespace
}  // namespace cf::test
