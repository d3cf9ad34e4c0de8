// Border drawing as a finger does it: strokes in screen pixels through the camera and the event
// system, into lines, walls, hanging and falling bodies, and the lines count of the chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Joint2D.h"
#include "game/core/ChunkConnector.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/drawing/DrawingFixture.h"
#include "game/drawing/VolumeLineRenderer.h"

namespace cf {
namespace {

class BorderDrawingTest : public test::DrawingFixture {};

TEST_F(BorderDrawingTest, AQuickTapDrawsNothingAndCountsNothing) {
  StartChunk(3);
  int inputs = 0, ends = 0;
  Subscription drawInputSub = session->OnDrawInput.Subscribe([&] { ++inputs; });
  Subscription drawInputEndedSub = session->OnDrawInputEnded.Subscribe([&] { ++ends; });
  Press({Vec2(0, 0)});
  ASSERT_EQ(Borders().size(), 1u);
  EXPECT_TRUE(Borders()[0]->IsInitialized());
  Release(Vec2(0, 0));
  EXPECT_TRUE(Borders().empty());
  EXPECT_EQ(session->GetLevelLinesCount(), 3);
  EXPECT_EQ(counter->linesCount, 3);
  EXPECT_EQ(inputs, 1);
  EXPECT_EQ(ends, 1);
}

TEST_F(BorderDrawingTest, ADragOfOneAndAHalfAddsTwoPointsAndKeepsTheRestPending) {
  StartChunk(3);
  Press({Vec2(0, 0), Vec2(1.5f, 0)});
  BorderObject* border = logic->CurrentBorder();
  ASSERT_NE(border, nullptr);
  // The first point, the 4 start rounding points that came with the second, and the third.
  ASSERT_EQ(border->GetPointsAmount(), 7);
  EXPECT_NEAR(border->EdgePoints()[5].x, 0.6f, 1e-4f);
  EXPECT_NEAR(border->GetLastPoint().x, 1.2f, 1e-4f);
  DragTo(Vec2(1.79f, 0));  // 0.59 past the last point: still pending
  EXPECT_EQ(border->GetPointsAmount(), 7);
  DragTo(Vec2(1.81f, 0));
  EXPECT_EQ(border->GetPointsAmount(), 8);
  EXPECT_NEAR(border->GetLastPoint().x, 1.8f, 1e-4f);
  // The collision band follows every point; the tube goes on to the finger, 0.01 past the last.
  EXPECT_EQ(border->volumeRenderer->VertexCount(), 4 * 8 * 8);
  EXPECT_EQ(border->Outline().size(), 16u);
  EXPECT_EQ(border->ActiveColliderCount(), 1);
  Release(Vec2(1.81f, 0));
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
}

// A gesture cut short by switching the drawing off ends like a lifted finger, while its run lives.
TEST_F(BorderDrawingTest, AGestureCutShortEndsLikeALiftedFinger) {
  StartChunk(3);
  Press({Vec2(0, 0), Vec2(1.5f, 0)});
  ASSERT_TRUE(logic->IsDrawing());
  controller->GetObject()->SetActive(false);
  EXPECT_FALSE(logic->IsDrawing());
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
}

// The session goes with its game manager; a gesture cut short after that finishes nothing and
// reads nothing of the run that is gone (the controller holds the session weakly).
TEST_F(BorderDrawingTest, AGestureCutShortAfterItsRunHasGoneFinishesNothing) {
  StartChunk(3);
  Press({Vec2(0, 0), Vec2(1.5f, 0)});
  ASSERT_TRUE(logic->IsDrawing());
  DestroyImmediate(gm->GetObject());
  session = nullptr;
  controller->GetObject()->SetActive(false);
  EXPECT_TRUE(logic->IsDrawing()) << "the line is left as it was";
}

TEST_F(BorderDrawingTest, AStrokeJustOverOneStepBecomesACountedWall) {
  StartChunk(3);
  Stroke({Vec2(0, 0), Vec2(0.61f, 0)});
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* border = Borders()[0];
  // 2 drawn points, 4 rounding points at each end.
  EXPECT_EQ(border->GetPointsAmount(), 10);
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
  EXPECT_FALSE(logic->IsDrawing());
}

TEST_F(BorderDrawingTest, TheCollisionBandIsBuiltInRunsAndANewPointRebuildsOnlyTheLast) {
  StartChunk(3);
  std::string err;
  BorderObject* border =
      Instantiate(*TemplateLibrary::Load("Templates/Drawing/Border", &err))->GetComponent<BorderObject>();
  border->Init(Vec2(-8, 0));
  for (int i = 0; i < 36; ++i) border->AddPoint(Vec2(-8.0f + 0.6f * i, std::sin(0.3f * i)));
  const int n = border->GetPointsAmount();  // 40: 36 and the 4 start rounding points
  ASSERT_EQ(n, 40);
  EXPECT_EQ(border->ActiveColliderCount(), 3);  // 39 segments in runs of 16
  // The runs share their joint points: 2 x 17 + 2 x 17 + 2 x 8 vertices.
  std::vector<PolygonCollider2D*> colliders;
  border->GetObject()->GetComponents(colliders);
  ASSERT_EQ(colliders.size(), 3u);
  EXPECT_EQ(colliders[0]->Points().size(), 34u);
  EXPECT_EQ(colliders[2]->Points().size(), 16u);
  EXPECT_EQ(colliders[0]->Points().front(), border->Outline().front());
  EXPECT_EQ(colliders[1]->Points().front(), border->Outline()[16]);
  const std::vector<Vec2> firstRun = colliders[0]->Points();
  const std::vector<Vec2> secondRun = colliders[1]->Points();
  border->AddPoint(Vec2(14, 1));
  EXPECT_EQ(colliders[0]->Points(), firstRun);
  EXPECT_EQ(colliders[1]->Points(), secondRun);
  EXPECT_EQ(colliders[2]->Points().size(), 18u);
  // Balls meet the band anywhere along it.
  Physics2D::SyncTransforms();
  for (int i = 0; i < n; i += 3) {
    const Vec2 p = border->EdgePoints()[static_cast<std::size_t>(i)];
    EXPECT_NE(Physics2D::OverlapPoint(p + Vec2(0, 0.2f), Layers::Mask(Layers::NameToLayer("Border"))),
              nullptr)
        << i;
  }
  border->CutWithoutEffect(10);
  EXPECT_EQ(border->ActiveColliderCount(), 1);
  border->CutWithoutEffect(1);
  EXPECT_EQ(border->ActiveColliderCount(), 0);
}

TEST_F(BorderDrawingTest, StartRoundingPointsTakeAQuarterOfTheFirstStepAtMost0_15) {
  StartChunk(3);
  struct Case {
    float length;
    float expected[4];
  };
  const Case cases[] = {{0.6f, {0.09f, 0.18f, 0.27f, 0.36f}}, {2.0f, {0.15f, 0.3f, 0.45f, 0.6f}}};
  for (const Case& c : cases) {
    std::string err;
    SceneObject* o = Instantiate(*TemplateLibrary::Load("Templates/Drawing/Border", &err));
    BorderObject* border = o->GetComponent<BorderObject>();
    border->Init(Vec2(1, 1));
    border->AddPoint(Vec2(1, 1));
    border->AddPoint(Vec2(1, 1 + c.length));
    ASSERT_EQ(border->GetPointsAmount(), 6);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(border->EdgePoints()[static_cast<std::size_t>(i + 1)].y - 1.0f, c.expected[i], 1e-5f)
          << c.length;
      EXPECT_FLOAT_EQ(border->EdgePoints()[static_cast<std::size_t>(i + 1)].x, 1.0f);
    }
    // The end gets the same treatment when the line is finished: equal short steps to its end.
    border->FinalizeBorder();
    ASSERT_EQ(border->GetPointsAmount(), 10);
    const auto& p = border->EdgePoints();
    EXPECT_FLOAT_EQ(p.back().y, 1 + c.length);
    for (int i = 5; i < 9; ++i)
      EXPECT_LT(p[static_cast<std::size_t>(i)].y, p[static_cast<std::size_t>(i + 1)].y);
    Destroy(o);
  }
}

TEST_F(BorderDrawingTest, InitialisingTwiceOnlyLogs) {
  StartChunk(3);
  std::string err;
  BorderObject* border =
      Instantiate(*TemplateLibrary::Load("Templates/Drawing/Border", &err))->GetComponent<BorderObject>();
  border->Init(Vec2(0, 0));
  LogCapture log;
  border->Init(Vec2(5, 5));
  EXPECT_TRUE(log.Contains("Border object has already been initialized", LogLevel::Error));
  EXPECT_EQ(border->GetTouchDownPos(), Vec2(0, 0));
}

TEST_F(BorderDrawingTest, AStrokeIntoAWallShowsTheRefusedStretchAndLongOnesAreCancelled) {
  for (bool cancelSwitch : {true, false}) {
    SCOPED_TRACE(cancelSwitch ? "switch on" : "switch off");
    rt.runtime.NewScene("Test");
    UseRemoteSettings(cancelSwitch ? "{}" : R"({"cancelBorderInRestrictedZone": 0})");
    StartChunk(3);
    Box("Wall", Vec2(3, 0), Vec2(1, 6));
    Press({Vec2(-2, 0), Vec2(0, 0), Vec2(2, 0), Vec2(8.5f, 0)});
    BorderObject* border = logic->CurrentBorder();
    ASSERT_NE(border, nullptr);
    EXPECT_NEAR(border->GetLastPoint().x, 2.2f, 1e-3f);  // the last point before the wall
    EXPECT_TRUE(border->IsCurrentPointDisabled());
    EXPECT_NEAR(border->EvalDisabledLineDist(), 6.3f, 1e-3f);
    EXPECT_GT(border->disableVolumeRenderer->VertexCount(), 0);
    Release(Vec2(8.5f, 0));
    if (cancelSwitch) {
      EXPECT_TRUE(Borders().empty());
      EXPECT_EQ(session->GetLevelLinesCount(), 3);
    } else {
      ASSERT_EQ(Borders().size(), 1u);
      EXPECT_EQ(session->GetLevelLinesCount(), 2);
      EXPECT_EQ(Borders()[0]->disableVolumeRenderer->VertexCount(), 0);
    }
  }
}

TEST_F(BorderDrawingTest, ARefusedLineGoesOnOnceTheFingerPathIsClear) {
  StartChunk(3);
  Box("Wall", Vec2(3, 0), Vec2(1, 6));
  Press({Vec2(0, 0), Vec2(1.3f, 0), Vec2(4.2f, 0)});
  BorderObject* border = logic->CurrentBorder();
  ASSERT_NE(border, nullptr);
  EXPECT_TRUE(border->IsCurrentPointDisabled());
  EXPECT_NEAR(border->GetLastPoint().x, 2.4f, 1e-3f);
  EXPECT_NEAR(border->EvalDisabledLineDist(), 1.8f, 1e-3f);
  DragTo(Vec2(1.2f, 3.0f));  // up and away from the wall
  EXPECT_FALSE(border->IsCurrentPointDisabled());
  EXPECT_GT(border->GetLastPoint().y, 2.0f);
  Release(Vec2(1.2f, 3.0f));
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
}

TEST_F(BorderDrawingTest, WhatMayBeDrawnOver) {
  StartChunk(3);
  struct Case {
    const char* layer;
    bool trigger;
    bool allowed;
  };
  const Case cases[] = {
      {"AllowDrawingLayer", false, true},
      {"AllowDrawingLayer", true, true},
      {"NotDrawingMask", true, false},
      {"NotDrawingMask", false, false},
      {"Default", false, false},
      {"Default", true, true},
      {"SmallBall0", false, true},
      {"IgnoringBalls2", false, true},
      {"Border", false, true},
      {"Anchor", false, true},
  };
  for (const Case& c : cases) {
    SceneObject* box = Box("Zone", Vec2(0, 5), Vec2(2, 2), c.layer, c.trigger);
    Physics2D::SyncTransforms();
    EXPECT_EQ(logic->CheckPointAllowed(Vec2(0, 5)), c.allowed)
        << c.layer << (c.trigger ? " trigger" : " solid");
    EXPECT_EQ(logic->CheckDirectionAllowed(Vec2(-3, 5), Vec2(3, 5)), c.allowed)
        << c.layer << (c.trigger ? " trigger" : " solid");
    DestroyImmediate(box);
  }
  EXPECT_TRUE(logic->CheckDirectionAllowed(Vec2(-3, 5), Vec2(-3, 5)));
}

TEST_F(BorderDrawingTest, AStrokeStartedOnAButtonBeginsWhereTheFingerLeavesIt) {
  StartChunk(3);
  SceneObject* button = Box("Button", Vec2(0, 0), Vec2(2, 2), "Default", true);
  button->SetTag("InteractiveButton");
  Press({Vec2(0, 0), Vec2(0.5f, 0), Vec2(1.2f, 0)});
  BorderObject* border = logic->CurrentBorder();
  ASSERT_NE(border, nullptr);
  EXPECT_FALSE(border->IsInitialized());
  DragTo(Vec2(2.0f, 0));
  EXPECT_TRUE(border->IsInitialized());
  EXPECT_NEAR(border->EdgePoints().front().x, 2.0f, 1e-4f);
  DragTo(Vec2(3.5f, 0));
  Release(Vec2(3.5f, 0));
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
}

TEST_F(BorderDrawingTest, ReachingAFreeAnchorFinishesTheLineWhileTheFingerIsDown) {
  StartChunk(3);
  Anchor* a = MakeAnchor(Vec2(-3, 2));
  Anchor* b = MakeAnchor(Vec2(3, 2));
  Press({Vec2(-3, 2), Vec2(-1, 2), Vec2(1, 2), Vec2(2.2f, 2.1f)});
  EXPECT_FALSE(logic->IsDrawing());
  EXPECT_TRUE(controller->IsProcessingTouches());  // the finger is still down
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* border = Borders()[0];
  EXPECT_EQ(border->GetStartAnchor(), a);
  EXPECT_EQ(border->GetEndAnchor(), b);
  EXPECT_EQ(border->EdgePoints().front(), a->Position2D());
  EXPECT_EQ(border->EdgePoints().back(), b->Position2D());
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
  // Between two anchors the line is a fixed wall and both pins shrink.
  EXPECT_TRUE(border->rb->IsStatic());
  for (Anchor* anchor : {a, b}) {
    EXPECT_EQ(anchor->GetState(), Anchor::State::Used);
    EXPECT_FLOAT_EQ(anchor->circleCollider->Radius(), 0.2f);
    EXPECT_FALSE(anchor->joint->Enabled());
  }
  // The rest of the gesture draws nothing.
  DragTo(Vec2(-2, -3));
  Release(Vec2(-2, -3));
  EXPECT_EQ(Borders().size(), 1u);
  EXPECT_EQ(session->GetLevelLinesCount(), 2);
}

// A line end snaps to a free anchor when the snap circle (the line's half-width 0.4 times the
// remote multiplier, 3 by default: 1.2) touches the anchor's collider (0.5 while free): up to 1.7
// from the anchor's centre, whether the line starts or ends there.
TEST_F(BorderDrawingTest, AnchorsCatchLineEndsUpTo1_7FromTheirCentre) {
  StartChunk(10);
  struct Case {
    float distance;
    bool snaps;
  };
  const Case cases[] = {{0.0f, true}, {1.2f, true}, {1.65f, true}, {1.75f, false}, {2.5f, false}};
  // Side by side across the screen (9 units either side of the centre).
  float x = -8.0f;
  for (const Case& c : cases) {
    Anchor* anchor = MakeAnchor(Vec2(x, 4));
    rt.Frames(1);
    // A line starting that far below the pin, and one ending that far beside it.
    Press({Vec2(x, 4.0f - c.distance)});
    EXPECT_EQ(anchor->GetState() == Anchor::State::UsedInDraw, c.snaps) << "start at " << c.distance;
    Release(Vec2(x, 4.0f - c.distance));
    ASSERT_EQ(anchor->GetState(), Anchor::State::Free);
    Press({Vec2(x + c.distance, -4), Vec2(x + c.distance, -1), Vec2(x + c.distance, 2.0f),
           Vec2(x + c.distance, 4.0f)});
    EXPECT_EQ(anchor->GetState() == Anchor::State::Used, c.snaps) << "end at " << c.distance;
    EXPECT_EQ(logic->IsDrawing(), !c.snaps) << "end at " << c.distance;
    Release(Vec2(x + c.distance, 4.0f));
    x += 3.5f;
  }
}

TEST_F(BorderDrawingTest, ACancelledLineSetsItsAnchorFreeAgain) {
  StartChunk(3);
  Anchor* a = MakeAnchor(Vec2(-3, 2));
  Press({Vec2(-3, 2)});
  EXPECT_EQ(a->GetState(), Anchor::State::UsedInDraw);
  Release(Vec2(-3, 2));  // a tap: cleared
  EXPECT_EQ(a->GetState(), Anchor::State::Free);
  EXPECT_FLOAT_EQ(a->circleCollider->Radius(), 0.5f);
  EXPECT_EQ(session->GetLevelLinesCount(), 3);
}

TEST_F(BorderDrawingTest, ALineEndingOnAnAnchorHangsFromItAnchoredEndFirst) {
  StartChunk(3);
  Anchor* b = MakeAnchor(Vec2(3, 2));
  Stroke({Vec2(-3, 2), Vec2(0, 2), Vec2(2.0f, 2)});
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* border = Borders()[0];
  EXPECT_EQ(border->GetEndAnchor(), b);
  EXPECT_EQ(border->GetStartAnchor(), nullptr);
  EXPECT_TRUE(border->rb->IsDynamic());
  EXPECT_EQ(border->EdgePoints().front(), b->Position2D());
  EXPECT_TRUE(b->joint->Enabled());
  EXPECT_EQ(b->joint->ConnectedBody(), border->rb.Get());
  // The anchored end stays at the pin while the free end swings down below it.
  float lowest = 10.0f;
  for (int i = 0; i < 40; ++i) {
    StepPhysics(5);
    const Vec3 anchored = border->GetTransform().TransformPoint(Vec3(border->EdgePoints().front(), 0));
    const Vec3 free = border->GetTransform().TransformPoint(Vec3(border->EdgePoints().back(), 0));
    ASSERT_NEAR(anchored.x, 3.0f, 0.05f);
    ASSERT_NEAR(anchored.y, 2.0f, 0.05f);
    lowest = std::min(lowest, free.y);
  }
  EXPECT_LT(lowest, -2.0f);
}

TEST_F(BorderDrawingTest, AFreeLineOfLengthSixFallsWithMassThree) {
  StartChunk(3);
  Stroke({Vec2(-3, 4), Vec2(3.3f, 4)});
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* border = Borders()[0];
  EXPECT_NEAR(border->Length(), 6.0f, 1e-3f);
  EXPECT_TRUE(border->rb->IsDynamic());
  EXPECT_NEAR(border->rb->Mass(), 3.0f, 1e-3f);
  const float y0 = border->GetTransform().Position().y;
  StepPhysics(25);
  EXPECT_LT(border->GetTransform().Position().y, y0 - 0.5f);
}

TEST_F(BorderDrawingTest, CuttingAFreeLineTakesTheShorterEnd) {
  StartChunk(3);
  struct Case {
    bool nearStart;
  };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.nearStart ? "near the start" : "near the end");
    Stroke({Vec2(-3, 4), Vec2(3.3f, 4)});
    BorderObject* border = Borders().back();
    const std::vector<Vec2> before = border->EdgePoints();
    const int n = static_cast<int>(before.size());
    const int at = c.nearStart ? 3 : n - 3;
    const Vec3 cut = border->GetTransform().TransformPoint(Vec3(before[static_cast<std::size_t>(at)], 0));
    border->CutBorder(Vec2(cut));
    const auto& after = border->EdgePoints();
    if (c.nearStart) {
      // Points 0 and 1 went; the list now runs from the end.
      EXPECT_EQ(static_cast<int>(after.size()), n - 2);
      for (const Vec2& p : after) EXPECT_GE(p.x, before[2].x - 1e-5f);
    } else {
      EXPECT_EQ(static_cast<int>(after.size()), n - 4);
      for (const Vec2& p : after) EXPECT_LE(p.x, before[static_cast<std::size_t>(n - 5)].x + 1e-5f);
    }
    EXPECT_EQ(border->Outline().size(), 2 * after.size());
    EXPECT_EQ(border->volumeRenderer->VertexCount(), 4 * 8 * static_cast<int>(after.size() - 1));
    rt.Frames(3);  // the cut effect runs over the removed part
    Destroy(border->GetObject());
    rt.Frames(1);
  }
}

