// Contact and trigger events: what is delivered, to whom, in which order, and what happens when
// objects go away in the middle.
#include "PhysicsFixture.h"

namespace cf::test {
namespace {

using EventsTest = PhysicsTest;

// Picks one object's lines out of the log that the EventLog components share, in their order of
// delivery. rfind with position 0 matches at the start of the line, and the dot keeps "A" from
// also matching a longer name such as "AB".
std::vector<std::string> LinesOf(const std::string& who) {
  std::vector<std::string> out;
  for (const auto& l : EventLog::Lines())
    if (l.rfind(who + ".", 0) == 0) out.push_back(l);
  return out;
}

TEST_F(EventsTest, CollisionEnterCarriesImpactSpeedPointsAndNormalsThenStaysThenExit) {
  // The floor's top is at y 0.5 and the ball's radius is 0.25, so the start height leaves a gap of
  // exactly 2 units.
  SceneObject* floor = Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  auto* floorLog = floor->AddComponent<EventLog>();
  SceneObject* ball = Ball("Ball", Vec2(0, 0.5f + 0.25f + 2.0f));
  auto* ballLog = ball->AddComponent<EventLog>();
  Steps(40);
  // Asserted rather than expected, because the checks below read lastEnter, which means nothing
  // without an enter.
  ASSERT_EQ(ballLog->enters, 1);
  ASSERT_EQ(floorLog->enters, 1);
  // Fell 2 units under gravity 8: about 5.7 units per second at the hit.
  const Collision2D& hit = ballLog->lastEnter;
  // sqrt(2 * 8 * 2) is about 5.66; the tolerance covers a speed that grows in jumps, one per
  // simulation step.
  EXPECT_NEAR(glm::length(hit.relativeVelocity), std::sqrt(2.0f * 8.0f * 2.0f), 0.5f);
  ASSERT_GE(hit.contactCount, 1);
  EXPECT_NEAR(hit.contacts[0].point.y, 0.5f, 0.05f);
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f) << "the ball's normal points from the floor to the ball";
  EXPECT_NEAR(floorLog->lastEnter.contacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(hit.ownBody, ball->GetComponent<Body2D>());
  EXPECT_EQ(hit.body, nullptr) << "the floor has no Body2D";
  EXPECT_GT(ballLog->stays, 0);
  // Once the ball sleeps, no more stays (as long as nothing wakes it).
  Steps(60);
  // By now the ball should be asleep, so a count that stands still over ten further steps shows
  // that a sleeping contact sends no stays.
  const int stays = ballLog->stays;
  Steps(10);
  EXPECT_EQ(ballLog->stays, stays);
  // Moving the body far away ends the contact without a bounce, and one step must be enough for
  // both sides to hear their exit.
  ball->GetComponent<Body2D>()->SetPosition(Vec2(0, 20));
  Steps(1);
  EXPECT_EQ(ballLog->exits, 1);
  EXPECT_EQ(floorLog->exits, 1);
}

TEST_F(EventsTest, EventsOfAChildColliderAlsoReachItsBodysObject) {
  Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  // The root has the body but no collider, and the part has the collider but no body, so an enter
  // heard by the root can come from the part alone.
  SceneObject* root = Make("Root", Vec2(0, 2));
  root->AddComponent<Body2D>();
  auto* rootLog = root->AddComponent<EventLog>();
  SceneObject* part = Make("Part", Vec2(0, 2), &root->GetTransform());
  part->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
  auto* partLog = part->AddComponent<EventLog>();
  Steps(40);
  EXPECT_EQ(rootLog->enters, 1);
  EXPECT_EQ(partLog->enters, 1);
  EXPECT_EQ(rootLog->lastEnter.ownCollider, part->GetComponent<CircleCollider2D>());
}

TEST_F(EventsTest, ObjectDestroyedInsideATriggerLeavesItOnceAndHearsNothingMore) {
  SceneObject* zone = Trigger("Zone", Vec2(0, 0), Vec2(4, 4));
  zone->AddComponent<EventLog>();
  SceneObject* ball = Ball("Ball", Vec2(0, 3));
  ball->AddComponent<EventLog>();
  // The zone reaches up to y 2, so the ball enters when its centre is at 2.25. Twenty steps, about
  // 0.8 seconds, drop it some 2.6 units from y 3, which leaves it still inside when it is
  // destroyed.
  Steps(20);
  ASSERT_EQ((std::vector<std::string>{"Zone.TriggerEnter(Ball)", "Ball.TriggerEnter(Zone)"}),
            EventLog::Lines());
  // Destroy only marks the ball; the flush carries it out here, between two steps. The zone must
  // still get its exit, while the ball's own log adds no line.
  Destroy(ball);
  S().FlushDestroyed();
  Steps(5);
  EXPECT_EQ((std::vector<std::string>{"Zone.TriggerEnter(Ball)", "Ball.TriggerEnter(Zone)",
                                      "Zone.TriggerExit(Ball)"}),
            EventLog::Lines());
  // A disabled collider leaves too, and comes back in at the next step once enabled.
  SceneObject* other = Ball("Other", Vec2(0, 0));
  // Without gravity the ball stays inside the zone, so the exit and second enter below can come
  // from nothing but switching the collider.
  other->GetComponent<Body2D>()->SetGravityScale(0.0f);
  Steps(1);
  // No step runs between the two calls, yet the zone must hear both an exit and a new enter: the
  // re-enabled collider counts as a new arrival.
  other->GetComponent<CircleCollider2D>()->SetEnabled(false);
  other->GetComponent<CircleCollider2D>()->SetEnabled(true);
  Steps(1);
  // The first three lines belong to the destroyed ball, so the comparison starts after them.
  EXPECT_EQ((std::vector<std::string>{"Zone.TriggerEnter(Other)", "Zone.TriggerExit(Other)",
                                      "Zone.TriggerEnter(Other)"}),
            std::vector<std::string>(EventLog::Lines().begin() + 3, EventLog::Lines().end()));
}

TEST_F(EventsTest, ABodyWithSeveralCollidersEntersAndLeavesATriggerOnce) {
  SceneObject* zone = Trigger("Zone", Vec2(0, 0), Vec2(6, 1));
  auto* zoneLog = zone->AddComponent<EventLog>();
  SceneObject* root = Make("Pair", Vec2(0, 3));
  root->AddComponent<Body2D>();
  for (float x : {-0.5f, 0.5f})
    Make(x < 0 ? "L" : "R", Vec2(x, 3), &root->GetTransform())
        ->AddComponent<CircleCollider2D>()
        ->SetRadius(0.2f);
  // Both circles are over the zone at the same time, so events counted per collider would give two
  // enters and two exits.
  Steps(60);  // falls through the zone
  EXPECT_EQ(zoneLog->enters, 1);
  EXPECT_EQ(zoneLog->exits, 1);
  EXPECT_GT(zoneLog->stays, 0);
}

// Destroys the other object at once when it is hit.
class Crusher : public Component {
 public:
  // DestroyImmediate takes effect in the middle of the delivery, so receivers whose turn comes
  // later find the ball already gone. The hit is counted first.
  void OnCollisionEnter2D(const Collision2D& c) override {
    ++hits;
    DestroyImmediate(c.collider->BodyObject());
  }
  void OnCollisionExit2D(const Collision2D&) override { ++exits; }
  int hits = 0, exits = 0;
};

TEST_F(EventsTest, ObjectsDestroyedDuringDeliveryGetNothingFurtherAndNoExitOvertakesItsEnter) {
  SceneObject* floor = Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  // The crusher must be added before the log: callbacks reach the floor's components in that
  // order, and the test needs the ball destroyed before the log's turn.
  auto* crusher = floor->AddComponent<Crusher>();
  auto* floorLog = floor->AddComponent<EventLog>();
  // Two balls landing in the same step, side by side.
  SceneObject* a = Ball("A", Vec2(-1, 1.5f));
  SceneObject* b = Ball("B", Vec2(1, 1.5f));
  a->AddComponent<EventLog>();
  b->AddComponent<EventLog>();
  Steps(30);
  EXPECT_EQ(crusher->hits, 2);
  EXPECT_EQ(crusher->exits, 2) << "the crusher had the enter, so it gets the exit";
  EXPECT_EQ(floorLog->enters, 0) << "the ball was gone before its turn";
  EXPECT_EQ(floorLog->exits, 0) << "so no exit either";
  // A ball may have heard its own enter before it was destroyed, or nothing at all; both pass. Any
  // other line, such as a stay or an exit, fails.
  for (const std::string who : {"A", "B"})
    for (const std::string& line : LinesOf(who)) EXPECT_EQ(line, who + ".Enter(Floor)");
  EXPECT_EQ(S().Find("A"), nullptr);
  EXPECT_EQ(S().Find("B"), nullptr);
}

// Disables itself on its first event.
class OneShot : public Component {
 public:
  // Destroy is deferred, so the component still exists while the rest of the delivery runs. All
  // three callbacks raise the same counter, so a later stay or exit would push it past 1.
  void OnTriggerEnter2D(Collider2D*) override {
    ++calls;
    Destroy(this);
  }
  void OnTriggerStay2D(Collider2D*) override { ++calls; }
  void OnTriggerExit2D(Collider2D*) override { ++calls; }
  int calls = 0;
};

TEST_F(EventsTest, ComponentDestroyedInItsCallbackIsNotCalledAgain) {
  SceneObject* zone = Trigger("Zone", Vec2(0, 0), Vec2(2, 2));
  auto* shot = zone->AddComponent<OneShot>();
  Ball("Ball", Vec2(0, 0))->GetComponent<Body2D>()->SetGravityScale(0.0f);
  ASSERT_TRUE(Physics2D::Simulate(0.02f));  // enter and stay in one delivery
  // Reading shot here relies on that deferral: nothing flushes the destroyed component between the
  // delivery and this line.
  EXPECT_EQ(shot->calls, 1);
}

TEST_F(EventsTest, LayerChangeTakesEffectAtTheNextStep) {
  const int border = Layers::NameToLayer("Border");
  const int ball = Layers::NameToLayer("SmallBall0");
  const int broken = Layers::NameToLayer("LassoElementBroken");
  ASSERT_EQ(border, 12);
  ASSERT_EQ(ball, 16);
  ASSERT_GE(broken, 0);
  SceneObject* floor = Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  floor->SetLayer(border);
  // The centre starts at 0.75, the floor's top plus the radius, so the ball is at rest from the
  // beginning.
  SceneObject* b = Ball("Ball", Vec2(0, 0.75f), 0.25f, ball);
  auto* log = b->AddComponent<EventLog>();
  Steps(30);
  ASSERT_NEAR(Pos(b).y, 0.75f, 0.02f);
  b->SetLayer(broken);  // the broken lasso's layer passes through borders
  Steps(1);
  EXPECT_EQ(log->exits, 1);
  // About 0.8 seconds of free fall is some 2.5 units, which takes the ball from 0.75 well below
  // -1.
  Steps(20);
  EXPECT_LT(Pos(b).y, -1.0f);
  // And the matrix itself, at run time.
  SceneObject* c = Ball("C", Vec2(3, 0.75f), 0.25f, ball);
  // Set as (ball, border) and read back as (border, ball), since the matrix must be symmetric. No
  // step has run since C was made, so it has no earlier contact with the floor.
  Physics2D::IgnoreLayerCollision(ball, border, true);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(border, ball));
  Steps(20);
  EXPECT_LT(Pos(c).y, 0.0f);
}

// Stays are looked for only while some component anywhere overrides a stay callback; one added
// later hears them from the next step, and once it is gone none are collected.
class EntersOnly final : public Component {
 public:
  // Overrides enters but no stay callback, so its presence must not start the collecting of stays.
  void OnCollisionEnter2D(const Collision2D&) override { ++enters; }
  void OnTriggerEnter2D(Collider2D*) override { ++enters; }
  int enters = 0;
};

TEST_F(EventsTest, StaysAreCollectedOnlyWhileAComponentCanHearThem) {
  Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  Trigger("Zone", Vec2(0, 1), Vec2(4, 2));
  SceneObject* ball = Ball("Ball", Vec2(0, 1.0f));
  // A sleeping ball gets no stays, so without this the zero below could come from sleep instead of
  // from the lack of a listener.
  ball->GetComponent<Body2D>()->SetSleepMode(SleepMode2D::NeverSleep);
  auto* enters = ball->AddComponent<EntersOnly>();
  Steps(20);
  ASSERT_EQ(enters->enters, 2) << "the floor and the zone";
  EXPECT_EQ(World().GetStats().stays, 0);
  auto* log = ball->AddComponent<EventLog>();
  Steps(1);
  // Steps(1) covers two simulation steps. The statistics hold the last one, 2 stays, while the log
  // adds up both, 2 * 2 = 4.
  EXPECT_EQ(World().GetStats().stays, 2) << "the floor's contact and the zone's overlap";
  EXPECT_EQ(log->stays, 4) << "two of each in the two steps";
  // Removed at once, so the last stay listener is already gone when the next step begins.
  DestroyImmediate(log);
  Steps(1);
  EXPECT_EQ(World().GetStats().stays, 0);
}

}  // namespace
}  // namespace cf::test
