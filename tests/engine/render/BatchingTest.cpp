// Batching and property blocks, checked on the frame plans (no GL needed).
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Lines.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// Gives the tests a scene with one orthographic camera and balls that share a mesh and a material,
// which lets them be joined into one instanced draw. A test adds objects, calls Render() and
// inspects the returned plan.
class BatchingTest : public ::testing::Test {
 protected:
  BatchingTest() {
    // Screen is static state, so it is reset before the camera is made to keep earlier tests from
    // affecting this one.
    Screen::Reset();
    SceneObject* c = rt.scene().CreateObject("Camera");
    c->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
    camera = c->AddComponent<Camera>();
    camera->orthographicSize = 10.0f;
    ballMaterial = std::make_shared<Material>(Shader::Find("Toon"));
    ballMaterial->SetColor("_LightColor", Color(1, 0, 0, 1));
  }
  // Without a material argument the ball uses the common ballMaterial.
  MeshRenderer* Ball(Vec3 p, MaterialPtr mat = nullptr) {
    SceneObject* o = rt.scene().CreateObject("Ball");
    o->GetTransform().SetLocalPosition(p);
    o->GetTransform().SetLocalScale(Vec3(0.4f));
    o->AddComponent<MeshFilter>()->mesh = sphere;
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat ? mat : ballMaterial);
    return r;
  }
  // The reference points into data owned by the pipeline, so finish with it before rendering
  // again. Calling at(0) throws if no plan was made.
  const FramePlan& Render() {
    pipeline.Render(rt.scene());
    return *pipeline.Plans().at(0);
  }
  // The value of instanced property `slot` for instance `i` of command `c`.
  static Vec4 InstanceProp(const FramePlan& plan, const DrawCommand& c, int i, int slot) {
    // Offsets count floats, not bytes. An instance has 16 floats ahead of its properties and four
    // per property, so slot 1 of instance 2 starts at instanceOffset + 2 * instanceStride + 20.
    const float* f = plan.instanceData.data() + c.instanceOffset +
                     static_cast<std::size_t>(i * c.instanceStride) + 16 + static_cast<std::size_t>(slot * 4);
    return {f[0], f[1], f[2], f[3]};
  }

  test::TestRuntime rt;
  RenderPipeline pipeline{nullptr, nullptr};
  Camera* camera = nullptr;
  MeshPtr sphere = Mesh::CreateSphere();
  MaterialPtr ballMaterial;
};

TEST_F(BatchingTest, DrawCallsDoNotGrowWithTheNumberOfBalls) {
  Ball(Vec3(0));
  const int one = Render().DrawCalls();
  for (int i = 1; i < 1000; ++i) {
    // Fills a grid 25 wide and 40 high, with x from -5 to 4.6 and y from -8 to 7.6. It all lies in
    // view, so culling does not lower the instance count.
    MeshRenderer* r = Ball(Vec3((i % 25) * 0.4f - 5.0f, (i / 25) * 0.4f - 8.0f, 0));
    PropertyBlock b;
    // This colour is stored per instance, so a different one on every added ball still fits a
    // single draw.
    b.SetColor("_ILightColor", Color::FromHSV(i / 1000.0f, 0.8f, 1.0f));
    r->SetPropertyBlock(b);
  }
  const FramePlan& plan = Render();
  EXPECT_EQ(one, 1);
  EXPECT_EQ(plan.DrawCalls(), one);
  EXPECT_EQ(plan.Instances(), 1000);
}

TEST_F(BatchingTest, PropertyBlockOverridesOneRendererAndLeavesTheSharedMaterial) {
  MeshRenderer* plain = Ball(Vec3(-1, 0, 0));
  MeshRenderer* tinted = Ball(Vec3(1, 0, 0));
  PropertyBlock block;
  block.SetColor("_LightColor", Color(0, 0, 1, 1));  // the instanced value falls back to it
  tinted->SetPropertyBlock(block);

  const FramePlan& plan = Render();
  ASSERT_EQ(plan.DrawCalls(), 1);
  const DrawCommand& c = plan.commands[0];
  ASSERT_EQ(c.instanceCount, 2);
  // The order of instances within a draw is not assumed, so both colours are searched for.
  std::vector<Vec4> colors = {InstanceProp(plan, c, 0, 0), InstanceProp(plan, c, 1, 0)};
  EXPECT_NE(std::find(colors.begin(), colors.end(), Vec4(1, 0, 0, 1)), colors.end());
  EXPECT_NE(std::find(colors.begin(), colors.end(), Vec4(0, 0, 1, 1)), colors.end());
  EXPECT_EQ(ballMaterial->GetColor("_LightColor"), Color(1, 0, 0, 1));
  // A property block must not give the renderer a material of its own.
  EXPECT_EQ(plain->SharedMaterial(), tinted->SharedMaterial());

  // Changing the block after setting it changes nothing: renderers keep a copy.
  block.SetColor("_LightColor", Color(0, 1, 0, 1));
  PropertyBlock read;
  tinted->GetPropertyBlock(read);
  EXPECT_EQ(read.GetColor("_LightColor"), Color(0, 0, 1, 1));
  tinted->ClearPropertyBlock();
  const FramePlan& after = Render();
  EXPECT_EQ(InstanceProp(after, after.commands[0], 0, 0), Vec4(1, 0, 0, 1));
  EXPECT_EQ(InstanceProp(after, after.commands[0], 1, 0), Vec4(1, 0, 0, 1));
}

