// How the chain holds while it squeezes 1 to 6 big balls (the shipped big-ball template, floating
// as in a lasso chunk) at the position iterations of the first part of a level (8) and of the rest
// (3): no ball gets out of the loop, no joint opens far, nothing flies, and the balls burst by
// contact before the chain is down to its shortest.
#include <gtest/gtest.h>

#include <tuple>

#include "game/lasso/LassoBalls.h"
#include "game/lasso/LassoFixture.h"

namespace cf {
namespace {

struct ChainCase {
  int balls;
  int positionIterations;
  float scale;
};

std::string Name(const ::testing::TestParamInfo<ChainCase>& i) {
  return fmt::format("Balls{}Iterations{}Scale{}", i.param.balls, i.param.positionIterations,
                     static_cast<int>(i.param.scale * 10));
}
void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << fmt::format("{} balls, {} position iterations, scale {}", c.balls, c.positionIterations, c.scale);
}

// Ball centres for a layout fitted to balls of scale 2.2, spread for other sizes around (0, 17).
std::vector<Vec2> Layout(int n, float scale) {
  static const std::vector<std::vector<Vec2>> layouts = {
      {{0, 17}},
      {{-2.5f, 17}, {2.5f, 18}},
      {{-3, 16}, {3, 16}, {0, 20}},
      {{-3, 15}, {3, 15}, {-3, 20}, {3, 20}},
      {{-3.5f, 15}, {3.5f, 15}, {-3, 20}, {3, 20}, {0, 17.5f}},
      {{-4, 14.5f}, {0, 14}, {4, 14.5f}, {-4, 19.5f}, {0, 20}, {4, 19.5f}}};
  std::vector<Vec2> at = layouts[static_cast<std::size_t>(n - 1)];
  for (Vec2& p : at) p = Vec2(0, 17) + (p - Vec2(0, 17)) * (scale / 2.2f);
  return at;
}

class LassoChainTest : public test::LassoFixture, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(LassoChainTest, HoldsItsBallsWithoutOpeningOrFlying) {
  const ChainCase c = GetParam();
  std::vector<std::string> balls;
  const std::vector<Vec2> at = Layout(c.balls, c.scale);
  for (int i = 0; i < c.balls; ++i)
    balls.push_back(
        fmt::format(R"({{"template": "Templates/Balls/BigBall", "name": "B{}", "position": [{}, {}],
        "scale": {}, "overrides": {{".": {{"Body2D": {{"gravityScale": 0}}}}}}}})",
                    i, at[static_cast<std::size_t>(i)].x, at[static_cast<std::size_t>(i)].y, c.scale));
  DefineLassoChunk("TChain", balls);
  StartLevel("TChain", c.positionIterations);
  LassoObject* lasso = DrawLoop(Circle(Vec2(0, 17), c.balls == 1 ? 6.0f : 8.5f));
  ASSERT_NE(lasso, nullptr);
  LassoLogic* logic = controller->GetLassoLogic();
  ASSERT_EQ(static_cast<int>(logic->BallsInsideLasso().size()), c.balls);

  Hold();
  float maxGap = 0.0f, maxLinkSpeed = 0.0f, maxBallSpeed = 0.0f;
  int outside = 0;
  std::vector<Vec2> outline;
  for (int frame = 0; frame < 360 && !logic->IsFinished(); ++frame) {
    rt.Frames(1);
    outline.clear();
    const Vec3 pin = lasso->anchorPin->GetTransform().Position();
    outline.emplace_back(pin.x, pin.y);
    for (int i = 0; i < lasso->ElementCount(); ++i) {
      LassoElement* el = lasso->GetElement(i);
      const Vec3 p = el->GetTransform().Position();
      outline.emplace_back(p.x, p.y);
      maxLinkSpeed = std::max(maxLinkSpeed, glm::length(el->GetBody()->Velocity()));
      const HingeJoint2D* j = el->GetJoint();
      if (j && j->IsBuilt())
        maxGap = std::max(maxGap, glm::length(j->WorldAnchor() - j->WorldConnectedAnchor()));
    }
    for (const Ref<BigBall>& b : logic->BallsInsideLasso()) {
      const Vec3 p = b->GetTransform().Position();
      if (!LassoBalls::PolygonContains(outline, Vec2(p.x, p.y))) ++outside;
      maxBallSpeed = std::max(maxBallSpeed, glm::length(b->GetComponent<Body2D>()->Velocity()));
    }
  }
  ASSERT_TRUE(logic->IsFinished());
  EXPECT_GT(lasso->ElementCount(), LassoObject::minSegmentsToFail)
      << "the balls burst only at the shortest chain";
  EXPECT_EQ(outside, 0) << "frames with a ball outside the chain";
  // Joints: within a link's length of closed at 8 iterations, a little more at 3.
  EXPECT_LT(maxGap, c.positionIterations >= 8 ? 0.25f : 0.7f);
  EXPECT_LT(maxLinkSpeed, c.positionIterations >= 8 ? 8.0f : 25.0f);
  EXPECT_LT(maxBallSpeed, 12.0f);
  RecordProperty("maxGap", fmt::format("{:.3f}", maxGap));
  RecordProperty("maxLinkSpeed", fmt::format("{:.1f}", maxLinkSpeed));

  RunSeconds(0.55);
  EXPECT_TRUE(session->IsLassoPhaseState(LassoPhaseState::Success));
}

std::vector<ChainCase> Cases() {
  std::vector<ChainCase> out;
  for (float scale : {3.2f, 2.0f})
    for (int iterations : {8, 3})
      for (int balls = 1; balls <= 6; ++balls) out.push_back({balls, iterations, scale});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Squeeze, LassoChainTest, ::testing::ValuesIn(Cases()), Name);

}  // namespace
}  // namespace cf
