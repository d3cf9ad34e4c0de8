// Tutorial hints in a level run by the game's own flow: the tracing hand (its path, its loop, its
// dotted trail, gone at the first stroke), a hand in a later chunk waiting for its chunk, a tap
// hint bound to its mechanic with a tracing hand chained behind it, the warning that steps aside
// for the settings panel, and hints that never take the finger's input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/core.h>

#include "engine/animation/Animator.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Lines.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/drawing/BorderDrawController.h"
#include "game/drawing/BorderDrawLogic.h"
#include "game/drawing/BorderObject.h"
#include "game/drawing/CountLinesController.h"
#include "game/mechanics/MechanicsFixture.h"
#include "game/mechanics/MechanicsRotator.h"
#include "game/tutorial/Tutor.h"
#include "game/tutorial/TutorDanger.h"
#include "game/tutorial/TutorRotator.h"
#include "game/tutorial/TutorialProgress.h"
#include "game/ui/LevelEnd.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"

namespace cf {
namespace {

constexpr float kY = test::MechanicsFixture::kChunkY;

// A tracing hand at chunk height 10 whose path runs from x -4 to 4 (a straight line, so that the
// hand's place along it is its x).
std::string TutorJson(const std::string& name = "Tutor", const std::string& extra = "") {
  return fmt::format(R"({{"template": "Templates/Tutorial/Tutor", "name": "{0}", "position": [0, 10, 0],
      "children": [{{"template": "Templates/Tutorial/Caption", "name": "Caption"}}],
      "overrides": {{".": {{"Tutor": {{"cicleTutorDuration": 2.0, "holdAtEnd": 0.5, "caption": "Caption"{1}}}}},
                    "P0": {{"position": [-4, 0, 0]}}, "P1": {{"position": [-1.5, 0, 0]}},
                    "P2": {{"position": [1.5, 0, 0]}}, "P3": {{"position": [4, 0, 0]}}}}}})",
                     name, extra);
}

// A balk at (0, 16) of the chunk turned by a rotator button at its middle, and a tap hint on it.
const char* kRotatorJson = R"({"name": "Balk", "position": [0, 16, 0], "components": [
      {"type": "Body2D", "bodyType": "Kinematic"}, {"type": "BoxCollider2D", "size": [6, 0.5]}],
      "children": [{"name": "Rotator", "position": [0, 0, -0.5], "components": [
        {"type": "CircleCollider2D", "radius": 0.8, "isTrigger": true},
        {"type": "MechanicsRotator", "currentType": "Reverse", "currentSide": "Right"}]}]})";
const char* kTapHintJson = R"({"template": "Templates/Tutorial/TutorRotator", "name": "TapHint",
      "position": [0, 16, 0], "overrides": {".": {"TutorRotator": {"tapObservable": "../Balk/Rotator"}}}})";