TEST_F(BorderDrawingTest, ABorderHeldAtBothEndsSplitsOnceIntoTwoHangingPieces) {
  StartChunk(3);
  Anchor* a = MakeAnchor(Vec2(-3, 2));
  Anchor* b = MakeAnchor(Vec2(3, 2));
  Press({Vec2(-3, 2), Vec2(0, 2), Vec2(2.2f, 2)});
  Release(Vec2(2.2f, 2));
  ASSERT_EQ(Borders().size(), 1u);
  BorderObject* wall = Borders()[0];
  const int n = wall->GetPointsAmount();
  const Vec2 middle = wall->EdgePoints()[static_cast<std::size_t>(n / 2)];
  wall->CutBorder(middle);
  std::vector<BorderObject*> pieces = Borders();
  ASSERT_EQ(pieces.size(), 2u);
  BorderObject* clone = pieces[0] == wall ? pieces[1] : pieces[0];
  EXPECT_TRUE(wall->rb->IsDynamic());
  EXPECT_TRUE(clone->rb->IsDynamic());
  EXPECT_TRUE(wall->IsHalfCut());
  EXPECT_TRUE(clone->IsHalfCut());
  EXPECT_EQ(wall->GetStartAnchor(), a);
  EXPECT_EQ(wall->GetEndAnchor(), nullptr);
  EXPECT_EQ(clone->GetEndAnchor(), b);
  EXPECT_EQ(clone->GetStartAnchor(), nullptr);
  EXPECT_EQ(a->joint->ConnectedBody(), wall->rb.Get());
  EXPECT_EQ(b->joint->ConnectedBody(), clone->rb.Get());
  // The pin's piece keeps the points before the cut, the clone the rest.
  EXPECT_EQ(wall->GetPointsAmount() + clone->GetPointsAmount(), n);
  EXPECT_EQ(wall->GetPointsAmount(), n / 2 - 1);
  EXPECT_EQ(clone->EdgePoints().front(), b->Position2D());  // anchored end first
  EXPECT_GT(clone->volumeRenderer->VertexCount(), 0);

  wall->CutBorder(middle);
  clone->CutBorder(middle);
  EXPECT_EQ(Borders().size(), 2u);
  StepPhysics(30);
  // Both pieces hang from their pins.
  const Vec3 wallEnd = wall->GetTransform().TransformPoint(Vec3(wall->EdgePoints().front(), 0));
  EXPECT_NEAR(wallEnd.x, -3.0f, 0.1f);
  EXPECT_NEAR(wallEnd.y, 2.0f, 0.1f);
}

