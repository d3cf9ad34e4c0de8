/*
 * Checks that a chunk name display shows the current chunk's object name as soon as it is
 * initialised, and then follows the session's chunk index with no further call to the display. An
 * index past the last chunk must leave the text empty.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkNameDisplayer.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/SessionData.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

TEST(ChunkNameDisplayerTest, ShowsTheCurrentChunkAndFollowsTheSession) {
  test::TestRuntime rt;
  RegisterGameTypes();
  Scene& s = rt.scene();
  ChunkedLevel* level = s.CreateObject("Level")->AddComponent<ChunkedLevel>();
  BorderChunk* a = s.CreateObject("B12", &level->GetTransform())->AddComponent<BorderChunk>();
  BorderChunk* b = s.CreateObject("B7", &level->GetTransform())->AddComponent<BorderChunk>();
  // The order of adding gives the indices, B12 at 0 and B7 at 1. The cast says which kind of exit
  // the null stands for, a connector here and a finish below.
  level->AddChunkInfo(ChunkInfo::Border(a, nullptr, static_cast<ChunkConnector*>(nullptr)));
  level->AddChunkInfo(ChunkInfo::Border(b, nullptr, static_cast<FinishTrigger*>(nullptr)));
  SessionData session;
  session.SetCurrentLevel(level);

  auto* display = s.CreateObject("ChunkName")->AddComponent<ChunkNameDisplayer>();
  display->levelName = s.CreateObject("Text")->AddComponent<Text>();
  display->Init(session);
  EXPECT_EQ(display->levelName->text, "B12");
  session.IncCurrentChunkIndex();
  EXPECT_EQ(display->levelName->text, "B7");
  session.SetCurrentChunkIndex(5);  // past the level: nothing to name
  EXPECT_EQ(display->levelName->text, "");
}

}  // namespace
}  // namespace cf