class TutorialTest : public test::MechanicsFixture {
 protected:
  // A borders-only level of `chunks` with the border drawing wired, so that strokes make lines and
  // tell the session that the player draws.
  void StartDrawingLevel(const std::vector<std::string>& chunks) {
    std::string names;
    for (const std::string& c : chunks) names += (names.empty() ? "\"" : ", \"") + c + "\"";
    UseLevels(fmt::format(R"({{"levels":[{{"lasso":"","borders":[{0}]}}]}})", names));
    MakeMainCamera(rt.scene(), Vec3(0, 12, -30), 24.0f);
    LevelsManager* lm = MakeLevelsManager();
    balls = rt.scene().CreateObject("BallsManager")->AddComponent<BallsManager>();
    balls->ballTemplate = TemplateRef("Templates/Balls/SmallBall");
    SceneObject* drawing = rt.scene().CreateObject("BorderDrawing");
    auto* logic = drawing->AddComponent<BorderDrawLogic>();
    logic->borderTemplate = TemplateRef("Templates/Drawing/Border");
    auto* controller = drawing->AddComponent<BorderDrawController>();
    controller->drawLogic = logic;
    gm = rt.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->levelsManager = lm;
    gm->ballsManager = balls;
    gm->borderDrawController = controller;
    gm->countLinesController = rt.scene().CreateObject("LinesCounter")->AddComponent<CountLinesController>();
    rt.Frames(2);
    session = gm->GetSessionData();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  }
  Vec3 HandAt(const Tutor* t) const { return t->hand->GetTransform().Position(); }
  static int Stretches(const TrailRenderer* trail) {
    int n = trail->PositionCount() > 0 ? 1 : 0;
    for (int i = 1; i < trail->PositionCount(); ++i) n += trail->StartsStretch(i) ? 1 : 0;
    return n;
  }
  int Lines() {
    std::vector<BorderObject*> all;
    rt.scene().FindComponentsOfType(all);
    return static_cast<int>(all.size());
  }
  // A chunk of two lines with a hand for each, the second chained behind the first.
  static void DefineTwoLineChunk(const std::string& key = "") {
    const std::string keyField = key.empty() ? "" : fmt::format(R"(, "tutorialKey": "{}")", key);
    Define(
        "Levels/Chunked/Border/TTwo",
        fmt::format(
            R"({{"name": "TTwo", "components": [{{"type": "BorderChunk", "linesCount": 2, "finishTrigger": "Finish"}}],
          "children": [{{"name": "Finish", "position": [0, -20, 0], "components": [{{"type": "FinishTrigger"}}]}}, {0}, {1}]}})",
            TutorJson("First", keyField), TutorJson("Second", R"(, "prevTutor": "../First")" + keyField)));
  }
  // The finger goes down and drags through `points` but stays down.
  void Press(const std::vector<Vec2>& points) {
    std::int64_t f = NextFrame();
    script->Down(f, ToScreen(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i) script->Drag(++f, ToScreen(points[i]));
    rt.Frames(static_cast<int>(points.size()));
  }
};

TEST_F(TutorialTest, TheHandTracesThePathAtConstantSpeedAndLoopsLeavingADottedTrail) {
  DefineChunk("TTut", {TutorJson()});
  StartDrawingLevel({"TTut"});
  Tutor* tutor = Find<Tutor>("Tutor");
  ASSERT_NE(tutor, nullptr);
  ASSERT_EQ(tutor->pathPoints.size(), 4u);
  EXPECT_EQ(tutor->pathPoints.front(), Vec3(-4, 10 + kY, 0));
  // The chunk is drawable from the start: the hand is out and on its way.
  EXPECT_TRUE(tutor->IsActive());
  EXPECT_TRUE(tutor->IsTracing());
  EXPECT_TRUE(tutor->hand->ActiveSelf());
  EXPECT_TRUE(tutor->caption->ActiveSelf());
  EXPECT_NEAR(HandAt(tutor).x, -4.0f, 0.3f);
  Seconds(0.5);
  EXPECT_NEAR(HandAt(tutor).x, -2.0f, 0.3f);
  Seconds(0.5);
  EXPECT_NEAR(HandAt(tutor).x, 0.0f, 0.3f);
  EXPECT_NEAR(HandAt(tutor).y, 10 + kY, 0.01f);
  // The dotted trail: the hand has left several stretches behind it, with gaps between.
  EXPECT_GE(Stretches(tutor->trail.Get()), 4);
  Seconds(1.0);
  EXPECT_NEAR(HandAt(tutor).x, 4.0f, 0.3f);
  Seconds(0.4);  // resting on the last point
  EXPECT_NEAR(HandAt(tutor).x, 4.0f, 0.01f);
  Seconds(0.3);  // and round again from the first
  EXPECT_TRUE(tutor->hand->ActiveSelf());
  EXPECT_LT(HandAt(tutor).x, -3.0f);
  // No stretch of trail spans the jump back to the start.
  const TrailRenderer* trail = tutor->trail.Get();
  for (int i = 0; i < trail->PositionCount(); ++i) EXPECT_LT(trail->GetPosition(i).x, -2.0f) << i;
}

TEST_F(TutorialTest, AStrokeRightThroughTheHandMidTraceIsDrawnAndRemovesTheHintForTheLevel) {
  DefineChunk("TTut", {TutorJson()});
  StartDrawingLevel({"TTut"});
  Tutor* tutor = Find<Tutor>("Tutor");
  Seconds(1.0);  // the hand is at the middle of the path
  const Vec2 hand(HandAt(tutor));
  EXPECT_EQ(Lines(), 0);
  Stroke({hand + Vec2(-3, 0), hand, hand + Vec2(3, 0)});
  // The hint took nothing from the finger: the line is there.
  EXPECT_EQ(Lines(), 1);
  EXPECT_FALSE(tutor->GetObject()->ActiveSelf());
  EXPECT_FALSE(tutor->hand->ActiveSelf());
  EXPECT_FALSE(tutor->IsTracing());
  Seconds(3.0);
  EXPECT_FALSE(tutor->GetObject()->ActiveSelf());
  EXPECT_FALSE(tutor->IsTracing());
}

