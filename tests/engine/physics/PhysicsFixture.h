/*
 * Gives physics tests a runtime scene, builders for balls, walls and triggers, and a component
 * that records the contacts it is told about. A test places its objects, calls Steps to move the
 * world on, then checks positions or the recorded events. Gravity, iteration counts and the list
 * of event lines are static state outside the fixture object, so SetUp puts them into a known
 * condition before a test body runs.
 */
#pragma once
// A small physics scene built by hand and stepped by hand, as the game steps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "support/TestRuntime.h"

namespace cf::test {

// Records the physics events it receives as "<object>.<Event>(<other object>)".
class EventLog : public Component {
 public:
  // One list serves every EventLog, so lines from different objects stay in the order the events
  // arrived. It outlives a test, which is why SetUp clears it.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  std::string Name() const { return GetObject()->Name(); }
  static std::string Other(const Collider2D* c) { return c ? c->GetObject()->Name() : "null"; }
  void OnCollisionEnter2D(const Collision2D& c) override {
    Lines().push_back(Name() + ".Enter(" + Other(c.collider) + ")");
    lastEnter = c;
    ++enters;
  }
  void OnCollisionStay2D(const Collision2D&) override { ++stays; }
  void OnCollisionExit2D(const Collision2D& c) override {
    Lines().push_back(Name() + ".Exit(" + Other(c.collider) + ")");
    ++exits;
  }
  void OnTriggerEnter2D(Collider2D* c) override {
    Lines().push_back(Name() + ".TriggerEnter(" + Other(c) + ")");
    // Triggers share the counters with solid contacts; only the recorded line tells the two apart.
    ++enters;
  }
  void OnTriggerStay2D(Collider2D*) override { ++stays; }
  void OnTriggerExit2D(Collider2D* c) override {
    Lines().push_back(Name() + ".TriggerExit(" + Other(c) + ")");
    ++exits;
  }
  Collision2D lastEnter;
  int enters = 0, stays = 0, exits = 0;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, so that the values set below apply on top of the freshly loaded settings.
    Physics2D::ReloadSettings();
    Physics2D::SetGravity(Vec2(0.0f, -8.0f));
    Physics2D::SetPositionIterations(3);
    Physics2D::SetVelocityIterations(8);
    EventLog::Lines().clear();
  }
  // Drops this test's gravity and iteration counts so they don't carry over into the next test.
  void TearDown() override { Physics2D::ReloadSettings(); }

  Scene& S() { return rt.scene(); }
  PhysicsWorld& World() { return S().System<PhysicsWorld>(); }

  SceneObject* Make(const std::string& name, Vec2 pos, Transform* parent = nullptr) {
    SceneObject* o = S().CreateObject(name, parent);
    o->GetTransform().SetPosition(Vec3(pos, 0.0f));
    return o;
  }
  // A dynamic ball.
  SceneObject* Ball(const std::string& name, Vec2 pos, float radius = 0.25f, int layer = 0) {
    SceneObject* o = Make(name, pos);
    o->SetLayer(layer);
    o->AddComponent<Body2D>();
    o->AddComponent<CircleCollider2D>()->SetRadius(radius);
    return o;
  }
  // A wall without a body (a static collider of its own).
  SceneObject* Wall(const std::string& name, Vec2 center, Vec2 size, float angle = 0.0f) {
    // The angle is in degrees about z: 90 turns a 2 by 1 wall into one 1 wide and 2 tall.
    SceneObject* o = Make(name, center);
    o->GetTransform().SetEulerAngles(Vec3(0, 0, angle));
    o->AddComponent<BoxCollider2D>()->SetSize(size);
    return o;
  }
  SceneObject* Trigger(const std::string& name, Vec2 center, Vec2 size) {
    SceneObject* o = Wall(name, center, size);
    o->GetComponent<BoxCollider2D>()->SetTrigger(true);
    return o;
  }
  // Steps as the game does: two Simulate calls per fixed step, destroyed objects flushed after.
  void Steps(int fixedSteps, float dt = 0.02f) {
    // Steps(50) makes 100 Simulate calls, 2 seconds at the default dt. A failed ASSERT leaves this
    // function but not the test that called it.
    for (int i = 0; i < fixedSteps; ++i) {
      ASSERT_TRUE(Physics2D::Simulate(dt));
      ASSERT_TRUE(Physics2D::Simulate(dt));
      S().FlushDestroyed();
    }
  }
  static Vec2 Pos(SceneObject* o) {
    const Vec3 p = o->GetTransform().Position();
    return Vec2(p.x, p.y);
  }

  TestRuntime rt;
};

}  // namespace cf::test