TEST_F(BorderDrawingTest, TheLastAllowedLineOpensTheLatch) {
  StartChunk(1);
  const ChunkInfo* chunk = session->GetCurrentChunkInfo();
  ASSERT_NE(chunk, nullptr);
  ChunkConnector* connector = chunk->ConnectorIn.Get();
  ASSERT_NE(connector, nullptr);
  Ref<SceneObject> latch = connector->ballsLatch;
  ASSERT_TRUE(latch);
  std::vector<BorderPhaseState> states;
  Subscription borderPhaseStateChangedSub =
      session->OnBorderPhaseStateChanged.Subscribe([&](BorderPhaseState s) { states.push_back(s); });
  Stroke({Vec2(-2, 0), Vec2(2, 0)});
  EXPECT_EQ(session->GetLevelLinesCount(), 0);
  EXPECT_FALSE(latch);
  // The balls fall (with no balls in this level the result controller calls it lost right after).
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), BorderPhaseState::BallsFalling);
  EXPECT_FALSE(session->IsBorderPhaseState(BorderPhaseState::Draw));
  // No more lines in this chunk.
  Stroke({Vec2(-2, -3), Vec2(2, -3)});
  EXPECT_EQ(Borders().size(), 1u);
}

// The game scene goes (a reload, or the program ends) while a finger is still drawing: the game
// manager, and the session it owns, may go first; the cut-short line must not reach for them.
TEST_F(BorderDrawingTest, TheSceneGoingMidStrokeLeavesTheGoneSessionAlone) {
  StartChunk(1);
  Press({Vec2(-2, 0), Vec2(0, 0), Vec2(2, 0)});
  ASSERT_EQ(Borders().size(), 1u);
  DestroyImmediate(gm->GetObject());
  gm = nullptr;
  session = nullptr;
  rt.runtime.NewScene("Empty");
  SUCCEED();
}

}  // namespace
}  // namespace cf
