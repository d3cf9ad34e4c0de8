// Bodies and their transforms: falling, resting, write-back, pushing moved transforms, scale,
// compound bodies, mass, kinematic moves and refused values.
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

namespace cf::test {
namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, BallFallsRestsOnAWallAndKeepsItsZ) {
  Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  SceneObject* ball = Ball("Ball", Vec2(0, 3));
  ball->GetTransform().SetPosition(Vec3(0, 3, 1.5f));
  // A ball's look has a tilt about x and y; physics turns it about z only.
  ball->GetTransform().SetEulerAngles(Vec3(30, 20, 0));
  Steps(100);
  const Vec3 p = ball->GetTransform().Position();
  EXPECT_NEAR(p.y, 0.5f + 0.25f, 0.02f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(p.z, 1.5f);
  const Vec3 e = ball->GetTransform().EulerAngles();
  EXPECT_NEAR(e.x, 30.0f, 0.01f);
  EXPECT_NEAR(e.y, 20.0f, 0.01f);
  EXPECT_FALSE(ball->GetComponent<Body2D>()->IsAwake()) << "a resting ball falls asleep";
}

TEST_F(BodyTest, TransformMovedByGameCodeIsPushedBeforeTheNextStep) {
  SceneObject* ball = Ball("Ball", Vec2(0, 0));
  Body2D* body = ball->GetComponent<Body2D>();
  body->SetGravityScale(0.0f);
  ball->GetTransform().SetPosition(Vec3(5, 7, 0));
  EXPECT_EQ(body->Position(), Vec2(0, 0)) << "not before the step";
  Steps(1);
  EXPECT_NEAR(body->Position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(body->Position().y, 7.0f, 1e-5f);
  // And the other way: SetPosition moves the transform at once.
  body->SetPosition(Vec2(-2, 1));
  EXPECT_EQ(Pos(ball), Vec2(-2, 1));
}

TEST_F(BodyTest, ScaleChangeResizesTheColliderAtTheNextStepWithoutEndingContacts) {
  Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  SceneObject* ball = Ball("Ball", Vec2(0, 0.75f));
  auto* log = ball->AddComponent<EventLog>();
  Steps(20);
  ASSERT_EQ(log->enters, 1);
  ball->GetTransform().SetLocalScale(Vec3(4.0f));  // radius 0.25 -> 1.0
  Steps(60);
  EXPECT_NEAR(Pos(ball).y, 0.5f + 1.0f, 0.03f);
  EXPECT_EQ(log->exits, 0) << "growing in place keeps the contact";
  // Radius through the collider, and a point query sees it before any step. Shrunk in place, it
  // no longer keeps the neighbours of its old size in Box2D's broad phase.
  SceneObject* near = Ball("Near", Pos(ball) + Vec2(1.3f, 0));
  near->GetComponent<Body2D>()->SetGravityScale(0.0f);
  Steps(1);
  const int contactsBefore = World().GetStats().contacts;
  ball->GetComponent<CircleCollider2D>()->SetRadius(0.175f);  // 0.7 at this scale
  EXPECT_FALSE(ball->GetComponent<CircleCollider2D>()->OverlapPoint(Pos(ball) + Vec2(0.8f, 0)));
  Steps(60);
  EXPECT_NEAR(Pos(ball).y, 0.5f + 0.7f, 0.03f);
  EXPECT_EQ(contactsBefore, 2) << "the floor, and the neighbour near its box";
  EXPECT_EQ(World().GetStats().contacts, 1);
}

TEST_F(BodyTest, ColliderWithoutItsOwnBodyJoinsTheNearestParentBody) {
  SceneObject* root = Make("Root", Vec2(0, 5));
  root->AddComponent<Body2D>()->SetGravityScale(0.0f);
  SceneObject* mid = Make("Mid", Vec2(2, 5), &root->GetTransform());
  SceneObject* leaf = Make("Leaf", Vec2(3, 5), &mid->GetTransform());
  auto* c = leaf->AddComponent<CircleCollider2D>();
  EXPECT_EQ(c->AttachedBody(), root->GetComponent<Body2D>());
  EXPECT_EQ(root->GetComponent<Body2D>()->AttachedColliderCount(), 1);
  // A body added in between takes the collider over; removing it gives it back.
  auto* midBody = mid->AddComponent<Body2D>();
  EXPECT_EQ(c->AttachedBody(), midBody);
  DestroyImmediate(midBody);
  EXPECT_EQ(c->AttachedBody(), root->GetComponent<Body2D>());
  // A lone collider has a static body of its own.
  SceneObject* lone = Make("Lone", Vec2(9, 9));
  auto* lc = lone->AddComponent<BoxCollider2D>();
  EXPECT_EQ(lc->AttachedBody(), nullptr);
  EXPECT_TRUE(lc->IsAttached());
}

TEST_F(BodyTest, CompoundBodySpinsAboutItsCentreAndCarriesItsChildren) {
  SceneObject* root = Make("Root", Vec2(0, 0));
  auto* body = root->AddComponent<Body2D>();
  body->SetGravityScale(0.0f);
  body->SetAngularDamping(0.0f);
  body->SetUseAutoMass(true);
  for (float x : {-1.0f, 1.0f}) {
    SceneObject* part = Make(x < 0 ? "L" : "R", Vec2(x, 0), &root->GetTransform());
    part->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  }
  EXPECT_NEAR(body->Mass(), 2.0f * kPi * 0.25f, 1e-4f);
  body->SetAngularVelocity(90.0f);
  Steps(25);  // 1 second of simulated time
  EXPECT_NEAR(body->Rotation(), 90.0f, 0.5f);
  const Vec3 r = root->GetTransform().Find("R")->Position();
  EXPECT_NEAR(r.x, 0.0f, 0.02f);
  EXPECT_NEAR(r.y, 1.0f, 0.02f);
}

TEST_F(BodyTest, ExplicitMassStaysAndAutoMassFollowsDensity) {
  SceneObject* a = Ball("A", Vec2(0, 0), 0.5f);
  Body2D* body = a->GetComponent<Body2D>();
  EXPECT_FLOAT_EQ(body->Mass(), 1.0f);
  body->SetMass(3.0f);
  a->GetComponent<CircleCollider2D>()->SetRadius(1.0f);
  Steps(1);
  EXPECT_FLOAT_EQ(body->Mass(), 3.0f);
  body->SetUseAutoMass(true);
  a->GetComponent<CircleCollider2D>()->SetDensity(2.0f);
  Steps(1);
  EXPECT_NEAR(body->Mass(), 2.0f * kPi, 1e-4f);
  EXPECT_GT(body->Inertia(), 0.0f);
}

TEST_F(BodyTest, ForcesAndImpulsesAtTheCentreAndAtAPoint) {
  Physics2D::SetGravity(Vec2(0));
  SceneObject* a = Ball("A", Vec2(0, 0), 0.5f);
  Body2D* body = a->GetComponent<Body2D>();
  body->SetMass(2.0f);
  body->AddForce(Vec2(4, 0), ForceMode2D::Impulse);
  EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-5f);
  body->SetVelocity(Vec2(0));
  // A force acts for one step only (Box2D clears forces after each step).
  body->AddForce(Vec2(100, 0));
  ASSERT_TRUE(Physics2D::Simulate(0.02f));
  EXPECT_NEAR(body->Velocity().x, 100.0f / 2.0f * 0.02f, 1e-4f);
  ASSERT_TRUE(Physics2D::Simulate(0.02f));
  EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-4f);
  // Off-centre impulse spins the body.
  body->AddForceAtPosition(Vec2(0, 1), body->Position() + Vec2(0.5f, 0), ForceMode2D::Impulse);
  EXPECT_GT(body->AngularVelocity(), 0.0f);
  body->AddTorque(-1000.0f, ForceMode2D::Impulse);
  EXPECT_LT(body->AngularVelocity(), 0.0f);
}