TEST_F(TutorialTest, AHandOfTheSecondChunkWaitsUntilThatChunkIsDrawn) {
  DefineChunk("TPlain", {});
  DefineChunk("TTut", {TutorJson()});
  StartDrawingLevel({"TPlain", "TTut"});
  Tutor* tutor = Find<Tutor>("Tutor");
  ASSERT_NE(tutor, nullptr);
  Seconds(1.0);
  EXPECT_FALSE(tutor->IsActive());
  EXPECT_FALSE(tutor->hand->ActiveSelf());
  EXPECT_FALSE(tutor->caption->ActiveSelf());
  EXPECT_TRUE(tutor->GetObject()->ActiveSelf()) << "waiting, not gone";
  // The first chunk's balls fall, the next chunk is drawn: the hand starts there at once.
  Falling();
  rt.Frames(1);
  EXPECT_FALSE(tutor->IsActive());
  gm->OnBorderChunkWinConditionReached();
  gm->TranslationToNextBorderStageFinished();
  ASSERT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  EXPECT_TRUE(tutor->IsActive());
  EXPECT_TRUE(tutor->IsTracing());
  EXPECT_TRUE(tutor->hand->ActiveSelf());
  EXPECT_NEAR(HandAt(tutor).y, 10 + kY - 50.0f, 0.01f);
}

TEST_F(TutorialTest, AHandGoesWhenItsPhaseEndsWithoutAStrokeAndALassoHandWaitsForTheLasso) {
  DefineChunk("TTut", {TutorJson("Border"), TutorJson("Lasso", R"(, "forLassoPart": true)")});
  StartDrawingLevel({"TTut"});
  Tutor* border = Find<Tutor>("Border");
  Tutor* lasso = Find<Tutor>("Lasso");
  EXPECT_TRUE(border->IsTracing());
  EXPECT_FALSE(lasso->IsActive());
  EXPECT_FALSE(lasso->hand->ActiveSelf());
  Falling();
  rt.Frames(1);
  EXPECT_FALSE(border->GetObject()->ActiveSelf());
  // Draw again in the same chunk (never in play, but it shows that hidden is final).
  session->SetBorderPhaseState(BorderPhaseState::Draw);
  rt.Frames(1);
  EXPECT_FALSE(border->GetObject()->ActiveSelf());
  EXPECT_FALSE(border->IsTracing());
}

TEST_F(TutorialTest, AChainedHandWaitsForTheTapHintAndStartsTheMomentTheMechanicIsTouched) {
  DefineChunk("TTap", {kRotatorJson, kTapHintJson, TutorJson("Tutor", R"(, "prevTutor": "../TapHint")")});
  StartDrawingLevel({"TTap"});
  auto* tap = Find<TutorRotator>("TapHint");
  Tutor* tutor = Find<Tutor>("Tutor");
  auto* rotator = Find<MechanicsRotator>("Rotator");
  ASSERT_NE(tap, nullptr);
  ASSERT_NE(tutor, nullptr);
  EXPECT_TRUE(tap->IsActive());
  EXPECT_TRUE(tap->handHolder->ActiveSelf());
  // Active but waiting: its hand does not move.
  EXPECT_TRUE(tutor->IsActive());
  EXPECT_TRUE(tutor->IsWaitingForPrevTutor());
  EXPECT_FALSE(tutor->IsTracing());
  EXPECT_FALSE(tutor->hand->ActiveSelf());
  // The tap hand presses: after its first wait it shrinks towards half size and comes back.
  Seconds(0.75);
  const float pressed = tap->handHolder->GetTransform().LocalScale().x;
  EXPECT_LT(pressed, 0.7f);
  Seconds(0.4);
  EXPECT_GT(tap->handHolder->GetTransform().LocalScale().x, 0.9f);

  // A tap on the mechanic, right under the hand: the mechanic takes it (the hand is no target),
  // the tap hint is done and the tracing hand starts on that frame.
  SceneObject* balk = rotator->GetTransform().Parent()->GetObject();
  const Quat before = balk->GetTransform().LocalRotation();
  TapAt(Vec2(0, 16 + kY), 0);
  EXPECT_FALSE(tap->GetObject()->ActiveSelf());
  EXPECT_FALSE(tutor->IsWaitingForPrevTutor());
  EXPECT_TRUE(tutor->IsTracing());
  EXPECT_TRUE(tutor->hand->ActiveSelf());
  EXPECT_EQ(worldDowns, 0) << "the tap started no line";
  Seconds(0.5);
  EXPECT_NE(balk->GetTransform().LocalRotation(), before) << "the rotator turned";
  EXPECT_TRUE(tutor->IsTracing()) << "a tap is no stroke";
}

