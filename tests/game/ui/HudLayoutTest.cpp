// The heads-up display keeps off the play field: placements chosen against what the camera sees,
// on a small scene and on every chunk of every shipped level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CoreFixture.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/drawing/CountLinesController.h"
#include "game/ui/HudLayout.h"

namespace cf {
namespace {

class HudLayoutTest : public test::CoreFixture {
 protected:
  void TearDown() override {
    CoreFixture::TearDown();
    Screen::Reset();
  }
  // A camera over (0, 0) that sees 54 x 96 units on the default 540 x 960 screen (10 px a unit).
  Camera* MakeCamera() {
    SceneObject* o = rt.scene().CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->GetTransform().SetPosition(Vec3(0, 0, -60));
    Camera* c = o->AddComponent<Camera>();
    c->orthographicSize = 48;
    return c;
  }
  void Wall(Vec2 at, Vec2 size, const std::string& tag = "") {
    SceneObject* o = rt.scene().CreateObject("Wall");
    if (!tag.empty()) o->SetTag(tag);
    o->GetTransform().SetPosition(Vec3(at, 0));
    o->AddComponent<BoxCollider2D>()->SetSize(size);
  }
  // A canvas at the default screen with the layout and `n` elements of 200 x 100 canvas units.
  HudLayout* MakeHud(const std::vector<std::vector<Vec4>>& slots) {
    SceneObject* root = rt.scene().CreateObject("HUD");
    root->AddComponent<RectTransform>()->Stretch();
    root->AddComponent<Canvas>()->referenceResolution = Vec2(1080, 1920);
    HudLayout* layout = root->AddComponent<HudLayout>();
    layout->margin = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      SceneObject* e = rt.scene().CreateObject(fmt::format("E{}", i), &root->GetTransform());
      e->AddComponent<RectTransform>()->sizeDelta = Vec2(200, 100);
      HudPlacement* p = e->AddComponent<HudPlacement>();
      p->slots = slots[i];
      layout->elements.push_back(p);
    }
    return layout;
  }
};

// Slots: top centre, top left, top right (canvas 1080 x 1920 = screen 540 x 960, half scale).
const std::vector<Vec4> kTop{{0.5f, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};

TEST_F(HudLayoutTest, ElementsTakeTheirFirstPlaceThatCoversNothingAndNoEarlierElement) {
  MakeCamera();
  // A chute at the top centre: two walls 10 units apart reaching the top edge.
  Wall({-5, 44}, {0.4f, 8});
  Wall({5, 44}, {0.4f, 8});
  HudLayout* layout = MakeHud({kTop, kTop, kTop});
  rt.Frames(1);
  layout->Arrange();
  // The chute's place is skipped and no place is shared: the third element, with every place
  // taken or covered, takes the chute's rather than cover another element.
  EXPECT_EQ(layout->Placement(), (std::vector<int>{1, 2, 0}));

  // Walls everywhere at the top: the least covered place wins.
  Wall({-22, 47}, {0.4f, 2});
  Wall({20, 44}, {6, 8});
  HudLayout* single = MakeHud({kTop});
  rt.Frames(1);
  single->Arrange();
  EXPECT_EQ(single->Placement(), (std::vector<int>{1}));
}

// The level's frame may lie under the HUD: side walls tagged as such, and the strip 4 % of the
// view's width wide at each side (2.16 of the 54 units seen here). What a player plays with there
// does not.
TEST_F(HudLayoutTest, TheFrameMayLieUnderTheHudButNothingInsideIt) {
  Camera* cam = MakeCamera();
  HudLayout* layout = MakeHud({{kTop[1]}});  // the top left corner: x -27 .. -17, y 43 .. 48
  struct Box {
    Vec2 at, size;
    const char* tag;
  };
  struct Case {
    const char* what;
    std::vector<Box> boxes;
    bool covered;
  };
  const Vec2 tall(0.6f, 20), small(1, 1);
  const std::vector<Case> cases{
      {"a side wall tagged as the frame", {{{-24.5f, 40}, tall, "LevelFrame"}}, false},
      {"the same wall untagged", {{{-24.5f, 40}, tall, ""}}, true},
      {"a wall wholly in the side strip", {{{-26, 40}, tall, ""}}, false},
      {"an anchor beside the frame", {{{-24.5f, 40}, tall, "LevelFrame"}, {{-22, 45}, small, ""}}, true},
      {"a mechanic reaching out of the strip", {{{-25.2f, 45}, Vec2(1.2f, 1), ""}}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case under its own view, far from the others.
    const float y = 200.0f * static_cast<float>(i + 1);
    cam->GetTransform().SetPosition(Vec3(0, y, -60));
    for (const Box& b : cases[i].boxes) Wall(b.at + Vec2(0, y), b.size, b.tag);
    rt.Frames(1);
    Physics2D::SyncTransforms();
    const int covered = HudLayout::CoveredPoints(*cam, layout->elements[0]->Rect()->ScreenBounds());
    EXPECT_EQ(covered > 0, cases[i].covered) << cases[i].what << ": " << covered << " points";
  }
}

TEST_F(HudLayoutTest, ABusyElementIsPlacedOnceFreeAndTheCameraComingToRestRearranges) {
  Camera* cam = MakeCamera();
  HudLayout* layout = MakeHud({kTop});
  bool busy = true;
  layout->elements[0]->busy = [&] { return busy; };
  rt.Frames(2);
  EXPECT_EQ(layout->Placement(), (std::vector<int>{-1}));  // not moved while busy
  busy = false;
  rt.Frames(1);
  EXPECT_EQ(layout->Placement(), (std::vector<int>{0}));

  // The camera glides down onto a chute at the top centre of its new view.
  Wall({-5, -56}, {0.4f, 8});
  Wall({5, -56}, {0.4f, 8});
  for (int i = 1; i <= 10; ++i) {
    cam->GetTransform().SetPosition(Vec3(0, -10.0f * i, -60));
    rt.Frames(1);
    EXPECT_EQ(layout->Placement(), (std::vector<int>{0})) << "moved during the glide";
  }
  rt.Frames(3);
  EXPECT_EQ(layout->Placement(), (std::vector<int>{1}));
}

// Every chunk of every shipped level, as the player meets it (the camera at rest on the chunk,
// the chunk waiting for lines): neither the level plate nor the lines counter covers anything of
// the level.
TEST_F(HudLayoutTest, OnEveryShippedChunkTheHudCoversNothingOfTheLevel) {
  Pluvio::Reset(PVStorage::Memory);
  Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
  Pluvio::CompleteInitialization();
  ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
  ASSERT_TRUE(rt.runtime.RunUntil([&] { return rt.runtime.ActiveScene()->Name() == "Game"; }, 2.0));
  const int levels = static_cast<int>(GameData::Inst().GetLevelConfigs().size());
  ASSERT_GT(levels, 0);
  int checked = 0;
  for (int level = 0; level < levels; ++level) {
    const LevelConfig& config = GameData::Inst().GetLevelConfigs()[static_cast<std::size_t>(level)];
    const int first = config.lasso.empty() ? 0 : 1;
    const int chunks = static_cast<int>(config.borders.size()) + first;
    for (int chunk = first; chunk < chunks; ++chunk) {
      GameData::Inst().SetCurrentLevelIndex(level);
      GameData::Inst().SetStageIndexToStartLevel(chunk);
      ASSERT_TRUE(rt.runtime.LoadScene("Game"));
      ASSERT_TRUE(rt.runtime.RunUntil(
          [] {
            GameManager* gm = GameManager::Instance();
            return gm && gm->GetSessionData() &&
                   gm->GetSessionData()->IsBorderPhaseState(BorderPhaseState::Draw);
          },
          5.0))
          << "level " << level << " chunk " << chunk;
      // The camera settles and the lines counter ends its pop.
      ASSERT_TRUE(rt.runtime.RunUntil(
          [] {
            CountLinesController* lines = GameManager::Instance()->countLinesController.Get();
            return !lines || !lines->IsAnimating();
          },
          10.0));
      rt.Frames(3);
      const Camera* cam = Camera::Main();
      ASSERT_NE(cam, nullptr);
      HudLayout* layout = rt.scene().FindComponentOfType<HudLayout>();
      ASSERT_NE(layout, nullptr);
      for (const Ref<HudPlacement>& e : layout->elements) {
        ASSERT_TRUE(e);
        if (!e->GetObject()->ActiveInHierarchy() && e->GetObject()->Name() != "LinesPanel") continue;
        EXPECT_EQ(HudLayout::CoveredPoints(*cam, e->Rect()->ScreenBounds()), 0)
            << e->GetObject()->Name() << " on level " << level << " chunk " << chunk << " (slot "
            << e->Current() << ")";
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, levels);
}

}  // namespace
}  // namespace cf
