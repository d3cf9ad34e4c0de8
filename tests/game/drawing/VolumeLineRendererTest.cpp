#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "game/drawing/VolumeLineRenderer.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

struct TubeFixture : ::testing::Test {
  TubeFixture() {
    SceneObject* obj = rt.scene().CreateObject("Tube");
    obj->AddComponent<MeshFilter>();
    renderer = obj->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(MaterialLibrary::Default("Toon"));
    tube = obj->AddComponent<VolumeLineRenderer>();
  }
  // Distance from the line point to the ring vertices that stand on it, for segment k's start ring.
  float StartRingRadius(int segment) const {
    const Mesh& m = *tube->GetMesh();
    const std::size_t first = static_cast<std::size_t>(4 * tube->sidesAmount * segment);
    const Vec3 v = m.Vertices()[first];
    return glm::length(v - Vec3(points[static_cast<std::size_t>(segment)], 0.0f));
  }
  float EndRingRadius(int segment) const {
    const Mesh& m = *tube->GetMesh();
    const std::size_t first = static_cast<std::size_t>(4 * tube->sidesAmount * segment + 2);
    const Vec3 v = m.Vertices()[first];
    return glm::length(v - Vec3(points[static_cast<std::size_t>(segment + 1)], 0.0f));
  }
  static std::vector<Vec2> Straight(int n, float step = 0.6f) {
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i) p.push_back({static_cast<float>(i) * step, 0.0f});
    return p;
  }

  test::TestRuntime rt;
  MeshRenderer* renderer = nullptr;
  VolumeLineRenderer* tube = nullptr;
  std::vector<Vec2> points;
};

// A line that grows point by point, redrawn with only its new end rebuilt (and on to a tip), is
// the very mesh a full build of the same points gives: vertices, normals, texture coordinates,
// triangles and bounds, bit for bit.
TEST_F(TubeFixture, GrowingALineRebuildsOnlyItsEndAndGivesTheFullBuildExactly) {
  SceneObject* other = rt.scene().CreateObject("Fresh");
  other->AddComponent<MeshFilter>();
  auto* fresh = other->AddComponent<VolumeLineRenderer>();
  auto same = [&](const char* what) {
    const Mesh& a = *tube->GetMesh();
    const Mesh& b = *fresh->GetMesh();
    ASSERT_EQ(a.Vertices().size(), b.Vertices().size()) << what;
    EXPECT_TRUE(a.Vertices() == b.Vertices()) << what;
    EXPECT_TRUE(a.Normals() == b.Normals()) << what;
    EXPECT_TRUE(a.UV() == b.UV()) << what;
    EXPECT_TRUE(a.Triangles(0) == b.Triangles(0)) << what;
    EXPECT_EQ(a.GetBounds().Min(), b.GetBounds().Min()) << what;
    EXPECT_EQ(a.GetBounds().Max(), b.GetBounds().Max()) << what;
  };
  std::vector<Vec2> line;
  for (int i = 0; i < 70; ++i) {
    const float t = static_cast<float>(i);
    // Winding, with a repeated point now and then (rings fall back to a longer direction there).
    line.push_back(i % 17 == 5 ? line.back() : Vec2(0.6f * t, 3.0f * std::sin(t * 0.3f)));
    if (line.size() < 2) continue;
    tube->UpdateMesh(line, 4, 2, line.size() - 1);
    fresh->UpdateMesh(line, 4, 2);
    same("a point added");
    const Vec2 tip = line.back() + Vec2(0.3f, 0.1f);
    tube->UpdateMesh(line, tip, 4, 2, line.size());
    std::vector<Vec2> withTip = line;
    withTip.push_back(tip);
    fresh->UpdateMesh(withTip, 4, 2);
    same("with the tip");
  }
  // Finishing changes the end's rounding: still only the end is rebuilt.
  tube->UpdateMesh(line, 4, 4, line.size() - 1);
  fresh->UpdateMesh(line, 4, 4);
  same("finished");
  // Anything else about the tube changed: a full build.
  tube->SetRadius(0.3f);
  fresh->SetRadius(0.3f);
  tube->UpdateMesh(line, 4, 4, line.size());
  fresh->UpdateMesh(line, 4, 4);
  same("new radius");
}