TEST_F(TutorialTest, ATapHintGoesWithItsChunksDrawingAndLetsGoOfItsMechanic) {
  DefineChunk("TTap", {kRotatorJson, kTapHintJson, TutorJson("Tutor", R"(, "prevTutor": "../TapHint")")});
  StartDrawingLevel({"TTap"});
  auto* tap = Find<TutorRotator>("TapHint");
  Tutor* tutor = Find<Tutor>("Tutor");
  // The player draws before touching the mechanic: the tracing hand was never shown and goes
  // with the end of the chunk's drawing, and so does the tap hint.
  Stroke({Vec2(-5, 4 + kY), Vec2(5, 4 + kY)});
  rt.Frames(1);
  ASSERT_FALSE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  EXPECT_FALSE(tap->GetObject()->ActiveSelf());
  EXPECT_FALSE(tutor->GetObject()->ActiveSelf());
  EXPECT_FALSE(tap->IsActive());
  EXPECT_FALSE(tutor->IsTracing());
}

TEST_F(TutorialTest, AHintWithoutARunningLevelOrPathDoesNothingAndSaysWhy) {
  // Outside a level (no game manager): nothing shows, nothing breaks.
  std::string err;
  const Template* t = TemplateLibrary::Load("Templates/Tutorial/Tutor", &err);
  ASSERT_NE(t, nullptr) << err;
  Tutor* tutor = Instantiate(*t, Vec3(0, 0, 0), Quat(1, 0, 0, 0))->GetComponent<Tutor>();
  rt.Frames(3);
  EXPECT_FALSE(tutor->IsActive());
  EXPECT_FALSE(tutor->hand->ActiveSelf());
  // One path point: the hand stays away instead of jumping on the spot.
  DefineChunk("TOne", {R"({"template": "Templates/Tutorial/Tutor", "name": "One", "position": [0, 10, 0],
      "overrides": {".": {"Tutor": {"tutorPoints": ["P0"]}}}})"});
  StartDrawingLevel({"TOne"});
  Tutor* one = Find<Tutor>("One");
  ASSERT_NE(one, nullptr);
  EXPECT_FALSE(one->IsTracing());
  EXPECT_FALSE(one->hand->ActiveSelf());
}

TEST_F(TutorialTest, TheHandOfTheSecondLineStartsWhenTheFirstStrokeEnds) {
  DefineTwoLineChunk();
  StartDrawingLevel({"TTwo"});
  Tutor* first = Find<Tutor>("First");
  Tutor* second = Find<Tutor>("Second");
  EXPECT_TRUE(first->IsTracing());
  EXPECT_TRUE(second->IsWaitingForPrevTutor());
  EXPECT_FALSE(second->hand->ActiveSelf());
  // The finger goes down: the first hand goes, the second waits for the finger to lift.
  Press({Vec2(-5, 4 + kY), Vec2(-2, 4 + kY), Vec2(0, 4 + kY)});
  EXPECT_FALSE(first->GetObject()->ActiveSelf());
  EXPECT_FALSE(second->IsTracing());
  script->Up(NextFrame(), ToScreen(Vec2(0, 4 + kY)));
  rt.Frames(1);
  ASSERT_TRUE(session->IsBorderPhaseState(BorderPhaseState::Draw)) << "one line left";
  EXPECT_TRUE(second->IsTracing());
  EXPECT_TRUE(second->hand->ActiveSelf());
  Stroke({Vec2(-5, -4 + kY), Vec2(5, -4 + kY)});
  EXPECT_FALSE(second->GetObject()->ActiveSelf());
}

