// The lines counter and its attention animation, drawing hints and trajectory markers.
#include <gtest/gtest.h>

#include "engine/render/Lines.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "game/core/GameData.h"
#include "game/drawing/DrawingFixture.h"
#include "game/drawing/Hint.h"
#include "game/drawing/TiledQuad.h"
#include "game/drawing/TrajectoryObject.h"

namespace cf {
namespace {

// Checks the drawing aids in a played level of one border chunk: the lines counter, the hint hand
// and the trajectory marker. A fixture test calls StartChunk first, because that creates the level
// and fills in the counter, then uses its class's helper to build the panel or instantiate the
// template under test. Time moves only through rt.Frames, and the frame counts take 60 frames as
// one second. The last test needs no level: it uses a runtime of its own to check meshes whose
// texture coordinates follow their size.
class DrawingHelpersTest : public test::DrawingFixture {
 protected:
  // A counter panel anchored to the top-right corner of a canvas.
  RectTransform* MakeCounterPanel() {
    SceneObject* canvasObj = rt.scene().CreateObject("Canvas");
    canvasObj->AddComponent<RectTransform>();
    canvas = canvasObj->AddComponent<Canvas>();
    canvas->SetScreen(Vec2(540, 960), UiRect{0, 0, 540, 960});
    SceneObject* panel = rt.scene().CreateObject("Panel", &canvasObj->GetTransform());
    auto* rect = panel->AddComponent<RectTransform>();
    // With both anchors on one corner, anchoredPosition is an offset from that corner, here 120 to
    // the left and 90 down.
    rect->anchorMin = rect->anchorMax = Vec2(1, 1);
    rect->anchoredPosition = Vec2(-120, -90);
    SceneObject* label = rt.scene().CreateObject("Count", &panel->GetTransform());
    label->AddComponent<RectTransform>();
    // The counter is null until StartChunk has run, so this helper must be called after it.
    counter->countText = label->AddComponent<Text>();
    counter->textHolder = panel;
    return rect;
  }
  Canvas* canvas = nullptr;
};

TEST_F(DrawingHelpersTest, TheCounterShowsTheLinesLeft) {
  StartChunk(3);
  MakeCounterPanel();
  // The label was attached after the level's first frame, so it is filled by hand once. The stroke
  // below must then update it without another call.
  counter->RefreshText();
  EXPECT_EQ(counter->countText->text, "3");
  Stroke({Vec2(-2, 0), Vec2(2, 0)});
  EXPECT_EQ(counter->countText->text, "2");
  EXPECT_EQ(counter->linesCount, 2);
}

TEST_F(DrawingHelpersTest, TheAttentionAnimationPopsTwiceTheFirstTimeAndReturnsToItsPlace) {
  // HasInst comes first so that Inst() is not called when there is no game data yet. The flag has
  // to be clear here, or finding it set after StartChunk would prove nothing.
  ASSERT_FALSE(GameData::HasInst() && GameData::Inst().HasLinesCounterTutorShown());
  StartChunk(3);
  // The chunk's first Draw state showed the counter, and from now on the hint counts as seen.
  EXPECT_TRUE(GameData::Inst().HasLinesCounterTutorShown());
  RectTransform* rect = MakeCounterPanel();
  canvas->UpdateLayout();
  // Both positions are taken before the animation moves the panel, to compare with where it ends
  // up.
  const Vec2 home = rect->anchoredPosition;
  const Vec2 homeScreen = rect->ScreenPosition();

  // Passing false gives the two pops of a first showing, even though the flag is already set by
  // now.
  counter->ShowTextHolderWithAnimation(false);
  EXPECT_EQ(rect->anchorMin, Vec2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(rect->GetTransform().LocalScale().x, 0.0f);
  rt.Frames(30);  // half way up the first pop
  EXPECT_GT(rect->GetTransform().LocalScale().x, 1.0f);
  // Together with the 30 frames above this makes 121, one frame past the end of the second pop.
  rt.Frames(60 * 2 - 30 + 1);  // two pops of 1 s
  EXPECT_EQ(rect->anchorMin, Vec2(1, 1));
  EXPECT_NEAR(rect->GetTransform().LocalScale().x, 1.0f, 1e-5f);
  // Anchors back in place without a jump: the panel is still in the middle of the screen.
  EXPECT_NEAR(rect->ScreenPosition().x, 270.0f, 1.0f);
  // Half a second for the panel to travel from the middle of the screen back to its corner.
  rt.Frames(30);
  EXPECT_NEAR(rect->anchoredPosition.x, home.x, 1e-3f);
  EXPECT_NEAR(rect->anchoredPosition.y, home.y, 1e-3f);
  EXPECT_NEAR(rect->ScreenPosition().x, homeScreen.x, 1e-2f);
  EXPECT_FALSE(counter->IsAnimating());

  // Seen before: one pop only.
  counter->OnBorderPhaseStateChanged(BorderPhaseState::Draw);
  // One frame more than a single pop. A second pop would still hold the anchors at the centre, so
  // finding them at the corner shows there was only one.
  rt.Frames(61);
  EXPECT_EQ(rect->anchorMin, Vec2(1, 1));
  // Lets the return to the corner finish, so that the IsAnimating check below cannot see the tail
  // of this animation.
  rt.Frames(30);
  // With one line left: no animation at all.
  counter->linesCount = 1;
  counter->OnBorderPhaseStateChanged(BorderPhaseState::Draw);
  EXPECT_FALSE(counter->IsAnimating());
  EXPECT_TRUE(counter->textHolder->ActiveSelf());
  counter->OnBorderPhaseStateChanged(BorderPhaseState::BallsFalling);
  EXPECT_FALSE(counter->textHolder->ActiveSelf());
  counter->OnBorderPhaseStateChanged(BorderPhaseState::Success);
  EXPECT_FALSE(counter->textHolder->ActiveSelf());
}

class HintTest : public test::DrawingFixture {
 protected:
  Hint* MakeHint() {
    std::string err;
    const Template* t = TemplateLibrary::Load("Templates/Drawing/Hint", &err);
    EXPECT_NE(t, nullptr) << err;
    SceneObject* o = Instantiate(*t, Vec3(0, 3, 0), Quat(1, 0, 0, 0));
    return o->GetComponent<Hint>();
  }
};

TEST_F(HintTest, TheHandTracesThePathAfterFiveSecondsAgainAndAgain) {
  StartChunk(3);
  Hint* hint = MakeHint();
  ASSERT_EQ(hint->pathPoints.size(), 4u);
  EXPECT_EQ(hint->pathPoints.front(), Vec3(-3, 3, 0));
  SceneObject* hand = hint->hand.Get();
  // 298 frames, just under five seconds; the three frames after the check bring it to 301, just
  // over.
  rt.Frames(60 * 5 - 2);
  EXPECT_FALSE(hand->ActiveSelf());
  rt.Frames(3);
  EXPECT_TRUE(hand->ActiveSelf());
  EXPECT_TRUE(hint->IsTracing());
  rt.Frames(60);  // half way: the hand is between the middle points, below the ends
  EXPECT_NEAR(hand->GetTransform().Position().x, 0.0f, 0.5f);
  EXPECT_LT(hand->GetTransform().Position().y, 3.0f);
  // That is 422 frames in all. The trace that began near frame 300 takes about two seconds, so a
  // new one is only a couple of frames old and the hand is still close to its first point at x =
  // -3.
  rt.Frames(61);  // a new trace began from the first point
  EXPECT_TRUE(hint->IsTracing());
  EXPECT_LT(hand->GetTransform().Position().x, -2.0f);
}

TEST_F(HintTest, DrawingBeforeTheHintHidesItForGood) {
  StartChunk(3);
  Hint* hint = MakeHint();
  rt.Frames(60);
  // The stroke runs at y = -4, far from the hint at y = 3: any drawn line dismisses the hint, not
  // just one along its path.
  Stroke({Vec2(-2, -4), Vec2(2, -4)});
  EXPECT_FALSE(hint->GetObject()->ActiveSelf());
  // Longer than the five-second wait, so a timer still running on the hidden hint would show
  // itself.
  rt.Frames(60 * 6);
  EXPECT_FALSE(hint->hand->ActiveSelf());
  EXPECT_FALSE(hint->IsTracing());
}

TEST_F(HintTest, TheHintWaitsInRealTime) {
  StartChunk(3);
  Hint* hint = MakeHint();
  Time::SetTimeScale(0.25f);
  // 302 frames are just over five real seconds but only about 1.26 seconds of scaled time, so a
  // hand that is showing cannot have waited on the scaled clock.
  rt.Frames(60 * 5 + 2);
  Time::SetTimeScale(1.0f);
  EXPECT_TRUE(hint->hand->ActiveSelf());
}

class TrajectoryTest : public test::DrawingFixture {
 protected:
  TrajectoryObject* Launch(Vec2 from) {
    std::string err;
    const Template* t = TemplateLibrary::Load("Templates/Drawing/Trajectory", &err);
    EXPECT_NE(t, nullptr) << err;
    return Instantiate(*t, Vec3(from, 0), Quat(1, 0, 0, 0))->GetComponent<TrajectoryObject>();
  }
};

TEST_F(TrajectoryTest, AMarkerFliesThroughTriggersAndStopsAtTheFirstSolidBody) {
  StartChunk(3);
  Box("Fan", Vec2(0, 3), Vec2(4, 1), "Default", true);
  Box("Ceiling", Vec2(0, 8), Vec2(4, 1));
  // Held by Ref because the marker is destroyed during the test; the Ref then tests false, where a
  // raw pointer would dangle.
  Ref<TrajectoryObject> marker = Launch(Vec2(0, 0));
  const float speed = marker->speed;
  rt.Frames(30);
  ASSERT_TRUE(marker);
  // Half a second of flight at constant speed, give or take the distance covered in one frame.
  EXPECT_NEAR(marker->GetTransform().Position().y, speed * 0.5f, speed / 60.0f + 1e-3f);
  rt.Frames(60);
  EXPECT_FALSE(marker);
}

TEST_F(TrajectoryTest, TheGunHidingItsTrajectoryRemovesTheMarker) {
  StartChunk(3);
  SceneObject* gunObj = rt.scene().CreateObject("Gun");
  // A plain Body2D plays the gun, as the listener only asks for a component. The event is a local
  // of the test, so it outlives the gun object.
  Component* gun = gunObj->AddComponent<Body2D>();
  Event<> hide;
  Ref<TrajectoryObject> marker = Launch(Vec2(0, 0));
  marker->SetHideListener(gun, hide);
  rt.Frames(2);
  hide.Raise();
  rt.Frames(1);
  EXPECT_FALSE(marker);
  // The marker took its handler off the event on its way out.
  EXPECT_TRUE(hide.Empty());
  // A gun gone before its marker: the marker does not reach back into it.
  Ref<TrajectoryObject> second = Launch(Vec2(0, 0));
  second->SetHideListener(gun, hide);
  // Destroyed at once, so the gun is already gone when the marker is torn down.
  DestroyImmediate(gunObj);
  Destroy(second->GetObject());
  rt.Frames(1);
  EXPECT_FALSE(second);
  hide.Raise();
}

}  // namespace
}  // namespace cf

namespace cf {
namespace {

TEST(TiledTextures, QuadsDiscsAndColliderMeshesTileWithTheirSize) {
  test::TestRuntime rt;
  RegisterGameTypes();
  SceneObject* quad = rt.scene().CreateObject("Quad");
  quad->GetTransform().SetLocalScale(Vec3(2, 3, 1));
  // The mesh has to be in place before TiledQuad is added, since the coordinates are expected
  // right after that.
  quad->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateQuad());
  auto* tiled = quad->AddComponent<TiledQuad>();
  const auto& uv = quad->GetComponent<MeshFilter>()->mesh->UV();
  // Two tiles per unit of scale: 2 wide gives 4 and 3 high gives 6. Below, 0.5 by 1 gives (1, 2).
  EXPECT_EQ(uv, (std::vector<Vec2>{{0, 0}, {4, 0}, {0, 6}, {4, 6}}));
  tiled->SetLocalScale(0.5f, 1);
  EXPECT_EQ(quad->GetComponent<MeshFilter>()->mesh->UV()[3], Vec2(1, 2));
  EXPECT_EQ(quad->GetTransform().LocalScale(), Vec3(0.5f, 1, 1));
  EXPECT_FALSE(Mesh::CreateQuad()->UV()[3] == Vec2(1, 2)) << "the shared quad is left alone";