TEST_F(TubeFixture, StraightLineHasFourVerticesAndSixIndexesPerQuad) {
  for (int n : {2, 3, 10, 57}) {
    points = Straight(n);
    tube->UpdateMesh(points, 4, 2);
    EXPECT_EQ(tube->VertexCount(), 4 * 8 * (n - 1)) << n;
    EXPECT_EQ(tube->IndexCount(), 6 * 8 * (n - 1)) << n;
    EXPECT_EQ(tube->GetMesh()->UV().size(), tube->GetMesh()->Vertices().size());
    EXPECT_EQ(tube->GetMesh()->Normals().size(), tube->GetMesh()->Vertices().size());
  }
  tube->sidesAmount = 5;
  points = Straight(4);
  tube->UpdateMesh(points, 0, 0);
  EXPECT_EQ(tube->VertexCount(), 4 * 5 * 3);
  EXPECT_EQ(tube->IndexCount(), 6 * 5 * 3);
}

TEST_F(TubeFixture, OnePointLeavesThePreviousMeshUntouched) {
  points = Straight(3);
  tube->UpdateMesh(points, 0, 0);
  const std::vector<Vec3> before = tube->GetMesh()->Vertices();
  const std::uint32_t version = tube->GetMesh()->Version();
  const Vec2 single[] = {Vec2(5, 5)};
  tube->UpdateMesh(single, 0, 0);
  tube->UpdateMesh(std::span<const Vec2>(), 0, 0);
  EXPECT_EQ(tube->GetMesh()->Vertices(), before);
  EXPECT_EQ(tube->GetMesh()->Version(), version);
}

TEST_F(TubeFixture, RoundedEndsFollowASineProfile) {
  points = Straight(12);
  tube->radius = 0.4f;
  tube->UpdateMesh(points, 4, 2);
  EXPECT_NEAR(StartRingRadius(0), 0.0f, 1e-6f);
  EXPECT_NEAR(StartRingRadius(1), 0.4f * std::sin(22.5f * kDeg2Rad), 1e-5f);
  EXPECT_NEAR(StartRingRadius(2), 0.4f * std::sin(45.0f * kDeg2Rad), 1e-5f);
  EXPECT_NEAR(StartRingRadius(4), 0.4f, 1e-5f);  // the fifth point is at full radius
  EXPECT_NEAR(EndRingRadius(3), 0.4f, 1e-5f);
  // Two rounded points at the end: half way at the second to last point, zero at the last.
  EXPECT_NEAR(StartRingRadius(10), 0.4f * std::sin(45.0f * kDeg2Rad), 1e-5f);
  EXPECT_NEAR(EndRingRadius(10), 0.0f, 1e-6f);
  EXPECT_NEAR(StartRingRadius(9), 0.4f, 1e-5f);

  tube->UpdateMesh(points, 0, 0);
  EXPECT_NEAR(StartRingRadius(0), 0.4f, 1e-5f);
  EXPECT_NEAR(EndRingRadius(10), 0.4f, 1e-5f);
}

TEST_F(TubeFixture, RingsAreCirclesAcrossTheLineAndFaceOutward) {
  points = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 2)};
  tube->radius = 0.25f;
  tube->UpdateMesh(points, 0, 0);
  const Mesh& m = *tube->GetMesh();
  const auto& v = m.Vertices();
  const auto& n = m.Normals();
  const auto& tris = m.Triangles(0);
  for (int seg = 0; seg < 3; ++seg)
    for (int j = 0; j < 8; ++j) {
      const std::size_t o = static_cast<std::size_t>(4 * (8 * seg + j));
      for (int c = 0; c < 4; ++c) {
        const Vec2 centre = points[static_cast<std::size_t>(seg + (c >= 2 ? 1 : 0))];
        const Vec3 off = v[o + static_cast<std::size_t>(c)] - Vec3(centre, 0.0f);
        // Inner points sit on the bisector, which is wider than the tube in the plane: only the
        // depth and the in-plane direction are fixed, the distance is the radius on straight ends.
        EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(off), n[o + static_cast<std::size_t>(c)])), 1.0f,
                    1e-4f);
      }
    }
  // Every triangle's winding normal points away from the line (outward), so the camera side is
  // drawn as the front.
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    const Vec3 a = v[tris[t]], b = v[tris[t + 1]], c = v[tris[t + 2]];
    const Vec3 wn = glm::cross(b - a, c - a);
    if (glm::length(wn) < 1e-9f) continue;
    EXPECT_GT(glm::dot(wn, n[tris[t]] + n[tris[t + 1]] + n[tris[t + 2]]), 0.0f) << t;
  }
}