TEST_F(TutorialTest, ALessonShownInAWonLevelIsNotShownAgainButALostOneIs) {
  DefineTwoLineChunk("lines");
  StartDrawingLevel({"TTwo"});
  // Lost (or restarted): nothing is learnt, the next run shows the hands again.
  LevelEnd::Report(LevelEnd::Outcome::Fail);
  EXPECT_FALSE(TutorialProgress::IsLearnt("lines"));
  LevelEnd::Report(LevelEnd::Outcome::Win);
  EXPECT_TRUE(TutorialProgress::IsLearnt("lines"));
  EXPECT_TRUE(SettingsStore::Instance().HasKey("TutorlinesDone"));
}

TEST_F(TutorialTest, ALearntLessonShowsNoHandAndAHandNeverShownLearnsNothing) {
  TutorialProgress::SetLearnt("lines");
  DefineTwoLineChunk("lines");
  DefineChunk("TPlain", {});
  DefineChunk("TLater", {TutorJson("Later", R"(, "tutorialKey": "later")")});
  StartDrawingLevel({"TTwo", "TLater"});
  Tutor* first = Find<Tutor>("First");
  Tutor* second = Find<Tutor>("Second");
  EXPECT_FALSE(first->GetObject()->ActiveSelf());
  EXPECT_FALSE(second->GetObject()->ActiveSelf());
  EXPECT_FALSE(second->IsTracing());
  // The hand of the second chunk was never out: winning now teaches nothing.
  LevelEnd::Report(LevelEnd::Outcome::Win);
  EXPECT_FALSE(TutorialProgress::IsLearnt("later"));
}

// The warning on the shipped game scene, whose settings panel covers the level.
class TutorDangerTest : public test::CoreFixture {
 protected:
  void StartGame() {
    SettingsStore::Instance().SetInt("LevelIndex", 0);
    Pluvio::Reset(PVStorage::Memory);
    Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
    Pluvio::CompleteInitialization();
    ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
    ASSERT_TRUE(rt.runtime.RunUntil(
        [&] { return GameManager::Instance() && GameManager::Instance()->GetSessionData(); }, 3.0));
    rt.Frames(2);
  }
};

TEST_F(TutorDangerTest,
       TheWarningPlaysWhileThePlayerMayDrawStepsAsideForTheSettingsPanelAndGoesAtTheFirstStroke) {
  StartGame();
  SessionData& session = *GameManager::Instance()->GetSessionData();
  ASSERT_TRUE(session.IsBorderPhaseState(BorderPhaseState::Draw));
  std::string err;
  const Template* t = TemplateLibrary::Load("Templates/Tutorial/TutorDanger", &err);
  ASSERT_NE(t, nullptr) << err;
  auto* warning = Instantiate(*t, Vec3(0, 0, 0), Quat(1, 0, 0, 0))->GetComponent<TutorDanger>();
  rt.Frames(2);
  ASSERT_TRUE(warning->IsActive());
  Animator* beat = warning->animator.Get();
  EXPECT_TRUE(beat->Enabled());
  EXPECT_TRUE(beat->GetObject()->ActiveInHierarchy());
  const float s0 = beat->GetTransform().LocalScale().x;
  rt.Frames(18);
  EXPECT_GT(beat->GetTransform().LocalScale().x, s0 * 1.1f) << "the beat plays";

  SettingsPanel* settings = GameManager::Instance()->GetUiManager()->GetSettingsPanel();
  ASSERT_NE(settings, nullptr);
  settings->Show();
  EXPECT_FALSE(warning->GetObject()->ActiveSelf());
  settings->CloseClick();
  rt.Frames(30);  // the panel's closing clip
  EXPECT_TRUE(warning->GetObject()->ActiveSelf());
  EXPECT_TRUE(warning->IsActive());

  session.SendInputEvent();
  EXPECT_FALSE(warning->GetObject()->ActiveSelf());
  settings->Show();
  settings->CloseClick();
  rt.Frames(30);
  EXPECT_FALSE(warning->GetObject()->ActiveSelf()) << "after the first stroke it stays hidden";
}

}  // namespace
}  // namespace cf