TEST_F(BodyTest, KinematicMovePositionPushesWhatIsInTheWayAndStopsAtTheTarget) {
  SceneObject* pusher = Make("Pusher", Vec2(-2, 0));
  auto* body = pusher->AddComponent<Body2D>();
  body->SetBodyType(BodyType2D::Kinematic);
  pusher->AddComponent<BoxCollider2D>()->SetSize(Vec2(1, 3));
  Physics2D::SetGravity(Vec2(0));
  SceneObject* ball = Ball("Ball", Vec2(0, 0));
  for (int i = 1; i <= 50; ++i) {
    body->MovePosition(Vec2(-2.0f + 0.05f * static_cast<float>(i), 0.0f));
    Steps(1);
  }
  EXPECT_NEAR(body->Position().x, 0.5f, 1e-4f);
  EXPECT_EQ(body->Velocity(), Vec2(0)) << "its own velocity is kept (zero)";
  EXPECT_GT(Pos(ball).x, 0.5f + 0.5f + 0.2f) << "the ball was pushed ahead";
  body->MoveRotation(45.0f);
  Steps(1);
  EXPECT_NEAR(body->Rotation(), 45.0f, 1e-3f);
}

TEST_F(BodyTest, LongMovesInOneStepArriveAndLeaveNoVelocity) {
  // Box2D carries a body at most 2 units and a quarter turn in one step; a longer move must still
  // arrive, and what the body moves with afterwards is only what the game gave it.
  Physics2D::SetGravity(Vec2(0));
  struct Case {
    const char* what;
    BodyType2D type;
    Vec2 ownVelocity, target;
    float turn;
  };
  const Case cases[] = {
      {"kinematic, 4 units left", BodyType2D::Kinematic, Vec2(0), Vec2(-4, 0), 0.0f},
      {"kinematic, far and turned", BodyType2D::Kinematic, Vec2(0), Vec2(30, -50), 170.0f},
      {"kinematic with its own velocity", BodyType2D::Kinematic, Vec2(1, 0), Vec2(0, 9), -120.0f},
      {"dynamic, 6 units", BodyType2D::Dynamic, Vec2(0), Vec2(6, 0), 0.0f},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    SceneObject* o = Make("Mover" + std::to_string(n), Vec2(0, 100.0f * static_cast<float>(n)));
    auto* body = o->AddComponent<Body2D>();
    body->SetBodyType(c.type);
    o->AddComponent<BoxCollider2D>()->SetSize(Vec2(1, 1));
    Steps(1);
    body->SetVelocity(c.ownVelocity);
    const Vec2 start = body->Position(), target = start + c.target;
    body->MovePosition(target);
    if (c.turn != 0.0f) body->MoveRotation(c.turn);
    Physics2D::Simulate(0.02f);
    EXPECT_NEAR(body->Position().x, target.x, 1e-3f);
    EXPECT_NEAR(body->Position().y, target.y, 1e-3f);
    EXPECT_NEAR(Pos(o).x, target.x, 1e-3f) << "the transform follows";
    if (c.turn != 0.0f) {
      EXPECT_NEAR(body->Rotation(), c.turn, 1e-2f);
    }
    EXPECT_NEAR(body->Velocity().x, c.ownVelocity.x, 1e-4f);
    EXPECT_NEAR(body->Velocity().y, c.ownVelocity.y, 1e-4f);
    EXPECT_NEAR(body->AngularVelocity(), 0.0f, 1e-3f);
    Steps(25);  // one simulated second: only its own velocity carries it
    EXPECT_NEAR(body->Position().x, target.x + c.ownVelocity.x, 0.01f);
    EXPECT_NEAR(body->Position().y, target.y + c.ownVelocity.y, 0.01f);
  }
}