TEST_F(TubeFixture, NeighbouringSegmentsShareTheirRing) {
  points = {Vec2(0, 0), Vec2(1, 0), Vec2(1.5f, 0.8f), Vec2(1.5f, 0.8f), Vec2(2.5f, 1.0f)};
  tube->UpdateMesh(points, 0, 0);
  const auto& v = tube->GetMesh()->Vertices();
  for (int seg = 0; seg + 1 < 4; ++seg)
    for (int j = 0; j < 8; ++j) {
      const std::size_t end = static_cast<std::size_t>(4 * (8 * seg + j) + 2);
      const std::size_t start = static_cast<std::size_t>(4 * (8 * (seg + 1) + j));
      if (seg == 1 || seg == 2) continue;  // the repeated point has a ring of its own direction
      EXPECT_NEAR(glm::length(v[end] - v[start]), 0.0f, 1e-5f) << seg << " " << j;
    }
  for (const Vec3& p : v) EXPECT_TRUE(math::IsFinite(p));
}

TEST_F(TubeFixture, TextureRunsAlongTheLineAndAroundTheTube) {
  points = Straight(3, 2.0f);
  tube->radius = 0.25f;
  tube->UpdateMesh(points, 0, 0);
  const auto& uv = tube->GetMesh()->UV();
  // The first and fourth vertex of a straight segment are 2 apart in the plane (same ring angle
  // magnitude on each side), so u grows by a little more than 0.75 x 2 from the depth offset.
  const float du = uv[2].x - uv[0].x;
  EXPECT_GT(du, 1.5f - 1e-4f);
  EXPECT_FLOAT_EQ(uv[32 + 0].x, du);  // the second segment starts where the first ended
  EXPECT_FLOAT_EQ(uv[0].y, 0.0f);
  EXPECT_FLOAT_EQ(uv[1].y, 1.0f / 8.0f);
  EXPECT_FLOAT_EQ(uv[4 * 7 + 1].y, 1.0f);
}

TEST_F(TubeFixture, ElementsDrawTheirLocalPositionsAndNoneHideTheLine) {
  std::vector<SceneObject*> links;
  std::vector<const Transform*> transforms;
  for (int i = 0; i < 4; ++i) {
    links.push_back(rt.scene().CreateObject("Link"));
    links.back()->GetTransform().SetLocalPosition(Vec3(static_cast<float>(i), 1.0f, 5.0f));
    transforms.push_back(&links.back()->GetTransform());
  }
  tube->UpdateMesh(transforms);
  EXPECT_TRUE(tube->GetObject()->ActiveSelf());
  EXPECT_EQ(tube->VertexCount(), 4 * 8 * 3);
  EXPECT_NEAR(tube->GetMesh()->GetBounds().center.y, 1.0f, 1e-5f);
  tube->UpdateMesh(std::span<const Transform* const>());
  EXPECT_FALSE(tube->GetObject()->ActiveSelf());
  tube->UpdateMesh(transforms);
  EXPECT_TRUE(tube->GetObject()->ActiveSelf());
}

TEST_F(TubeFixture, ClearAllEmptiesTheMesh) {
  points = Straight(5);
  tube->UpdateMesh(points, 4, 4);
  tube->ClearAll();
  EXPECT_EQ(tube->VertexCount(), 0);
  EXPECT_EQ(tube->IndexCount(), 0);
}

TEST_F(TubeFixture, FadeShowEndsFullyOpaque) {
  Material* mat = renderer->GetMaterial();
  mat->SetColor("_LightColor", Color(1, 0.5f, 0.2f, 1));
  mat->SetColor("_ShadowColor", Color(0.5f, 0.2f, 0.1f, 1));
  tube->SetFadeShow();
  EXPECT_FLOAT_EQ(mat->GetColor("_LightColor").a, 0.0f);
  rt.Frames(15);
  const float mid = mat->GetColor("_LightColor").a;
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 1.0f);
  rt.Frames(30);
  EXPECT_FLOAT_EQ(mat->GetColor("_LightColor").a, 1.0f);
  EXPECT_FLOAT_EQ(mat->GetColor("_ShadowColor").a, 1.0f);
  EXPECT_FLOAT_EQ(mat->GetColor("_LightColor").r, 1.0f);
}

TEST_F(TubeFixture, FlickColorReturnsToTheStartingColour) {
  Material* mat = renderer->GetMaterial();
  const Color start(0.2f, 0.4f, 0.9f, 1);
  const Color flick(1, 0.2f, 0, 1);
  mat->SetColor("_LightColor", start);
  tube->FlickColor(flick, 0.2f, 0.2f);
  rt.Frames(12);  // 0.2 s of delay
  EXPECT_EQ(mat->GetColor("_LightColor"), start);
  rt.Frames(12);  // end of the first step
  EXPECT_NEAR(mat->GetColor("_LightColor").g, flick.g, 1e-4f);
  rt.Frames(12 * 3 + 2);
  const Color end = mat->GetColor("_LightColor");
  EXPECT_NEAR(end.r, start.r, 1e-5f);
  EXPECT_NEAR(end.b, start.b, 1e-5f);
}

}  // namespace
}  // namespace cf
