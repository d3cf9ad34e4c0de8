// Hostile strokes: a line is bounded by the play area (the screen as the camera frames the chunk),
// so no stroke can grow without limit, draw off screen or open the latch from outside; and the
// tube reaches the finger on every frame instead of trailing it by the pending spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/Screen.h"
#include "engine/render/Mesh.h"
#include "game/drawing/DrawingFixture.h"
#include "game/drawing/VolumeLineRenderer.h"

namespace cf {
namespace {

class StrokeBoundsTest : public test::DrawingFixture {
 protected:
  // Half the visible width and height at z = 0 (orthographic, at the screen's aspect).
  Vec2 HalfView() const {
    const float aspect = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
    return {kOrthoSize * aspect, kOrthoSize};
  }
  bool OnScreen(Vec2 p) const {
    const Vec2 h = HalfView();
    return std::fabs(p.x) <= h.x + 0.05f && std::fabs(p.y) <= h.y + 0.05f;
  }
};

// Strokes that start or run off the screen, sent as a replay would send them: in pixels, some
// far past the screen's edge.
struct OffScreenCase {
  const char* name;
  std::vector<Vec2> pixels;  // the gesture: down, drags, up
  bool lineCounts;           // part of it is on screen and long enough to become a wall
};
void PrintTo(const OffScreenCase& c, std::ostream* os) {
  *os << c.name;
}
class OffScreenStroke : public StrokeBoundsTest, public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(OffScreenStroke, DrawsOnlyOnScreen) {
  StartChunk(1);
  const OffScreenCase& c = GetParam();
  const std::int64_t first = NextFrame();
  script->Stroke(first, c.pixels);
  rt.Frames(static_cast<int>(c.pixels.size()) + 2);
  for (BorderObject* b : Borders())
    for (const Vec2& p : b->EdgePoints()) EXPECT_TRUE(OnScreen(p)) << p.x << ", " << p.y;
  // A line wholly off screen is never drawn, never counted, and leaves the latch closed.
  EXPECT_EQ(session->GetLevelLinesCount(), c.lineCounts ? 0 : 1);
  EXPECT_EQ(session->IsBorderPhaseState(BorderPhaseState::Draw), !c.lineCounts);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, OffScreenStroke,
    ::testing::Values(
        OffScreenCase{"AboveTheScreen", {{270, 1200}, {300, 1250}, {350, 1300}, {400, 1300}}, false},
        OffScreenCase{"LeftOfTheScreen", {{-300, 480}, {-350, 520}, {-400, 560}, {-400, 600}}, false},
        OffScreenCase{"FarAway", {{1e6f, 1e6f}, {1e6f + 300, 1e6f}, {1e6f + 500, 1e6f}}, false},
        // One drag 30 000 px down (a three-event replay): the line stops at the edge,
        // and the finger lifted far past it cancels it, as lifting in a wall does.
        OffScreenCase{"JumpOffTheBottom", {{270, 480}, {270, 480 - 30000}, {270, 480 - 30000}}, false},
        OffScreenCase{"JumpOffTheSideAndBack", {{270, 480}, {270 + 1e6f, 480}, {400, 500}, {400, 500}}, true},
        // Comes onto the screen from outside: the line starts at the edge.
        OffScreenCase{"EntersFromTheRight", {{700, 300}, {600, 300}, {500, 300}, {300, 300}}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// However long the finger goes on, the line ends once it is as long as the play area's outline:
// finished and counted as if it had reached an anchor, the rest of the gesture drawing nothing.
TEST_F(StrokeBoundsTest, AStrokeEndsAtTheLengthOfThePlayAreasOutline) {
  StartChunk(2);
  const Vec2 h = HalfView();
  std::vector<Vec2> zigzag;
  for (int i = 0; i < 400; ++i) zigzag.push_back(Vec2(i % 2 ? h.x - 1 : -h.x + 1, -h.y + 1 + 0.05f * i));
  Press(zigzag);
  EXPECT_FALSE(logic->IsDrawing());
  EXPECT_EQ(session->GetLevelLinesCount(), 1) << "the line was finished and counted";
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* line = Borders()[0];
  EXPECT_LE(line->Length(), logic->MaxStrokeLength() + 1e-3f);
  EXPECT_GT(line->Length(), logic->MaxStrokeLength() - 2 * logic->MinDistBetweenBorders());
  EXPECT_NEAR(logic->MaxStrokeLength(), 4.0f * (h.x + h.y), 0.1f);
  EXPECT_LE(line->GetPointsAmount(), logic->MaxStrokePoints());
  Release(zigzag.back());
  EXPECT_EQ(Borders().size(), 1u);
  EXPECT_EQ(session->GetLevelLinesCount(), 1);
}

// The tube's far end, along +x, of the line being drawn.
float TubeTipX(const BorderObject& border) {
  float tip = -1e9f;
  for (const Vec3& v : border.volumeRenderer->GetMesh()->Vertices()) tip = std::max(tip, v.x);
  return tip;
}

// A finger moving right at 7 px a frame: the tube reaches it on every frame. Before the tip was
// drawn, the tube ended at the last point placed every 0.6 units, up to 0.6 (11 px here) behind.
TEST_F(StrokeBoundsTest, TheTubeReachesTheFingerOnEveryFrame) {
  StartChunk(1);
  const float pxPerUnit = static_cast<float>(Screen::Height()) / (2.0f * kOrthoSize);
  const float speed = 7.0f / pxPerUnit;  // world units per frame
  Vec2 finger(-6.0f, 0.0f);
  script->Down(NextFrame(), ToScreen(finger));
  rt.Frames(1);
  float worst = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    finger.x += speed;
    DragTo(finger);
    BorderObject* border = logic->CurrentBorder();
    ASSERT_NE(border, nullptr);
    ASSERT_TRUE(border->volumeRenderer->GetMesh()->VertexCount() > 0 || frame < 2);
    if (border->volumeRenderer->GetMesh()->VertexCount() == 0) continue;
    worst = std::max(worst, (finger.x - TubeTipX(*border)) * pxPerUnit);
  }
  EXPECT_LT(worst, 0.5f) << "pixels between the finger and the tube's tip";
  RecordProperty("worstLagPixels", std::to_string(worst));
  // The collision band still ends at the last placed point, at most one spacing behind.
  BorderObject* border = logic->CurrentBorder();
  EXPECT_LE(finger.x - border->GetLastPoint().x, logic->MinDistBetweenBorders() + 1e-4f);
  Release(finger);
}

}  // namespace
}  // namespace cf
