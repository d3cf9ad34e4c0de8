/*
 * Loads the shipped ball data through the game's own loaders and compares the group templates'
 * ball counts with the numbers in their paths. The second test points the balls manager at a
 * template that does not exist and expects an empty result and a logged error instead of a crash.
 */
#include <gtest/gtest.h>

#include "BallsTestSupport.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "game/balls/SmallBallStyle.h"

namespace cf {
namespace {

// Every shipped balls template, effect, material and style catalogue loads and checks clean.
TEST(BallsData, ShippedFilesLoad) {
  test::BallsWorld world(false);
  int templates = 0;
  for (const char* folder : {"Templates/Balls", "Templates/Effects"})
    for (const std::string& path : Resources::ListRecursive(folder, ".json")) {
      std::string error;
      EXPECT_TRUE(TemplateLibrary::Check(path, &error)) << error;
      ++templates;
    }
  // A floor on the count, since a wrong folder that lists no files would otherwise skip the loop
  // and pass.
  EXPECT_GE(templates, 16);
  for (const std::string& path : Resources::ListRecursive("Materials/Balls", ".json")) {
    std::string error;
    EXPECT_NE(MaterialLibrary::Load(path, &error), nullptr) << error;
  }
  for (const char* path : {"Configuration/BallStyles", "Configuration/BallStylesDebug"}) {
    std::string error;
    EXPECT_NE(BallStyleCatalog::Load(path, &error), nullptr) << error;
  }
  // The shipped group templates hold the counts their names promise.
  for (int n : {20, 25, 30})
    EXPECT_EQ(BallsManager::CountBallsInTemplate(
                  test::LoadTemplate("Templates/Balls/Groups/Burst" + std::to_string(n))),
              n);
  for (int n : {10, 20, 40})
    EXPECT_EQ(BallsManager::CountBallsInTemplate(
                  test::LoadTemplate("Templates/Balls/Groups/Border" + std::to_string(n))),
              n);
}

TEST(BallsData, MissingLooksAndTemplatesAreReportedNotFatal) {
  test::BallsWorld world;
  // Capture has to begin before the call below, or its errors would be missed.
  LogCapture log;
  world.balls->ballsForBigBallExplosion = {TemplateRef("Templates/Balls/Groups/Missing")};
  SceneObject* root = world.scene().CreateObject("Root");
  EXPECT_TRUE(world.balls->CreateBallsOnBigBallExplosion(&root->GetTransform(), Vec3(0), 10, {}).empty());
  EXPECT_GT(log.Count(LogLevel::Error), 0);
  // Balls without any style keep their template look.
  SmallBall* ball = world.balls->CreateBall(&root->GetTransform());
  ASSERT_NE(ball, nullptr);
  // An empty list gives RandomStyle nothing to pick, so Init gets no style and GetStyle stays
  // null.
  ball->Init(BallsManager::RandomStyle({}));
  EXPECT_EQ(ball->GetStyle(), nullptr);
  world.Frames(2);
}

}  // namespace
}  // namespace cf