  SceneObject* disc = rt.scene().CreateObject("Disc");
  disc->GetTransform().SetLocalScale(Vec3(5));
  disc->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::CreateCylinder(0.5f, 0.1f, 12));
  disc->AddComponent<TiledQuadCircle>();
  const Mesh& dm = *disc->GetComponent<MeshFilter>()->mesh;
  // At scale 5 the factor is 2 x 0.16 x 5 = 1.6, so a vertex at x = 0.5 gets u = 0.8.
  for (std::size_t i = 0; i < dm.Vertices().size(); ++i)
    EXPECT_NEAR(dm.UV()[i].x, dm.Vertices()[i].x * 2.0f * 0.16f * 5.0f, 1e-5f);

  SceneObject* slab = rt.scene().CreateObject("Slab");
  slab->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
  auto* poly = slab->AddComponent<PolygonCollider2D>();
  // A 3 x 1 foot with a 1 x 2 upright on it. The outline is concave: filling the notch straight
  // across would add 2 to its area of 5.
  const Vec2 lshape[] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
  poly->SetPoints(lshape);
  slab->AddComponent<MeshFilter>();
  slab->AddComponent<TiledQuadWithCustomMesh>();
  const Mesh& sm = *slab->GetComponent<MeshFilter>()->mesh;
  ASSERT_GE(sm.VertexCount(), 6);
  const auto& v = sm.Vertices();
  const auto& tris = sm.Triangles(0);
  float area = 0;
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    // The cross product is twice the triangle's area long, and its z is negative when the face
    // looks towards -z, hence the factor of -0.5 in the sum.
    const Vec3 n = glm::cross(v[tris[t + 1]] - v[tris[t]], v[tris[t + 2]] - v[tris[t]]);
    EXPECT_LT(n.z, 0.0f) << "faces the camera";
    area += -0.5f * n.z;
  }
  EXPECT_NEAR(area, 5.0f, 1e-4f);  // the L covers 5 square units, no more, no less
  for (std::size_t i = 0; i < v.size(); ++i) {
    // One tile spans 1.2 units, so the corner at x = 3 gets u = 2.5.
    EXPECT_NEAR(sm.UV()[i].x, v[i].x / (2.0f * 0.6f), 1e-5f);
    EXPECT_EQ(sm.Normals()[i], Vec3(0, 0, -1));
  }
}

}  // namespace
}  // namespace cf
