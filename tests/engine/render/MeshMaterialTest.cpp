/*
 * Checks meshes, blend shapes and material files, mostly at the points where bad data has to be
 * stopped. Mesh tests cover winding, index checks and change tracking; the skinned fixture checks
 * that weights produce a separate blended mesh and leave the shared one alone. Material tests feed
 * JSON text to the parser and look for the file and key in the error, then follow materials
 * through the library into templates. Sharing is checked by comparing pointers, so a library that
 * returned equal copies would fail.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

TEST(MeshTest, NormalsFaceTheCameraForClockwiseTriangles) {
  // Seen from the camera (looking along +z), (0,0) -> (0,1) -> (1,0) runs clockwise.
  Mesh m;
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m.SetTriangles(std::vector<std::uint32_t>{0, 1, 2});
  m.RecalculateNormals();
  EXPECT_EQ(m.Normals()[0], Vec3(0, 0, -1));
  for (auto make :
       {Mesh::CreateQuad(1, 1), Mesh::CreateSphere(), Mesh::CreateCube(), Mesh::CreateCylinder()}) {
    // Recalculating on a copy leaves the factory's mesh as it was, so its own normals stay
    // available for comparison.
    MeshPtr copy = std::make_shared<Mesh>(*make);
    auto given = copy->Normals();
    copy->RecalculateNormals();
    // Triangle order and stored normals agree: every shape is wound the same way.
    double agree = 0;
    // The dot product of two unit normals is 1 when they match and negative when they face
    // opposite ways. A shape wound backwards would bring the average below zero, while 0.5 leaves
    // room for differences in smoothing.
    for (std::size_t i = 0; i < given.size(); ++i) agree += glm::dot(given[i], copy->Normals()[i]);
    EXPECT_GT(agree / given.size(), 0.5) << make->Name();
  }
}

TEST(MeshTest, BrokenTrianglesAreRefusedBeforeTheyReachTheGpu) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  // With three vertices the highest valid index is 2, so 3 is just past the end. The next two
  // lists fail for other reasons: a length that is not a multiple of three, and a negative index
  // that would turn huge as an unsigned number.
  EXPECT_THROW(m.SetTriangles(std::vector<std::uint32_t>{0, 1, 3}), std::out_of_range);
  EXPECT_THROW(m.SetTriangles(std::vector<std::uint32_t>{0, 1}), std::out_of_range);
  EXPECT_THROW(m.SetTriangles(std::vector<int>{0, -1, 2}), std::out_of_range);
  // A refused list must leave nothing behind, not even its valid leading indices.
  EXPECT_TRUE(m.Triangles().empty());
  // A blend shape needs one offset per vertex; this one has a single offset for three vertices.
  EXPECT_THROW(m.AddBlendShape(BlendShape{"Bad", {Vec3(0)}, {}}), std::invalid_argument);
}

TEST(MeshTest, BoundsAndVersionFollowEdits) {
  Mesh m;
  const auto v0 = m.Version();
  m.SetVertices({{-1, 2, 0}, {3, -4, 1}});
  m.RecalculateBounds();
  EXPECT_GT(m.Version(), v0);
  // Bounds are taken per axis, so a corner need not be a vertex: the minimum takes x from the
  // first vertex and y from the second.
  EXPECT_EQ(m.GetBounds().Min(), Vec3(-1, -4, 0));
  EXPECT_EQ(m.GetBounds().Max(), Vec3(3, 2, 1));
  Mesh copy(m);
  // A copy is a mesh of its own and must not share the id of its source, even while the contents
  // are equal.
  EXPECT_NE(copy.Id(), m.Id());
}

// Builds one triangle with two blend shapes that touch different vertices: the first lifts vertex
// 1 by 2 in y, the second moves vertex 2 by -1 in x. Each weight can thus be checked without the
// other mixing in.
class SkinnedTest : public ::testing::Test {
 protected:
  SkinnedTest() {
    mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles(std::vector<std::uint32_t>{0, 2, 1});
    mesh->RecalculateNormals();
    mesh->AddBlendShape(BlendShape{"Happy", {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, {}});
    mesh->AddBlendShape(BlendShape{"Blink", {{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {}});
    renderer = rt.scene().CreateObject("Face")->AddComponent<SkinnedMeshRenderer>();
    renderer->sharedMesh = mesh;
  }
  test::TestRuntime rt;
  MeshPtr mesh;
  SkinnedMeshRenderer* renderer;
};

TEST_F(SkinnedTest, BlendShapeWeightsMoveVertices) {
  EXPECT_EQ(renderer->CurrentMesh(), mesh.get()) << "no weights: the shared mesh is drawn";
  // Weights are percentages. At 50, vertex 1 goes from (1, 0, 0) by half of (0, 2, 0) to (1, 1,
  // 0); at 100, vertex 2 goes from (0, 1, 0) by all of (-1, 0, 0) to (-1, 1, 0).
  renderer->SetBlendShapeWeight(0, 50);
  renderer->SetBlendShapeWeight(1, 100);
  const Mesh* m = renderer->CurrentMesh();
  ASSERT_NE(m, mesh.get());
  EXPECT_EQ(m->Vertices()[1], Vec3(1, 1, 0));
  EXPECT_EQ(m->Vertices()[2], Vec3(-1, 1, 0));
  EXPECT_EQ(mesh->Vertices()[1], Vec3(1, 0, 0)) << "the shared mesh is never changed";
  EXPECT_EQ(renderer->GetBlendShapeWeight(0), 50.0f);
  // Changing a weight again re-blends; setting the weights directly does too.
  renderer->SetBlendShapeWeight(0, 100);
  EXPECT_EQ(renderer->CurrentMesh()->Vertices()[1], Vec3(1, 2, 0));
  // This writes the public list without going through the setter, so CurrentMesh must notice the
  // change by itself. With all weights at zero it returns to the shared mesh.
  renderer->blendShapeWeights = {0, 0};
  EXPECT_EQ(renderer->CurrentMesh(), mesh.get());
}

TEST_F(SkinnedTest, AShapeTheMeshLacksIsLoggedNotCrashed) {
  // The capture has to exist before the calls below, or their error would not be counted.
  LogCapture log;
  // The mesh has only shapes 0 and 1. This call and the NaN after it must leave the mesh
  // unblended, and index 5 must read back as 0.
  renderer->SetBlendShapeWeight(5, 100);
  renderer->SetBlendShapeWeight(0, std::nanf(""));
  EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one error per renderer, not one per frame";
  EXPECT_EQ(renderer->GetBlendShapeWeight(5), 0.0f);
  EXPECT_EQ(renderer->CurrentMesh(), mesh.get());
}

TEST(MaterialFileTest, BrokenFilesNameTheFileAndTheKey) {
  struct Case {
    const char* text;
    // A fragment the error must contain. For a bad value inside a section it is the section and
    // the key, such as "floats"/"_Glossiness", so that the author of the file can find the spot.
    const char* expect;
  };
  const Case cases[] = {
      {"{\"shader\": \"Toon\",", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {"{\"colors\": {}}", "\"shader\""},
      {"{\"shader\": \"Glow\"}", "unknown shader \"Glow\""},
      {"{\"shader\": \"Toon\", \"colors\": {\"_LightColor\": \"red\"}}", "\"colors\"/\"_LightColor\""},
      {"{\"shader\": \"Toon\", \"floats\": {\"_Glossiness\": \"high\"}}", "\"floats\"/\"_Glossiness\""},
      {"{\"shader\": \"Toon\", \"vectors\": {\"_Curvature\": [1]}}", "\"vectors\"/\"_Curvature\""},
      {"{\"shader\": \"Toon\", \"textures\": {\"_MainTex\": \"Textures/Missing\"}}",
       "\"textures\"/\"_MainTex\""},
      {"{\"shader\": \"Toon\", \"blend\": \"Glass\"}", "\"blend\""},
      {"{\"shader\": \"Toon\", \"colour\": {}}", "unknown key \"colour\""},
  };
  for (const Case& c : cases) {
    std::string err;
    // The text is parsed directly; the path is only a label that has to turn up in the error.
    EXPECT_EQ(Material::FromJson(c.text, "Materials/Broken.json", &err), nullptr) << c.text;
    EXPECT_NE(err.find("Materials/Broken.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(MaterialFileTest, BlendedMaterialsGoToTheTransparentQueueUnlessTold) {
  std::string err;
  auto fade = Material::FromJson(R"({"shader": "Toon", "blend": "Alpha"})", "Fade.json", &err);
  ASSERT_NE(fade, nullptr) << err;
  // The file names no queue, so it follows from the blend mode. In the next file an explicit 2100
  // wins over that default, although the material is blended too.
  EXPECT_EQ(fade->state.queue, RenderQueue::Transparent);
  auto told = Material::FromJson(R"({"shader": "Toon", "blend": "Additive", "renderQueue": 2100})",
                                 "Told.json", &err);
  ASSERT_NE(told, nullptr) << err;
  EXPECT_EQ(told->state.queue, 2100);
  EXPECT_EQ(told->state.blend, BlendMode::Additive);
}

TEST(MaterialFileTest, ShippedMaterialsLoad) {
  // The loop takes whatever the folder holds, so a newly added material file is covered without
  // touching this test.
  for (const std::string& path : Resources::List("Materials", ".json")) {
    std::string err;
    MaterialPtr m = MaterialLibrary::Load(path, &err);
    EXPECT_NE(m, nullptr) << err;
  }
  MaterialPtr ball = MaterialLibrary::Load("Materials/Ball");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->Shader().name, "Toon");
  EXPECT_EQ(ball, MaterialLibrary::Load("Materials/Ball.json")) << "one shared instance per path";
  EXPECT_TRUE(ball->HasProperty("_LightColor"));
}

TEST(MaterialFileTest, TemplatesReferToMaterialsByPathAndReportMissingOnes) {
  // The runtime must exist before the template is parsed, because it registers the component
  // types.
  test::TestRuntime rt;
  std::string err;
  const Template* ok = TemplateLibrary::LoadFromText(
      "Templates/Test/Ball",
      R"({"name": "Ball", "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                                          {"type": "MeshRenderer", "material": "Materials/Ball"}]})",
      &err);
  ASSERT_NE(ok, nullptr) << err;
  SceneObject* o = Instantiate(rt.scene(), *ok);
  // The object uses the library's own instance, not a copy, so a change to that material shows on
  // each object built with it.
  EXPECT_EQ(o->GetComponent<MeshRenderer>()->SharedMaterial(), MaterialLibrary::Load("Materials/Ball"));
  EXPECT_EQ(o->GetComponent<MeshFilter>()->mesh->VertexCount(), Mesh::CreateSphere()->VertexCount());

  const Template* bad = TemplateLibrary::LoadFromText(
      "Templates/Test/BadBall",
      R"({"name": "Ball", "components": [{"type": "MeshRenderer", "material": "Materials/Nope"}]})", &err);
  // The missing material is found while loading, before an object is built, and the error names
  // both the path and the field.
  EXPECT_EQ(bad, nullptr);
  EXPECT_NE(err.find("Materials/Nope"), std::string::npos) << err;
  EXPECT_NE(err.find("material"), std::string::npos) << err;
}

TEST(MaterialTest, LerpBlendsSharedPropertiesAndNamedLookupsMatchIds) {
  Material a(Shader::Find("Toon")), b(Shader::Find("Toon"));
  a.SetColor("_LightColor", Color(0, 0, 0, 1));
  b.SetColor("_LightColor", Color(1, 1, 1, 1));
  a.SetFloat("_Glossiness", 0.0f);
  b.SetFloat("_Glossiness", 1.0f);
  // The target starts without a shader, so the values read back below can only come from the two
  // inputs: 0 + 0.25 * (1 - 0) = 0.25.
  Material m(nullptr);
  m.Lerp(a, b, 0.25f);
  EXPECT_FLOAT_EQ(m.GetColor("_LightColor").r, 0.25f);
  EXPECT_FLOAT_EQ(m.GetFloat(Shader::PropertyToID("_Glossiness")), 0.25f);
  EXPECT_EQ(Shader::PropertyToID("_Glossiness"), Shader::PropertyToID("_Glossiness"));
  EXPECT_EQ(Shader::PropertyName(Shader::PropertyToID("_FillAmount")), "_FillAmount");
}

}  // namespace
}  // namespace cf
