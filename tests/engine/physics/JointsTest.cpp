// Hinge, distance and fixed joints: anchors, automatic configuration, limits, motors, and changes
// at run time.
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

namespace cf::test {
namespace {

using JointsTest = PhysicsTest;

// joints[i] sits on links[i] and ties it to links[i - 1], or to the pin when i is 0. The pointers
// are borrowed from the scene.
struct Chain {
  SceneObject* pin = nullptr;
  std::vector<SceneObject*> links;
  std::vector<HingeJoint2D*> joints;
};

// Links along an arc, each a unit box scaled to its length, hinged at its rear end to the one
// before (the first to a static pin), as a lasso is built from a drawn loop.
Chain BuildArc(PhysicsTest& t, Scene& s, int count) {
  Chain c;
  // Points on a circle of radius 3 around (0, 3), 0.15 radians apart, starting at the origin.
  // Neighbouring points are 2 * 3 * sin(0.075), about 0.45, apart, which becomes the length of
  // each link.
  const auto at = [](int i) {
    const float a = 0.15f * static_cast<float>(i);
    return Vec2(3.0f * std::sin(a), 3.0f - 3.0f * std::cos(a));
  };
  c.pin = s.CreateObject("Pin");
  c.pin->GetTransform().SetPosition(Vec3(at(0), 0));
  c.pin->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
  Body2D* prev = c.pin->GetComponent<Body2D>();
  for (int i = 0; i < count; ++i) {
    const Vec2 from = at(i), to = at(i + 1), d = to - from;
    SceneObject* link = s.CreateObject("Link" + std::to_string(i));
    Transform& tr = link->GetTransform();
    // The link is centred between its two points, turned along them and stretched to their
    // distance, so the unit-wide box below spans exactly from one to the other.
    tr.SetPosition(Vec3((from + to) * 0.5f, 0));
    tr.SetEulerAngles(Vec3(0, 0, std::atan2(d.y, d.x) * kRad2Deg));
    tr.SetLocalScale(Vec3(glm::length(d), 1, 1));
    link->SetLayer(Layers::NameToLayer("LassoElement"));
    link->AddComponent<Body2D>()->SetMass(0.1f);
    link->AddComponent<BoxCollider2D>()->SetSize(Vec2(1.0f, 0.1f));
    auto* j = link->AddComponent<HingeJoint2D>();
    j->SetConnectedBody(prev);
    // The anchor is in local units and scales with the link: 0.55 * 0.45 is about 0.25 from the
    // centre, slightly behind the rear end at 0.225. The connected anchor is left to automatic
    // configuration.
    j->SetAnchor(Vec2(-0.55f, 0));
    c.links.push_back(link);
    c.joints.push_back(j);
    prev = link->GetComponent<Body2D>();
  }
  (void)t;
  return c;
}

TEST_F(JointsTest, HingeChainWithAutomaticAnchorsSwitchedOffKeepsItsShape) {
  // Without gravity nothing but the joints can move the links, so any drift from the drawn shape
  // comes from wrong anchors.
  Physics2D::SetGravity(Vec2(0));
  Chain c = BuildArc(*this, S(), 12);
  std::vector<Vec2> drawn;
  for (SceneObject* l : c.links) drawn.push_back(Pos(l));
  Steps(1);  // the joints are built with anchors taken from the drawn shape
  for (HingeJoint2D* j : c.joints) {
    EXPECT_TRUE(j->IsBuilt());
    // This has to follow the first step. The build has filled in the connected anchors by then,
    // and switching the automatic off must keep those values, not reset them.
    j->SetAutoConfigureConnectedAnchor(false);
  }
  Steps(100);
  for (std::size_t i = 0; i < c.links.size(); ++i)
    EXPECT_LT(glm::length(Pos(c.links[i]) - drawn[i]), 0.01f) << "link " << i;
  for (HingeJoint2D* j : c.joints)
    EXPECT_LT(glm::length(j->WorldAnchor() - j->WorldConnectedAnchor()), 0.01f);
}

TEST_F(JointsTest, HingeChainHangsTogetherUnderGravityAndFollowsAScaleChange) {
  Chain c = BuildArc(*this, S(), 8);
  Steps(1);
  // With fixed connected anchors, the rebuild after the scale change has to close a real gap;
  // fresh anchors taken from the current pose could hide it.
  for (HingeJoint2D* j : c.joints) j->SetAutoConfigureConnectedAnchor(false);
  Steps(100);
  for (HingeJoint2D* j : c.joints)
    EXPECT_LT(glm::length(j->WorldAnchor() - j->WorldConnectedAnchor()), 0.02f);
  EXPECT_LT(Pos(c.links.back()).y, Pos(c.pin).y) << "the chain hangs from its pin";
  // Shortening a link moves its anchor; the joint is rebuilt and pulls its neighbours along.
  Transform& t = c.links[3]->GetTransform();
  // Halving the scale from about 0.45 to 0.225 moves the link's anchor from about 0.25 to 0.12
  // from its centre.
  t.SetLocalScale(Vec3(t.LocalScale().x * 0.5f, 1, 1));
  Steps(100);
  for (HingeJoint2D* j : c.joints)
    EXPECT_LT(glm::length(j->WorldAnchor() - j->WorldConnectedAnchor()), 0.02f);
}

TEST_F(JointsTest, HingeMotorTurnsUntilTheLimit) {
  Physics2D::SetGravity(Vec2(0));
  SceneObject* bar = Make("Bar", Vec2(0, 0));
  bar->AddComponent<Body2D>();
  bar->AddComponent<BoxCollider2D>()->SetSize(Vec2(2, 0.2f));
  auto* hinge = bar->AddComponent<HingeJoint2D>();  // to the world, at the bar's centre
  hinge->SetUseMotor(true);
  hinge->SetMotor({90.0f, 1000.0f});
  Steps(13);  // about half a second of simulated time
  // 90 degrees per second for about 0.52 seconds gives some 47 degrees, within the tolerance of 3.
  EXPECT_NEAR(hinge->JointAngle(), 45.0f, 3.0f);
  // The bar stands near 45 degrees, inside the new range, so it still has about 15 degrees to turn
  // before the limit stops it.
  hinge->SetLimits({-10.0f, 60.0f});
  hinge->SetUseLimits(true);
  // Two more seconds would turn an unlimited bar by about 180 degrees, so an angle of 60 shows
  // that the limit holds against a running motor.
  Steps(50);
  EXPECT_NEAR(hinge->JointAngle(), 60.0f, 1.0f);
  EXPECT_NEAR(bar->GetTransform().EulerAngles().z, 60.0f, 1.0f);
  // The hinge is at the bar's centre, so turning must not shift its position.
  EXPECT_LT(glm::length(Pos(bar)), 0.01f);
}

TEST_F(JointsTest, DistanceJointKeepsItsAutomaticDistanceOrOnlyAMaximum) {
  SceneObject* ball = Ball("Ball", Vec2(2, 0));
  auto* rope = ball->AddComponent<DistanceJoint2D>();  // to the world point the anchor sits on
  rope->SetConnectedAnchor(Vec2(0, 0));
  // This fixes the anchor at the world origin; the distance is still taken from the pose, 2 for a
  // ball at (2, 0).
  rope->SetAutoConfigureConnectedAnchor(false);
  Steps(60);
  // The stored distance must match almost exactly, while the ball's real position gets a wider
  // tolerance for solver error.
  EXPECT_NEAR(rope->Distance(), 2.0f, 1e-4f);
  EXPECT_NEAR(glm::length(Pos(ball)), 2.0f, 0.02f);
  EXPECT_LT(Pos(ball).y, -1.0f) << "it swung down";
  // Setting the distance explicitly keeps it at 2 when the ball is moved to 0.5 from the anchor
  // below.
  rope->SetDistance(2.0f);
  rope->SetMaxDistanceOnly(true);
  ball->GetComponent<Body2D>()->SetPosition(Vec2(0.5f, 0));
  // Clears the speed left from the swing, so that the next step tests the rope and not old motion.
  ball->GetComponent<Body2D>()->SetVelocity(Vec2(0));
  Steps(1);
  EXPECT_LT(glm::length(Pos(ball)), 1.0f) << "closer than the distance is allowed";
  Steps(60);
  EXPECT_NEAR(glm::length(Pos(ball)), 2.0f, 0.02f) << "until the rope is taut";
}

TEST_F(JointsTest, JointEnabledDisabledAndReconnectedAtRunTime) {
  // An anchor with a disabled hinge; a falling bar is hooked onto it, released, hooked again.
  SceneObject* anchor = Make("Anchor", Vec2(0, 0));
  anchor->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
  auto* hinge = anchor->AddComponent<HingeJoint2D>();
  // Disabled while it has no connected body, so that enabling it later builds the joint straight
  // to the bar.
  hinge->SetEnabled(false);
  SceneObject* bar = Make("Bar", Vec2(1, 0));
  auto* barBody = bar->AddComponent<Body2D>();
  barBody->SetAngularDamping(5.0f);  // settles instead of swinging on
  bar->AddComponent<BoxCollider2D>()->SetSize(Vec2(2, 0.2f));
  // The bar is 2 long and centred at (1, 0), so its left end lies on the anchor. That pose sets
  // the connected anchor, and the bar's centre then hangs 1 below.
  hinge->SetConnectedBody(barBody);
  hinge->SetEnabled(true);
  Steps(150);
  EXPECT_NEAR(glm::length(Pos(bar)), 1.0f, 0.02f) << "hangs at its end from the anchor";
  EXPECT_NEAR(Pos(bar).y, -1.0f, 0.05f);
  hinge->SetEnabled(false);
  // Checked without a step in between: disabling takes the joint down immediately.
  EXPECT_FALSE(hinge->IsBuilt());
  Steps(15);
  EXPECT_LT(Pos(bar).y, -2.0f) << "falls once released";
  SceneObject* other = Ball("Other", Vec2(0, -0.5f));
  // The new body is 0.5 from the anchor. Holding it there, and not at the bar's distance of 1,
  // shows that the connected anchor was worked out again.
  hinge->SetConnectedBody(other->GetComponent<Body2D>());
  hinge->SetEnabled(true);
  Steps(50);
  EXPECT_NEAR(glm::length(Pos(other)), 0.5f, 0.02f);
}

TEST_F(JointsTest, NonFiniteAnchorsAreRefusedNamingTheSetter) {
  SceneObject* ball = Ball("Ball", Vec2(2, 0));
  auto* rope = ball->AddComponent<DistanceJoint2D>();
  rope->SetAnchor(Vec2(0.1f, 0));
  rope->SetConnectedAnchor(Vec2(0, 0));
  // Created after the valid calls, so it captures the messages of the two bad ones. They cover
  // both NaN and infinity, in different components.
  LogCapture log;
  rope->SetAnchor(Vec2(std::nanf(""), 0));
  rope->SetConnectedAnchor(Vec2(0, INFINITY));
  EXPECT_TRUE(log.Contains("DistanceJoint2D on \"Ball\": SetAnchor got a non-finite value; ignored",
                           LogLevel::Error));
  EXPECT_TRUE(log.Contains("DistanceJoint2D on \"Ball\": SetConnectedAnchor got a non-finite value; ignored",
                           LogLevel::Error));
  // One bad component rejects the whole vector, so both anchors keep the values set before.
  EXPECT_EQ(rope->Anchor(), Vec2(0.1f, 0));
  EXPECT_EQ(rope->ConnectedAnchor(), Vec2(0, 0));
}

TEST_F(JointsTest, FixedJointHoldsTwoBodiesTogether) {
  SceneObject* a = Ball("A", Vec2(0, 5));
  SceneObject* b = Ball("B", Vec2(1, 5));
  auto* weld = b->AddComponent<FixedJoint2D>();
  weld->SetConnectedBody(a->GetComponent<Body2D>());
  // Only A is given a spin, so B has to be carried round by the weld. The centres are 1 apart and
  // the radii add up to 0.5, so the balls do not touch.
  a->GetComponent<Body2D>()->SetAngularVelocity(180.0f);
  Steps(50);
  EXPECT_NEAR(glm::length(Pos(a) - Pos(b)), 1.0f, 0.01f);
  EXPECT_LT(Pos(a).y, 0.0f);
}

}  // namespace
}  // namespace cf::test
