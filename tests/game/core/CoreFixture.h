/*
 * Gives level flow tests a fixture that resets the process-wide services around each test and
 * defines its templates from JSON text. SetUp registers the component types and the standard
 * templates. A test then gives its level list to UseLevels, remote settings to UseRemoteSettings
 * if it needs them, and takes a manager from MakeLevelsManager, whose references use the paths
 * defined in SetUp. What the game reports lands in the recorder's lines in call order, so a test
 * can compare whole sequences.
 */
#pragma once
// A fresh process state for level flow tests: deterministic runtime, empty settings store, kit in
// memory, no game progress yet, and analytics recorded as text lines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/balls/BigBall.h"
#include "game/balls/BigInactiveBall.h"
#include "game/balls/InactiveBallsGroup.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameData.h"
#include "game/core/LevelsManager.h"
#include "game/services/AnalyticsService.h"
#include "kit/Pluvio.h"
#include "support/TestRuntime.h"

namespace cf::test {

// Turns each tracking call into one line, the event name and then its arguments with spaces
// between: TrackLevelChunkStart("TLL", 2) leaves "ChunkStart TLL 2". Nothing here empties the
// list, so a test interested in a later stretch must clear it or remember its size.
class RecordingAnalytics : public IAnalyticsService {
 public:
  void TrackGameStart(const std::string& v) override { lines.push_back("GameStart " + v); }
  void TrackFirstGameStart(const std::string& v) override { lines.push_back("FirstGameStart " + v); }
  void TrackLevelStart(int n) override { lines.push_back(fmt::format("LevelStart {}", n)); }
  void TrackLevelChunkStart(const std::string& name, int seq) override {
    lines.push_back(fmt::format("ChunkStart {} {}", name, seq));
  }
  void TrackLevelChunkComplete(int seq) override { lines.push_back(fmt::format("ChunkComplete {}", seq)); }
  void TrackLevelChunkFail(int seq) override { lines.push_back(fmt::format("ChunkFail {}", seq)); }
  void TrackLevelComplete(int n) override {
    lines.push_back(fmt::format("LevelComplete {}", n));
    // The line is stored before the hook runs, so the hook already sees the report that called it.
    // An unset hook is skipped, since calling an empty std::function throws.
    if (onLevelComplete) onLevelComplete();
  }
  void TrackLevelFail(int n) override { lines.push_back(fmt::format("LevelFail {}", n)); }
  void TrackLevelRestart(int n) override { lines.push_back(fmt::format("LevelRestart {}", n)); }
  void TrackLevelSkip(int n) override { lines.push_back(fmt::format("LevelSkip {}", n)); }
  void TrackInterstitialStarted(const std::string& p) override {
    lines.push_back("InterstitialStarted " + p);
  }
  void TrackRewardedStarted(const std::string& p) override { lines.push_back("RewardedStarted " + p); }
  void TrackRewardedCompleted(const std::string& p) override { lines.push_back("RewardedCompleted " + p); }
  std::vector<std::string> lines;
  std::function<void()> onLevelComplete;  // lets a test look at the state when the level is reported
};

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    // Ball and obstacle types by the names level data gives them.
    RegisterComponent<BigBall>("BigBall");
    RegisterComponent<BigInactiveBall>("BigInactiveBall");
    RegisterComponent<InactiveBallsGroup>("InactiveBallsGroup");
    RegisterComponent<SmallBall>("SmallBall");
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    GameData::DestroyInstance();
    // Shared with the service and kept in the fixture, so a test can read the lines while the game
    // writes them.
    analytics = std::make_shared<RecordingAnalytics>();
    AnalyticsService::SetInstanceForTests({analytics});
    // A static value outlives a test, so a capacity changed by one test would otherwise carry over
    // to the next in the same process.
    BigBall::SmallBallsCapacity = BigBall::DefaultBallsCapacity;
    DefineStandardTemplates();
  }
  void TearDown() override {
    // The test's scene is replaced first, while the services are still up for objects that use
    // them as they go. The services then go in the reverse of the order SetUp made them.
    rt.runtime.NewScene("Empty");
    AnalyticsService::ResetForTests();
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
    SettingsStore::SetInstance(nullptr);
  }

  // ASSERT_NE returns from this function only: a template that fails to load marks the test as
  // failed, with its path and error text, but the caller goes on to its next line.
  static void Define(const std::string& path, const std::string& text) {
    std::string err;
    ASSERT_NE(TemplateLibrary::LoadFromText(path, text, &err, true), nullptr) << path << ": " << err;
  }
  // Doubled braces are fmt's way to write a single one. The arguments are pasted in unescaped, and
  // extra lands right after the finishTrigger value, so it must be empty or begin with a comma, as
  // in , "key": 1. The finishTrigger field names the child "Finish", so both must keep the same
  // name.
  static std::string BorderChunkText(const std::string& name, const std::string& input,
                                     const std::string& output, int lines = 1,
                                     const std::string& extra = "") {
    return fmt::format(
        R"({{"name": "{0}", "components": [{{"type": "BorderChunk", "input": "{1}", "output": "{2}",
        "linesCount": {3}, "finishTrigger": "Finish"{4}}}],
        "children": [{{"name": "Finish", "position": [0, -20, 0], "components": [{{"type": "FinishTrigger"}}]}}]}})",
        name, input, output, lines, extra);
  }
  // The latch, safe collider and dead zone fields refer to the children by name, so a name changed
  // in one place must change in the other. Safe and DeadZone start inactive.
  static std::string ConnectorText(const std::string& name) {
    return fmt::format(R"({{"name": "{0}", "components": [{{"type": "ChunkConnector", "ballsLatch": "Latch",
        "safeTopColliders": "Safe", "deadZone": "DeadZone"}}], "children": [{{"name": "Latch"}},
        {{"name": "Safe", "active": false}}, {{"name": "DeadZone", "active": false}}]}})",
                       name);
  }

  // Chunks "Levels/Chunked/Lasso/TL" (with a pin holder and a connector of its own) and
  // "Levels/Chunked/Border/" TLL, TLR, TCC, TRC; a connector template per side pair named after
  // its field; fallbacks and a lasso centre finish.
  void DefineStandardTemplates() {
    Define("Test/LevelBase", R"({"name": "Level", "components": [{"type": "ChunkedLevel"}]})");
    Define("Levels/Chunked/Lasso/TL",
           R"({"name": "TL", "position": [0, 3, 0], "components": [{"type": "LassoChunk"}],
        "children": [{"name": "PinHolder"}, {"name": "Own", "components": [{"type": "ChunkConnector"}]}]})");
    // The second letter of the name follows the input side and the third the output side: TLR
    // enters left and leaves right.
    Define("Levels/Chunked/Border/TLL", BorderChunkText("TLL", "Left", "Left"));
    Define("Levels/Chunked/Border/TLR", BorderChunkText("TLR", "Left", "Right"));
    Define("Levels/Chunked/Border/TCC", BorderChunkText("TCC", "Center", "Center"));
    Define("Levels/Chunked/Border/TRC", BorderChunkText("TRC", "Right", "Center"));
    Define("Test/FallbackLasso", R"({"name": "FallbackLasso", "components": [{"type": "LassoChunk"}]})");
    Define("Test/FallbackBorder", BorderChunkText("FallbackBorder", "Center", "Center"));
    Define(
        "Test/LassoCenterFinish",
        R"({"name": "LassoCenterFinish", "position": [0, -20, 0], "components": [{"type": "FinishTrigger"}]})");
    for (const char* side : {"Left", "Center", "Right"})
      Define(std::string("Test/connectorLasso") + side, ConnectorText(std::string("connectorLasso") + side));
    for (const char* out : {"Left", "Center", "Right"})
      for (const char* in : {"Left", "Center", "Right"}) {
        // The output side of the upper chunk's name part comes first, then the input side:
        // connectorBorderLeftCenter has out Left and in Center. The two loops make nine templates,
        // one for each border connector field that MakeLevelsManager fills.
        const std::string name = std::string("connectorBorder") + out + in;
        Define("Test/" + name, ConnectorText(name));
      }
  }

  // The remote settings the kit hands out (over the defaults).
  static void UseRemoteSettings(const std::string& gameSettings) {
    // The argument is spliced in as the value of game_settings, so it must be a complete JSON
    // value. If the text is rejected the function returns here and the kit is not initialised.
    ASSERT_TRUE(Pluvio::LoadConfigText(R"({"game_settings":)" + gameSettings + "}"));
    Pluvio::init(PluvioConfig{"test-key", nullptr});
    Pluvio::CompleteInitialization();
  }

  // Level list given as the remote settings' JSON text.
  void UseLevels(const std::string& json) {
    // The text is captured by value, so the provider does not depend on the caller's string still
    // being alive when it is called.
    GameData::ForceCreateInstance([json]() -> std::optional<std::string> { return json; });
  }

  // A levels manager wired to the standard templates, on a new object of the test scene.
  LevelsManager* MakeLevelsManager() {
    // The object belongs to the test scene, so the caller must not delete the returned pointer.
    // Each path below has to match one given to Define in DefineStandardTemplates, or the
    // reference names a template that was not defined.
    LevelsManager* lm = rt.scene().CreateObject("LevelsManager")->AddComponent<LevelsManager>();
    lm->chunkedLevelBase = TemplateRef("Test/LevelBase");
    lm->fallbackLassoChunk = TemplateRef("Test/FallbackLasso");
    lm->fallbackBorderChunk = TemplateRef("Test/FallbackBorder");
    lm->finishes.lassoCenterFinish = TemplateRef("Test/LassoCenterFinish");
    lm->connectorLassoLeft = TemplateRef("Test/connectorLassoLeft");
    lm->connectorLassoCenter = TemplateRef("Test/connectorLassoCenter");
    lm->connectorLassoRight = TemplateRef("Test/connectorLassoRight");
    lm->connectorBorderLeftLeft = TemplateRef("Test/connectorBorderLeftLeft");
    lm->connectorBorderLeftCenter = TemplateRef("Test/connectorBorderLeftCenter");
    lm->connectorBorderLeftRight = TemplateRef("Test/connectorBorderLeftRight");
    lm->connectorBorderCenterLeft = TemplateRef("Test/connectorBorderCenterLeft");
    lm->connectorBorderCenterCenter = TemplateRef("Test/connectorBorderCenterCenter");
    lm->connectorBorderCenterRight = TemplateRef("Test/connectorBorderCenterRight");
    lm->connectorBorderRightLeft = TemplateRef("Test/connectorBorderRightLeft");
    lm->connectorBorderRightCenter = TemplateRef("Test/connectorBorderRightCenter");
    lm->connectorBorderRightRight = TemplateRef("Test/connectorBorderRightRight");
    return lm;
  }

  // Constructed with the fixture, so the runtime already exists when SetUp starts, and being
  // declared first it is destroyed after the analytics pointer.
  TestRuntime rt;
  std::shared_ptr<RecordingAnalytics> analytics;
};

}  // namespace cf::test