TEST_F(BatchingTest, OwnMaterialCopyChangesOnlyThatRenderer) {
  MeshRenderer* a = Ball(Vec3(-1, 0, 0));
  MeshRenderer* b = Ball(Vec3(1, 0, 0));
  // GetMaterial() gives this renderer a private copy, while SharedMaterial() on the other ball
  // still returns the common material.
  Material* own = b->GetMaterial();
  own->SetFloat("_FillAmount", 0.5f);
  EXPECT_EQ(b->GetMaterial(), own) << "the copy is made once";
  EXPECT_NE(a->SharedMaterial().get(), own);
  EXPECT_FALSE(ballMaterial->HasProperty("_FillAmount"));
  EXPECT_EQ(Render().DrawCalls(), 2) << "different materials are different batches";
}

TEST_F(BatchingTest, BlockThatChangesAUniformGetsItsOwnDraw) {
  Ball(Vec3(-1, 0, 0));
  MeshRenderer* odd = Ball(Vec3(1, 0, 0));
  Ball(Vec3(2, 0, 0));
  PropertyBlock block;
  // Unlike the colours above, a texture cannot vary within one instanced draw. The odd ball
  // therefore leaves the batch, and the two plain ones must still share theirs.
  block.SetTexture("_MainTex", Texture::White());
  odd->SetPropertyBlock(block);
  const FramePlan& plan = Render();
  ASSERT_EQ(plan.DrawCalls(), 2);
  int overridden = 0;
  for (const DrawCommand& c : plan.commands)
    if (c.overrides) {
      ++overridden;
      EXPECT_EQ(c.instanceCount, 1);
    }
  EXPECT_EQ(overridden, 1);
}

TEST_F(BatchingTest, OnlyWhatTheCameraSeesIsDrawn) {
  Ball(Vec3(0, 0, 0));
  Ball(Vec3(0, 60, 0));  // a chunk further up the level
  MeshRenderer* hidden = Ball(Vec3(1, 0, 0));
  hidden->GetObject()->SetLayer(5);
  // Clears bit 5, which hides layer 5. Of the four balls one is too high, one is on that layer and
  // one is disabled, so just the ball at the origin is drawn at first.
  camera->cullingMask = ~(1 << 5);
  MeshRenderer* off = Ball(Vec3(2, 0, 0));
  off->SetEnabled(false);
  EXPECT_EQ(Render().Instances(), 1);
  off->SetEnabled(true);
  EXPECT_EQ(Render().Instances(), 2);
}

TEST_F(BatchingTest, TransparentDrawsGoBackToFrontAfterOpaqueOnes) {
  auto glass = std::make_shared<Material>(Shader::Find("Unlit"));
  glass->state.blend = BlendMode::Alpha;
  glass->state.queue = RenderQueue::Transparent;
  // A separate object with equal settings, so the two glass balls make separate commands that can
  // be told apart by pointer.
  auto glass2 = std::make_shared<Material>(*glass);
  // The camera sits at z = -10, so this ball is 15 units away and the next one 5. The opaque ball
  // is added last yet must be drawn first.
  Ball(Vec3(0, 0, 5), glass);    // far
  Ball(Vec3(0, 0, -5), glass2);  // near
  Ball(Vec3(0, 0, 0));           // opaque
  const FramePlan& plan = Render();
  ASSERT_EQ(plan.DrawCalls(), 3);
  EXPECT_EQ(plan.commands[0].material, ballMaterial.get());
  EXPECT_EQ(plan.commands[1].material, glass.get());
  EXPECT_EQ(plan.commands[2].material, glass2.get());
}

TEST_F(BatchingTest, LinesTrailsAndTextShareOneDrawPerMaterial) {
  auto lineMat = std::make_shared<Material>(Shader::Find("Sprite"));
  for (int i = 0; i < 20; ++i) {
    SceneObject* o = rt.scene().CreateObject("Line");
    auto* l = o->AddComponent<LineRenderer>();
    l->SetSharedMaterial(lineMat);
    l->positions = {Vec3(-3, i * 0.2f, 0), Vec3(0, i * 0.2f + 1, 0), Vec3(3, i * 0.2f, 0)};
  }
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = rt.scene().CreateObject("Label");
    o->GetTransform().SetLocalPosition(Vec3(0, -i * 2.0f, 0));
    o->AddComponent<TextMesh>()->text = "Label " + std::to_string(i);
  }
  const FramePlan& plan = Render();
  // One draw for the 20 lines and one for the three labels, although each object has its own
  // shape: their geometry is joined in the command's dynamic mesh.
  ASSERT_EQ(plan.DrawCalls(), 2);
  for (const DrawCommand& c : plan.commands) {
    // Stops the test on null, because the next lines read through the pointer.
    ASSERT_NE(c.dynamic, nullptr);
    EXPECT_GT(c.dynamic->indices.size(), 0u);
    // An index at or beyond the vertex count would make the draw read outside the joined buffer.
    for (std::uint32_t i : c.dynamic->indices) ASSERT_LT(i, c.dynamic->vertices.size());
  }
}

}  // namespace
}  // namespace cf
