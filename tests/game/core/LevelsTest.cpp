/*
 * Checks how a level list becomes a stack of chunks in the scene: the heights, the connectors
 * between neighbours, the goal at the bottom and the fallbacks for chunks that cannot be used.
 * Build installs a small JSON list, makes a manager and instantiates one entry; the tests then
 * compare the ChunkInfo records with the scene objects behind them. Two tests at the start need no
 * scene and pin the random generator and the level looping to exact numbers. Expected errors are
 * read through a LogCapture, which has to exist before the call whose messages it should catch.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/CoreFixture.h"
#include "game/core/FinishTrigger.h"
#include "game/core/LassoChunk.h"
#include "game/core/SubtractiveRandom.h"

namespace cf {
namespace {

using test::CoreFixture;

// Reference values worked out from the written procedure with a separate, literal transcription
// of its steps (seeding, four passes, the draw rule), not with this implementation.
TEST(SubtractiveRandomTest, GivesTheNumbersOfItsWrittenForm) {
  // Successive draws are taken from the same object because NextRaw advances its state. The
  // temporaries further down check only a first draw.
  SubtractiveRandom zero(0);
  EXPECT_EQ(zero.NextRaw(), 1559595546);
  EXPECT_EQ(zero.NextRaw(), 1755192844);
  EXPECT_EQ(zero.NextRaw(), 1649316166);
  SubtractiveRandom one(1);
  EXPECT_EQ(one.NextRaw(), 534011718);
  EXPECT_EQ(one.NextRaw(), 237820880);
  EXPECT_EQ(one.NextRaw(), 1002897798);
  // The sign of the seed is dropped; the most negative seed acts as the modulus (same as 0).
  EXPECT_EQ(SubtractiveRandom(-1).NextRaw(), 534011718);
  // Negating INT32_MIN does not fit in an int, so this seed cannot go through the plain dropping
  // of the sign. It has to give the same first draw as 0 and 2147483647.
  EXPECT_EQ(SubtractiveRandom(INT32_MIN).NextRaw(), 1559595546);
  EXPECT_EQ(SubtractiveRandom(2147483647).NextRaw(), 1559595546);
  // Doubles near 0.94 lie about 1.1e-16 apart, so this tolerance leaves room for a few units of
  // rounding in the last place and no more.
  EXPECT_NEAR(SubtractiveRandom(500).Sample(), 0.9389003645344174, 1e-15);
}

TEST(SubtractiveRandomTest, LevelIndexLoopsReproduciblyPastTheEndOfTheList) {
  struct Case {
    int index, entries, expected;
  };
  // An index inside the list is its own entry (99 of 100 gives 99), and looping starts at index ==
  // entries (100 of 100 gives 94). A list of three is too short to hold back its opening levels,
  // so entry 0 does come up again there. A negative index still has to give a valid entry.
  const Case cases[] = {
      {0, 100, 0}, {99, 100, 99}, {100, 100, 94}, {101, 100, 59}, {1000, 100, 86},
      {3, 3, 1},   {4, 3, 0},     {5, 3, 2},      {6, 3, 1},      {7, 3, 0},
      {8, 3, 1},   {9, 3, 0},     {10, 3, 2},     {11, 3, 1},     {-4, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LevelsManager::LevelIndexToEntry(c.index, c.entries), c.expected)
        << c.index << " of " << c.entries;
  // Past the end of 100 levels every pick is in [10, 100), and the same every time.
  for (int i = 100; i < 400; ++i) {
    // The pick is computed twice with the same arguments to show that no generator state is
    // carried from one call to the next; a player who restarts a looped level must get the same
    // one.
    const int entry = LevelsManager::LevelIndexToEntry(i, 100);
    EXPECT_GE(entry, 10);
    EXPECT_LT(entry, 100);
    EXPECT_EQ(entry, LevelsManager::LevelIndexToEntry(i, 100));
  }
  // With 12 levels looping never replays the first 7.
  for (int i = 12; i < 200; ++i) EXPECT_GE(LevelsManager::LevelIndexToEntry(i, 12), 7);
  // An empty list has no entry to give, so the result is -1 and must not be used as an index.
  EXPECT_EQ(LevelsManager::LevelIndexToEntry(5, 0), -1);
}

class LevelsTest : public CoreFixture {
 protected:
  // The list is installed before the manager is made and the entry instantiated. A test that needs
  // extra templates has to call Define before this.
  ChunkedLevel* Build(const std::string& levelsJson, int index = 0) {
    UseLevels(levelsJson);
    return MakeLevelsManager()->InstantiateLevel(index);
  }
  // The heights compared are scene heights, not offsets from the parent: a connector expected at
  // 39.2 is a child of a chunk at 2.3.
  static float Y(Component* c) { return c->GetTransform().Position().y; }
  static const std::string& NameOf(Component* c) { return c->GetObject()->Name(); }
};

// Stages are 50 apart. The first chunk is at 12 - 9.7 = 2.3 and its connector at 12 + 27.2 = 39.2;
// the second chunk is at -38 - 9.7 = -47.7 and its connector at -38 + 27.2 = -10.8.
TEST_F(LevelsTest, BordersOnlyLevelStacksItsChunksFromTwelveDown) {
  ChunkedLevel* level = Build(R"({"levels":[{"lasso":"","borders":["TLR","TCC"]}]})");
  ASSERT_EQ(level->GetChunksAmount(), 2);
  EXPECT_FALSE(level->HasLassoChunk());
  const ChunkInfo& first = *level->GetChunkInfo(0);
  const ChunkInfo& second = *level->GetChunkInfo(1);
  BorderChunk* b0 = first.GetBorderChunk();
  BorderChunk* b1 = second.GetBorderChunk();
  ASSERT_TRUE(b0 && b1);
  // Stages at 12 and -38: chunks 9.7 below their stage, connectors 27.2 above it.
  EXPECT_NEAR(Y(b0), 2.3f, 1e-4f);
  EXPECT_NEAR(Y(b1), -47.7f, 1e-4f);
  ASSERT_TRUE(first.ConnectorIn && first.ConnectorOut && second.ConnectorIn);
  EXPECT_NEAR(Y(first.ConnectorIn.Get()), 39.2f, 1e-4f);
  EXPECT_NEAR(Y(second.ConnectorIn.Get()), -10.8f, 1e-4f);
  // The first connector is chosen by the chunk's input, the next by (previous output, input).
  EXPECT_EQ(NameOf(first.ConnectorIn.Get()), "connectorLassoLeft");
  EXPECT_EQ(NameOf(second.ConnectorIn.Get()), "connectorBorderRightCenter");
  // Neighbours share one connector object: it is the output of the upper chunk and the input of
  // the lower one. It hangs under the lower chunk, so it belongs to that chunk's part of the
  // hierarchy.
  EXPECT_EQ(first.ConnectorOut, second.ConnectorIn);
  EXPECT_EQ(first.ConnectorIn->GetTransform().Parent(), &b0->GetTransform());
  EXPECT_EQ(second.ConnectorIn->GetTransform().Parent(), &b1->GetTransform());
  // Only the last chunk keeps its goal.
  EXPECT_FALSE(first.FinishTrigger);
  EXPECT_EQ(b0->GetFinishTrigger(), nullptr);
  EXPECT_EQ(second.FinishTrigger.Get(), b1->GetFinishTrigger());
  EXPECT_EQ(level->GetFinishTrigger(), b1->GetFinishTrigger());
  // Needed beside the two equalities above, which would also hold if all the goals were null.
  EXPECT_NE(level->GetFinishTrigger(), nullptr);
}

TEST_F(LevelsTest, LassoLevelPutsTheFirstBorderStageFortyThreeBelowTheLasso) {
  ChunkedLevel* level = Build(R"({"levels":[{"lasso":"TL","borders":["TCC","TLL","TRC"]}]})");
  ASSERT_EQ(level->GetChunksAmount(), 4);
  ASSERT_TRUE(level->HasLassoChunk());
  EXPECT_FALSE(level->IsSoloLassoChunkedLevel());
  const ChunkInfo& lasso = *level->GetChunkInfo(0);
  EXPECT_EQ(lasso.GetLassoChunk(), level->GetLassoChunk());
  EXPECT_FALSE(lasso.ConnectorIn || lasso.ConnectorOut || lasso.FinishTrigger);
  EXPECT_NEAR(Y(level->GetLassoChunk()), 3.0f, 1e-4f);  // the template's own position
  // The first border stage is at 12 - 43 = -31, which puts its chunk at -31 - 9.7 = -40.7 and its
  // connector at -31 + 27.2 = -3.8. The third border is two steps of 50 lower, at -140.7.
  EXPECT_NEAR(Y(level->GetChunkInfo(1)->GetBorderChunk()), -40.7f, 1e-4f);
  EXPECT_NEAR(Y(level->GetChunkInfo(1)->ConnectorIn.Get()), -3.8f, 1e-4f);
  EXPECT_NEAR(Y(level->GetChunkInfo(3)->GetBorderChunk()), -140.7f, 1e-4f);
  // Three borders: the first two are middle chunks with both connectors; only the third has a goal.
  for (int i : {1, 2}) {
    const ChunkInfo& c = *level->GetChunkInfo(i);
    EXPECT_TRUE(c.ConnectorIn && c.ConnectorOut) << i;
    EXPECT_FALSE(c.FinishTrigger) << i;
    EXPECT_EQ(c.ConnectorOut, level->GetChunkInfo(i + 1)->ConnectorIn) << i;
  }
  EXPECT_TRUE(level->GetChunkInfo(3)->FinishTrigger);
  EXPECT_EQ(NameOf(level->GetChunkInfo(2)->ConnectorIn.Get()), "connectorBorderCenterLeft");
  EXPECT_EQ(NameOf(level->GetChunkInfo(3)->ConnectorIn.Get()), "connectorBorderLeftRight");
  // The lasso chunk's own pin holder and connector go at the end of the frame.
  rt.Frames(1);
  Transform& lassoTransform = level->GetLassoChunk()->GetTransform();
  EXPECT_EQ(lassoTransform.Find("PinHolder"), nullptr);
  EXPECT_EQ(lassoTransform.Find("Own"), nullptr);
  // The goals of the first two chunks are gone too.
  std::vector<FinishTrigger*> finishes;
  // Searching from the level's root counts the goals of the whole stack. It is done after the
  // frame has run, when one goal must remain for the three borders.
  level->GetObject()->GetComponentsInChildren<FinishTrigger>(finishes, true);
  EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(LevelsTest, LassoWithoutBordersIsASoloLassoLevelWithTheCentreFinish) {
  // The entry has no "borders" key at all, which has to work like an empty list and, with a lasso
  // named, is not an error.
  ChunkedLevel* level = Build(R"({"levels":[{"lasso":"TL"}]})");
  ASSERT_EQ(level->GetChunksAmount(), 1);
  EXPECT_TRUE(level->IsSoloLassoChunkedLevel());
  ASSERT_NE(level->GetFinishTrigger(), nullptr);
  EXPECT_EQ(NameOf(level->GetFinishTrigger()), "LassoCenterFinish");
  // The goal of a solo lasso level has no parent, so unlike a border chunk's goal it is not part
  // of the level's hierarchy.
  EXPECT_EQ(level->GetFinishTrigger()->GetTransform().Parent(), nullptr);
  EXPECT_NEAR(Y(level->GetFinishTrigger()), -20.0f, 1e-4f);
}

TEST_F(LevelsTest, MissingChunksFallBackWithTheirLoggedPaths) {
  struct Case {
    const char* what;
    const char* levels;
    // Each of these lines must be logged as an error; further messages do not fail the case.
    std::vector<std::string> logged;
    // Names of the chunk objects from top to bottom. The length is also the expected number of
    // chunks, so a fallback has to take the place of the missing chunk instead of dropping it.
    std::vector<std::string> chunkNames;
  };
  const Case cases[] = {
      {"missing border",
       R"({"levels":[{"borders":["TCC","Nope"]}]})",
       {"No border chunk at path Levels/Chunked/Border/Nope"},
       {"TCC", "FallbackBorder"}},
      {"unsafe border name",
       R"({"levels":[{"borders":["../../Scenes/Game"]}]})",
       {"No border chunk at path Levels/Chunked/Border/../../Scenes/Game"},
       {"FallbackBorder"}},
      {"missing lasso",
       R"({"levels":[{"lasso":"Nope","borders":["TCC"]}]})",
       {"No lasso chunk at path Levels/Chunked/Lasso/Nope"},
       {"FallbackLasso", "TCC"}},
      {"empty entry",
       R"({"levels":[{"lasso":"","borders":[]}]})",
       {"Empty config. Fallback to lasso level"},
       {"FallbackLasso"}},
      {"empty list", R"({"levels":[]})", {"Empty config. Fallback to lasso level"}, {"FallbackLasso"}},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that a message from an earlier case cannot satisfy a later
    // one. The two empty cases expect the same text.
    LogCapture log;
    ChunkedLevel* level = Build(c.levels);
    for (const std::string& line : c.logged)
      EXPECT_TRUE(log.Contains(line, LogLevel::Error)) << c.what << ": " << line;
    ASSERT_EQ(level->GetChunksAmount(), static_cast<int>(c.chunkNames.size())) << c.what;
    for (std::size_t i = 0; i < c.chunkNames.size(); ++i)
      EXPECT_EQ(NameOf(level->GetChunkInfo(static_cast<int>(i))->GetChunk()->GetBehaviour()), c.chunkNames[i])
          << c.what;
    // A fallback lasso standing alone must count as a solo level. The "missing lasso" case keeps
    // its border below the fallback and is therefore left out here.
    if (c.chunkNames.size() == 1 && c.chunkNames[0] == "FallbackLasso") {
      EXPECT_TRUE(level->IsSoloLassoChunkedLevel()) << c.what;
    }
  }
}

TEST_F(LevelsTest, AuthoringListsBuildWithTheSameRules) {
  // The kit's list is left empty so that the level can only come from the lists set on the manager
  // itself.
  UseLevels(R"({"levels":[]})");
  LevelsManager* lm = MakeLevelsManager();
  ChunkedLevelInfo info;
  info.lassoChunk = TemplateRef("Levels/Chunked/Lasso/TL");
  info.borderChunks = {TemplateRef("Levels/Chunked/Border/TCC")};
  lm->chunkedLevels.levels = {info};
  ChunkedLevel* level = lm->InstantiateLevelFromManager(5);  // past the end: loops onto the one entry
  ASSERT_EQ(level->GetChunksAmount(), 2);
  EXPECT_NEAR(Y(level->GetChunkInfo(1)->GetBorderChunk()), -40.7f, 1e-4f);
  LogCapture log;
  // With the manager's own list emptied, the same error and the same solo lasso fallback are
  // expected as for an empty kit list.
  lm->chunkedLevels.levels.clear();
  EXPECT_TRUE(lm->InstantiateLevelFromManager(0)->IsSoloLassoChunkedLevel());
  EXPECT_TRUE(log.Contains("Empty config. Fallback to lasso level", LogLevel::Error));
}

TEST_F(LevelsTest, ATemplateOfTheWrongKindIsReplacedByTheFallback) {
  // The template exists and loads but carries no border chunk, so this takes a different path from
  // a missing name and logs a different message.
  Define("Levels/Chunked/Border/NotAChunk", R"({"name": "NotAChunk"})");
  LogCapture log;
  ChunkedLevel* level = Build(R"({"levels":[{"borders":["NotAChunk"]}]})");
  EXPECT_TRUE(log.Contains("not a border chunk", LogLevel::Error));
  EXPECT_EQ(NameOf(level->GetChunkInfo(0)->GetBorderChunk()), "FallbackBorder");
}

TEST_F(LevelsTest, ConnectorAndFinishLookupsRefuseSidesTheyHaveNoTemplateFor) {
  UseLevels(R"({"levels":[]})");
  LevelsManager* lm = MakeLevelsManager();
  EXPECT_EQ(lm->ResolveLassoChunkConnector(BorderChunkInput::Right).Path(), "Test/connectorLassoRight");
  EXPECT_EQ(lm->ResolveBorderChunkConnector(BorderChunkOutput::Left, BorderChunkInput::Right).Path(),
            "Test/connectorBorderLeftRight");
  // Turns the exception into text that starts with its type, so one comparison checks both the
  // type and the message. An exception of another type is not caught and fails the test.
  auto messageOf = [](auto&& call) -> std::string {
    try {
      call();
    } catch (const std::out_of_range& e) {
      return std::string("out_of_range: ") + e.what();
    } catch (const std::invalid_argument& e) {
      return std::string("invalid_argument: ") + e.what();
    }
    return "no error";
  };
  // rfind with position 0 can match only at the start, so a result of 0 means "starts with" and
  // leaves the rest of the message free.
  EXPECT_EQ(messageOf([&] {
              lm->ResolveLassoChunkConnector(static_cast<BorderChunkInput>(5));
            }).rfind("out_of_range: input", 0),
            0u);
  EXPECT_EQ(
      messageOf([&] { lm->ResolveBorderChunkConnector(BorderChunkOutput::Custom, BorderChunkInput::Left); }),
      "invalid_argument: Custom output is not supported for connector");
  EXPECT_EQ(messageOf([&] {
              lm->ResolveBorderChunkConnector(static_cast<BorderChunkOutput>(9), BorderChunkInput::Left);
            }).rfind("out_of_range: output", 0),
            0u);
  EXPECT_EQ(messageOf([&] {
              lm->ResolveBorderChunkConnector(BorderChunkOutput::Center, static_cast<BorderChunkInput>(-1));
            }).rfind("out_of_range: input", 0),
            0u);
  EXPECT_EQ(messageOf([&] {
              lm->ResolveFinishTemplate(BorderChunkOutput::Custom);
            }).rfind("out_of_range: output", 0),
            0u);
}

TEST_F(LevelsTest, ACustomOutputAboveAnotherChunkIsReportedAndTheLevelStillBuilds) {
  Define("Levels/Chunked/Border/TCustom", BorderChunkText("TCustom", "Center", "Custom"));
  LogCapture log;
  ChunkedLevel* level = Build(R"({"levels":[{"borders":["TCustom","TCC"]}]})");
  EXPECT_TRUE(log.Contains("Custom output is not supported for connector", LogLevel::Error));
  ASSERT_EQ(level->GetChunksAmount(), 2);
  // The refused lookup must not stop the build: both chunks are there, and the lower one simply
  // has no input connector.
  EXPECT_FALSE(level->GetChunkInfo(1)->ConnectorIn);
}

TEST_F(LevelsTest, InactiveBallsOfAChunkFallAsTheirBigBallsBurst) {
  ChunkedLevel* level = Build(R"({"levels":[{"borders":["TCC"]}]})");
  BorderChunk* chunk = level->GetChunkInfo(0)->GetBorderChunk();
  SceneObject* a = rt.scene().CreateObject("BigA", &chunk->GetTransform());
  SceneObject* b = rt.scene().CreateObject("BigB", &chunk->GetTransform());
  auto* bigA = a->AddComponent<BigInactiveBall>();
  auto* bigB = b->AddComponent<BigInactiveBall>();
  bigA->ballsAmount = 12;
  bigB->ballsAmount = 30;
  auto* small = rt.scene().CreateObject("Small", &chunk->GetTransform())->AddComponent<SmallBall>();
  chunk->AddBigInactiveBallOnChunk(bigA);
  chunk->AddBigInactiveBallOnChunk(bigB);
  chunk->AddInactiveBallsOnChunk({small});
  chunk->Init();
  // The count is 12 + 30 for the big balls plus 1 for the small one. When bigB bursts its 30 are
  // taken off, leaving 13.
  EXPECT_EQ(chunk->GetInactiveBallsAmountOnChunk(), 43);
  bigB->OnExplosion.Raise(bigB);
  EXPECT_EQ(chunk->GetInactiveBallsAmountOnChunk(), 13);
  // A second burst of the same ball must not be subtracted again, or the count would fall to 13 -
  // 30 = -17.
  bigB->OnExplosion.Raise(bigB);
  EXPECT_EQ(chunk->GetInactiveBallsAmountOnChunk(), 13);
}

// The shipped level list names only chunks that exist, so no shipped level plays a fallback.
TEST_F(LevelsTest, EveryShippedLevelNamesChunksThatLoad) {
  // The kit has to be set up again and its initialization completed before GameData is recreated,
  // because the level list read below comes from the kit's configuration.
  Pluvio::Reset(PVStorage::Memory);  // the shipped data/Kit/config.json
  Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
  Pluvio::CompleteInitialization();
  const std::vector<LevelConfig> levels = GameData::ForceCreateInstance().GetLevelConfigs();
  ASSERT_FALSE(levels.empty());
  LevelsManager* lm = MakeLevelsManager();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    LogCapture log;
    ChunkedLevel* level = lm->InstantiateLevel(static_cast<int>(i));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "level index " << i;
    // A lasso adds one chunk to the borders. An entry with neither would expect 0 here but get the
    // one fallback chunk, so it fails too.
    EXPECT_EQ(level->GetChunksAmount(),
              static_cast<int>(levels[i].borders.size()) + (levels[i].lasso.empty() ? 0 : 1))
        << "level index " << i;
  }
}

}  // namespace
}  // namespace cf