// Values Box2D cannot take are refused like non-finite ones: a gravity scale of 1e30 made its
// ray cast assert (exit 134) within a step. The body keeps the value it had and plays on.
TEST_F(BodyTest, ValuesPastWhatTheSolverTakesAreRefused) {
  Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  SceneObject* a = Ball("A", Vec2(0, 0.75f));
  SceneObject* b = Ball("B", Vec2(3, 0.75f));
  Steps(5);
  LogCapture log;
  Body2D* body = a->GetComponent<Body2D>();
  body->SetGravityScale(1e30f);
  body->SetVelocity(Vec2(0, -1e30f));
  body->SetMass(1e30f);
  body->AddForce(Vec2(1e30f, 0));
  b->GetComponent<Body2D>()->SetAngularVelocity(-1e30f);
  b->GetComponent<CircleCollider2D>()->SetRadius(1e30f);
  Steps(20);
  EXPECT_TRUE(log.Contains("SetGravityScale got", LogLevel::Error));
  EXPECT_TRUE(log.Contains("SetRadius got", LogLevel::Error));
  EXPECT_FLOAT_EQ(body->GravityScale(), 1.0f);
  EXPECT_FLOAT_EQ(b->GetComponent<CircleCollider2D>()->Radius(), 0.25f);
  EXPECT_NEAR(body->Position().y, 0.75f, 0.02f) << "still resting on the floor";
  EXPECT_TRUE(math::IsFinite(b->GetComponent<Body2D>()->Position()));
}

