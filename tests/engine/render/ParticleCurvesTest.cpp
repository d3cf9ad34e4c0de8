// Size and speed of particles over their lifetime, as curves of keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// Checks the curves that scale a particle's values over its life, first by evaluating keys, then
// by reading them from JSON, and last in a running particle system. Reading a field needs a
// context that can take object references; curves hold none, so this one ignores such requests and
// serves only to collect the error text.
class NoRefs : public FieldContext {
 public:
  void RequestReference(const std::string&, std::string, std::function<bool(SceneObject*)>) override {}
};

TEST(LifetimeCurveTest, KeysJoinedByStraightLinesAndHeldBeyondTheEnds) {
  const LifetimeCurve pop{{Vec2(0.2f, 0.0f), Vec2(0.4f, 1.2f), Vec2(1.0f, 0.0f)}};
  const struct {
    float t, value;
  } cases[] = {{0.0f, 0.0f}, {0.2f, 0.0f}, {0.3f, 0.6f}, {0.4f, 1.2f},
               {0.7f, 0.6f}, {1.0f, 0.0f}, {2.0f, 0.0f}};
  // At 0.3, halfway between the keys at 0.2 and 0.4, the value is half of 1.2, and 0.7 is halfway
  // down again. At 0 and 2 the nearest end key holds.
  for (const auto& c : cases) EXPECT_NEAR(pop.Evaluate(c.t), c.value, 1e-5f) << "t " << c.t;
  EXPECT_EQ(LifetimeCurve{}.Evaluate(0.5f), 1.0f) << "an empty curve changes nothing";
}

TEST(LifetimeCurveTest, DataMustGiveRisingTimesInsideTheLifetime) {
  const struct {
    const char* json;
    bool ok;
  } cases[] = {
      {R"([[0, 1], [0.5, 2], [1, 0]])", true}, {R"([])", true},           {R"([[0.5, 1], [0.2, 2]])", false},
      {R"([[0, 1], [1.5, 0]])", false},        {R"([[0, 1, 2]])", false}, {R"(0.5)", false}};
  for (const auto& c : cases) {
    LifetimeCurve curve;
    // A fresh context per case keeps an earlier error from showing up in a later one.
    NoRefs ctx;
    EXPECT_EQ(FieldCodec<LifetimeCurve>::Read(nlohmann::json::parse(c.json), curve, ctx), c.ok) << c.json;
    EXPECT_EQ(ctx.error.empty(), c.ok) << c.json << ": " << ctx.error;
  }
}

TEST(LifetimeCurveTest, ASpeedCurveStopsParticlesMidLife) {
  test::TestRuntime rt;
  auto* ps = rt.scene().CreateObject("Effect")->AddComponent<ParticleSystem>();
  // Stopping and clearing first leaves the single particle emitted below as the only one, so index
  // 0 is known to be it.
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  ps->simulationSpace = ParticleSystem::SimulationSpace::World;
  ps->shape.type = ParticleSystem::ShapeType::Point;
  ps->startSpeed = MinMax(6.0f);
  ps->startLifetime = MinMax(1.0f);
  ps->speedOverLifetime.keys = {Vec2(0.0f, 1.0f), Vec2(0.5f, 0.0f)};
  ps->Emit(1);
  rt.Frames(30);  // half its life: it has flown about 6 * 0.5 / 2 and stops there
  const Vec3 half = ps->Particles()[0].position;
  EXPECT_NEAR(glm::length(half), 1.5f, 0.15f);
  // After 50 frames in all, about 0.83 s, the particle is still within its life of 1 s, so it can
  // be read again.
  rt.Frames(20);
  EXPECT_NEAR(glm::length(ps->Particles()[0].position - half), 0.0f, 1e-4f) << "held still";
}

}  // namespace
}  // namespace cf
