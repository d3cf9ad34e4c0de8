/*
 * Runs a FadeManager over an Image panel at 60 frames per second and watches three things: the
 * panel's alpha, its raycastTarget flag and the action handed to FadeIn. FadeOut takes alpha from
 * 1 to 0 and stops catching touches at once. FadeIn catches touches at once, sits out its delay,
 * raises alpha to 1 and then calls the action a single time.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/feedback/FadeManager.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

class FadeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    SceneObject* panelObj = rt.scene().CreateObject("FadePanel");
    panel = panelObj->AddComponent<Image>();
    panel->color = Color(0.1f, 0.1f, 0.2f, 1.0f);
    fade = rt.scene().CreateObject("FadeManager")->AddComponent<FadeManager>();
    fade->fadePanel = panel;
  }
  // Rounds to the nearest whole frame: 0.15 s is 9 frames.
  void Seconds(double s) { rt.Frames(static_cast<int>(s * 60.0 + 0.5)); }

  test::TestRuntime rt;
  Image* panel = nullptr;
  FadeManager* fade = nullptr;
};

TEST_F(FadeManagerTest, LevelStartUncoversAndLetsTouchesThroughAtOnce) {
  fade->FadeOut(0.5f);
  EXPECT_FALSE(panel->raycastTarget);
  EXPECT_FLOAT_EQ(panel->color.a, 1.0f);
  Seconds(0.25);
  EXPECT_GT(panel->color.a, 0.0f);
  EXPECT_LT(panel->color.a, 1.0f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(panel->color.a, 0.0f);
  EXPECT_FLOAT_EQ(panel->color.r, 0.1f);  // only the alpha moves
}

TEST_F(FadeManagerTest, RestartCoversThenRunsItsActionOnce) {
  panel->color.a = 0.0f;
  panel->raycastTarget = false;
  int reloads = 0;
  fade->FadeIn([&] { ++reloads; }, 0.2f, 0.5f);
  EXPECT_TRUE(panel->raycastTarget);  // touches are caught from the first moment
  Seconds(0.15);
  EXPECT_FLOAT_EQ(panel->color.a, 0.0f);  // still in its delay
  // 0.55 s in: past the 0.2 s delay but short of the end at 0.2 + 0.5 = 0.7 s, which the next step
  // crosses.
  Seconds(0.4);
  EXPECT_EQ(reloads, 0);
  EXPECT_GT(panel->color.a, 0.0f);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(panel->color.a, 1.0f);
  EXPECT_EQ(reloads, 1);
  Seconds(1.0);
  EXPECT_EQ(reloads, 1);
}

TEST_F(FadeManagerTest, WithoutAPanelTheActionRunsAtOnce) {
  fade->fadePanel = nullptr;
  int reloads = 0;
  fade->FadeIn([&] { ++reloads; }, 0.0f, 0.5f);
  EXPECT_EQ(reloads, 1);
  fade->FadeOut(0.5f);  // nothing to do, nothing breaks
}

}  // namespace
}  // namespace cf