TEST_F(BodyTest, NonFiniteValuesAreRefusedWhereTheyEnter) {
  Wall("Floor", Vec2(0, 0), Vec2(10, 1));
  SceneObject* a = Ball("A", Vec2(0, 0.75f));
  SceneObject* b = Ball("B", Vec2(0.5f, 0.75f));
  Steps(5);
  LogCapture log;
  Body2D* body = a->GetComponent<Body2D>();
  body->SetVelocity(Vec2(std::nanf(""), 0));
  body->AddForce(Vec2(INFINITY, 0));
  body->MovePosition(Vec2(0, std::nanf("")));
  a->GetComponent<CircleCollider2D>()->SetRadius(std::nanf(""));
  b->GetTransform().SetPosition(Vec3(std::nanf(""), 1, 0));
  Steps(10);
  EXPECT_TRUE(log.Contains("non-finite", LogLevel::Error));
  EXPECT_TRUE(math::IsFinite(body->Position()));
  EXPECT_TRUE(math::IsFinite(b->GetComponent<Body2D>()->Position()));
  EXPECT_NEAR(body->Position().y, 0.75f, 0.02f);
  EXPECT_FALSE(Physics2D::Simulate(std::nanf("")));
  EXPECT_FALSE(Physics2D::Simulate(0.0f));
}

TEST_F(BodyTest, BodyTypeSleepAndSimulatedSwitches) {
  SceneObject* a = Ball("A", Vec2(0, 5));
  Body2D* body = a->GetComponent<Body2D>();
  body->SetBodyType(BodyType2D::Static);
  Steps(10);
  EXPECT_EQ(Pos(a), Vec2(0, 5));
  body->SetBodyType(BodyType2D::Dynamic);
  Steps(10);
  EXPECT_LT(Pos(a).y, 5.0f);
  body->SetSimulated(false);
  const Vec2 held = Pos(a);
  Steps(10);
  EXPECT_EQ(Pos(a), held);
  EXPECT_EQ(Physics2D::OverlapPoint(held), nullptr) << "a body out of the simulation is out of queries too";
  body->SetSimulated(true);
  body->Sleep();
  EXPECT_FALSE(body->IsAwake());
  body->WakeUp();
  EXPECT_TRUE(body->IsAwake());
}

}  // namespace
}  // namespace cf::test
