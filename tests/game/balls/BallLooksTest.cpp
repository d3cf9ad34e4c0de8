/*
 * Checks how balls look: the style catalogue, the colours and meshes a style puts on a ball, the
 * trail, and the tinting of effects. Most cases build a world, make a ball with a style and a
 * state, then read back what its renderer and trail hold. Ball colours sit in a property block on
 * each renderer while the base material is shared, so the cases look in the block and not in the
 * material. Cases about fading and trails must run frames between the change and the check.
 */
#include <gtest/gtest.h>

#include <set>

#include "BallsTestSupport.h"
#include "engine/render/Lines.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/BallUtils.h"
#include "game/balls/SmallBallStyle.h"

namespace cf {
namespace {

using BallState = SmallBall::BallState;
using test::BallsWorld;

// Reads the renderer's own override, which is where two balls with the same material differ.
Color BlockColor(const SmallBall& b, const char* name) {
  PropertyBlock block;
  b.GetMeshRenderer()->GetPropertyBlock(block);
  return block.GetColor(name);
}

// Alpha is left out of the comparison, so a test that cares about transparency has to check it
// separately.
bool Near(const Color& a, const Color& b, float eps = 1e-4f) {
  return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
}

// The id must exist in the catalogue and belong to a coloured style: the result is dereferenced at
// once, and the cast to a reference throws std::bad_cast for another kind.
const SmallBallStyleColored& Colored(const BallsWorld& w, int id) {
  return dynamic_cast<const SmallBallStyleColored&>(*w.looks->FindStyle(id));
}

TEST(BallStyles, ShippedCatalogueHasAtLeastTwelveDistinctColoursAndUniqueIds) {
  BallsWorld world(false);
  const auto& styles = world.looks->GetSmallBallStyles();
  std::set<int> ids;
  std::set<std::tuple<int, int, int>> colours;
  int defaults = 0;
  for (const SmallBallStyle* s : styles) {
    // The set's insert reports false for an id it already holds, which is how a duplicate shows
    // up.
    EXPECT_TRUE(ids.insert(s->id).second) << s->id;
    defaults += s->unlockType == SmallBallStyle::UnlockType::UnlockedByDefault ? 1 : 0;
    if (auto* c = dynamic_cast<const SmallBallStyleColored*>(s)) {
      const Color l = c->colorMaterial->GetColor("_LightColor");
      // Rounded to 0..255 so that tiny float differences do not count as separate colours: 0.5
      // becomes int(127.5 + 0.5) = 128.
      colours.insert({int(l.r * 255 + 0.5f), int(l.g * 255 + 0.5f), int(l.b * 255 + 0.5f)});
      // Bright toy colours keep a darker shadow of their own.
      EXPECT_LT(c->colorMaterial->GetColor("_ShadowColor").g, l.g + 1e-4f);
    }
  }
  EXPECT_GE(colours.size(), 12u);
  EXPECT_GE(defaults, 1);
  // The set is sorted, so its first element is the smallest id.
  EXPECT_EQ(*ids.begin(), 0);
  ASSERT_NE(world.looks->GetInactiveMaterial(), nullptr);
  float h, s, v;
  world.looks->GetInactiveMaterial()->GetColor("_LightColor").ToHSV(h, s, v);
  EXPECT_LT(s, 0.1f) << "the inactive look is a calm grey";
}

TEST(BallStyles, BrokenCataloguesAreRefusedWithTheirPlace) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (
      const Case& c : {
          Case{"{", "not valid JSON"},
          Case{R"({"styles": 3})", "\"styles\""},
          Case{R"({"styles": [{"kind": "Plain", "id": 0}]})", "styles[0]: \"kind\""},
          Case{R"({"styles": [{"kind": "Colored", "id": 0}]})", "styles[0].colorMaterial"},
          Case{
              R"({"styles": [{"kind": "Colored", "id": 0, "colorMaterial": "Materials/Balls/Red", "tint": 1}]})",
              "styles[0].tint: unknown field"},
          Case{R"({"styles": [{"kind": "Colored", "id": 0, "colorMaterial": "Materials/Balls/Nope"}]})",
               "styles[0].colorMaterial"},
          Case{R"({"styles": [{"kind": "Colored", "id": 2, "colorMaterial": "Materials/Balls/Red"},
                              {"kind": "Colored", "id": 2, "colorMaterial": "Materials/Balls/Blue"}]})",
               "styles[1].id: 2 is already used by styles[0]"},
          Case{R"({"styles": [{"kind": "Textured", "id": 0, "instancingVariant": "Shiny",
                                "textureMaterial": "Materials/Balls/Red"}]})",
               "styles[0].instancingVariant"},
      }) {
    // The output has to stay empty even when an early entry was good: in the duplicate id case
    // styles[0] is valid and the refusal comes at styles[1], yet nothing may be handed over.
    std::vector<std::unique_ptr<SmallBallStyle>> out;
    std::string error;
    EXPECT_FALSE(BallStyleCatalog::Parse(c.text, "Configuration/Test.json", out, &error)) << c.text;
    EXPECT_NE(error.find("Configuration/Test.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
}

TEST(BallStyles, ColourStyleWithAnAlternativeShowsEachOnAboutHalf) {
  BallsWorld world(false);
  const SmallBallStyleColored& candy = Colored(world, 16);
  ASSERT_NE(candy.colorMaterialAlternative, nullptr);
  // Over 2000 even draws the standard deviation is about 22, so a margin of 100 around 1000 is
  // more than four deviations, and the seed repeats the same draws on each run.
  Random::InitState(21);
  int alternative = 0;
  for (int i = 0; i < 2000; ++i)
    alternative += candy.ObtainMaterial() == candy.colorMaterialAlternative ? 1 : 0;
  EXPECT_GT(alternative, 900);
  EXPECT_LT(alternative, 1100);
}

TEST(BallStyles, ColourStyleSharesTheBaseMaterialAndColoursPerRenderer) {
  BallsWorld world;
  const SmallBallStyleColored& red = Colored(world, 1);
  SmallBall* a = world.MakeBall(Vec3(0), BallState::Active, &red);
  SmallBall* b = world.MakeBall(Vec3(2, 0, 0), BallState::Active, &Colored(world, 2));
  // Both balls point to the very same material although their styles differ, so writing a colour
  // into it would change both.
  EXPECT_EQ(a->GetMeshRenderer()->SharedMaterial(), world.looks->GetSmallBallBaseMaterial());
  EXPECT_EQ(b->GetMeshRenderer()->SharedMaterial(), world.looks->GetSmallBallBaseMaterial());
  EXPECT_TRUE(Near(BlockColor(*a, "_ILightColor"), red.colorMaterial->GetColor("_LightColor")));
  EXPECT_TRUE(Near(BlockColor(*a, "_IShadowColor"), red.colorMaterial->GetColor("_ShadowColor")));
  PropertyBlock block;
  a->GetMeshRenderer()->GetPropertyBlock(block);
  EXPECT_FLOAT_EQ(block.GetFloat("_IGlossiness"), red.colorMaterial->GetFloat("_Glossiness"));
  const TrailRenderer* trail = a->GetTrail()->GetTrailRenderer();
  EXPECT_TRUE(Near(trail->startColor, red.colorMaterial->GetColor("_LightColor")));
  // The trail ends fully transparent, whatever colour it starts with.
  EXPECT_EQ(trail->endColor.a, 0.0f);
  // The rotation is drawn inside the style's range (z only for colour styles).
  const Vec3 e = a->GetTransform().EulerAngles();
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  EXPECT_NEAR(e.y, 0.0f, 1e-3f);
}

TEST(BallStyles, InactiveBallsWearTheSharedGreyAndAWhiteTrail) {
  BallsWorld world;
  const SmallBallStyleColored& red = Colored(world, 1);
  SmallBall* waiting = world.MakeBall(Vec3(0), BallState::Inactive, &red);
  const Material& grey = *world.looks->GetInactiveMaterial();
  EXPECT_TRUE(Near(BlockColor(*waiting, "_ILightColor"), grey.GetColor("_LightColor")));
  EXPECT_TRUE(Near(BlockColor(*waiting, "_IShadowColor"), grey.GetColor("_ShadowColor")));
  EXPECT_TRUE(Near(waiting->GetTrail()->GetTrailRenderer()->startColor, Color::White()));
  // The ball keeps its real style while it looks grey; waking needs it to know which colour to
  // fade to.
  EXPECT_EQ(waiting->GetStyle(), &red);
}

TEST(BallStyles, WakingBallFadesFromGreyIntoItsColourWithAnEffectTowardsItsActivator) {
  BallsWorld world;
  const SmallBallStyleColored& blue = Colored(world, 2);
  SmallBall* waiting = world.MakeBall(Vec3(0), BallState::Inactive, &blue);
  SmallBall* other = world.MakeBall(Vec3(3, 0, 0));
  world.Frames(1);
  // Counted after a frame and right before Activate, so the one extra object can only come from
  // that call.
  const std::size_t objects = world.scene().ObjectCount();
  waiting->Activate(other);
  EXPECT_EQ(world.scene().ObjectCount(), objects + 1) << "the activation effect";
  const Color grey = world.looks->GetInactiveMaterial()->GetColor("_LightColor");
  const Color target = blue.colorMaterial->GetColor("_LightColor");
  // Part of the way through the fade: it must still be running at 0.25 s and be over by 0.55 s, so
  // changing its duration beyond those limits breaks this case.
  world.Seconds(0.25);
  const Color mid = BlockColor(*waiting, "_ILightColor");
  EXPECT_GT(mid.b, std::min(grey.b, target.b) - 1e-4f);
  // Red is the telling channel, since grey and blue differ clearly in it. The two margins of 0.1
  // can hold together only if the grey has over 0.2 more red than the target.
  EXPECT_LT(mid.r, grey.r - 0.1f);
  EXPECT_GT(mid.r, target.r + 0.1f);
  EXPECT_EQ(waiting->GetMeshRenderer()->SharedMaterial(), world.looks->GetSmallBallBaseMaterial());
  world.Seconds(0.3);
  EXPECT_TRUE(Near(BlockColor(*waiting, "_ILightColor"), target));
  EXPECT_TRUE(Near(waiting->GetTrail()->GetTrailRenderer()->startColor, target));
}

TEST(BallStyles, ModelStyleHidesTheBallMeshAndResetBringsItBack) {
  BallsWorld world;
  const SmallBallStyle* planet = world.looks->FindStyle(17);
  ASSERT_NE(dynamic_cast<const SmallBallStyleModel*>(planet), nullptr);
  SmallBall* ball = world.MakeBall(Vec3(1, 1, 0), BallState::Active, planet);
  EXPECT_FALSE(ball->GetMeshRenderer()->Enabled());
  SceneObject* model = ball->GetTemplateOverride();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetTransform().Parent(), &ball->GetTransform());
  EXPECT_EQ(model->GetTransform().Position(), ball->GetTransform().Position());
  // The reference turns false once the object is destroyed, so it can be tested after the frame,
  // when the plain pointer may no longer be used.
  Ref<SceneObject> modelRef(model);
  // Going back to a style without a model must undo everything the model style did: show the
  // renderer again, drop the child object and restore the default mesh.
  ball->RefreshStyle(world.looks->FindStyle(0));
  world.Frames(1);
  EXPECT_TRUE(ball->GetMeshRenderer()->Enabled());
  EXPECT_FALSE(modelRef);
  EXPECT_EQ(ball->GetTemplateOverride(), nullptr);
  EXPECT_EQ(ball->GetMeshFilter()->SharedMesh(), world.looks->GetSmallBallDefaultMesh());
}

TEST(BallStyles, TexturedStyleFillsTheVariantsPropertiesAndRefusesOthers) {
  BallsWorld world;
  SmallBallStyleTextured textured;
  std::string error;
  textured.textureMaterial = MaterialLibrary::Load("Materials/Balls/Gold", &error);
  ASSERT_NE(textured.textureMaterial, nullptr) << error;
  textured.mesh = MeshLibrary::Load("Cube", &error);
  // This variant takes light and shadow colours and a light direction, but no specular colour or
  // glossiness. The block must hold just what the variant uses, hence the checks for absent
  // properties.
  textured.instancingVariant = BallInstancingVariant::Simple;
  textured.mainColor = Color(0.2f, 0.4f, 1.0f);
  SmallBall* ball = world.MakeBall(Vec3(0), BallState::Active, &textured);
  PropertyBlock block;
  ball->GetMeshRenderer()->GetPropertyBlock(block);
  EXPECT_TRUE(block.HasProperty("_ILightColor"));
  EXPECT_TRUE(block.HasProperty("_IShadowColor"));
  EXPECT_FALSE(block.HasProperty("_ISpecularColor"));
  EXPECT_FALSE(block.HasProperty("_IGlossiness"));
  EXPECT_TRUE(block.HasProperty("_ILightDir"));
  EXPECT_EQ(ball->GetMeshFilter()->SharedMesh(), textured.mesh);
  EXPECT_EQ(ball->GetMeshRenderer()->SharedMaterial(), textured.textureMaterial);
  EXPECT_TRUE(Near(ball->GetTrail()->GetTrailRenderer()->startColor, textured.mainColor));
  // An unsupported variant value, made by the cast, has to throw and not leave the renderer with a
  // half-filled block unnoticed.
  EXPECT_THROW(
      BallsMaterialManager::SetPropertiesForRenderer(*ball->GetMeshRenderer(), *textured.textureMaterial,
                                                     static_cast<BallInstancingVariant>(2)),
      std::out_of_range);
}

TEST(BallStyles, BurnColoursReplaceTheBlock) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(0));
  // The block is replaced and not merged: the shadow colour that the style had set is gone
  // afterwards.
  ball->SetColors(Color(0.1f, 0.1f, 0.1f), Color(1, 0.5f, 0));
  PropertyBlock block;
  ball->GetMeshRenderer()->GetPropertyBlock(block);
  EXPECT_TRUE(Near(block.GetColor("_ILightColor"), Color(0.1f, 0.1f, 0.1f)));
  EXPECT_TRUE(Near(block.GetColor("_ISpecularColor"), Color(1, 0.5f, 0)));
  EXPECT_FALSE(block.HasProperty("_IShadowColor"));
}

TEST(BallTrail, LengthFollowsTheSpeed) {
  BallsWorld world;
  struct Case {
    float speed;
    bool emits;
    float timeFactor;
  };
  // At speed 4 the trail is off and the factor goes unused. At 6 the trail lasts 1.36 times its
  // default time and at 8 it lasts 1.5 times.
  for (const Case& c : {Case{4, false, 1.0f}, Case{6, true, 1.36f}, Case{8, true, 1.5f}}) {
    SmallBall* ball = world.MakeBall(Vec3(0, 50, 0));
    // Without gravity and damping the ball keeps the speed set below, so the trail is measured at
    // exactly that speed.
    ball->GetBody()->SetGravityScale(0.0f);
    ball->GetBody()->SetLinearDamping(0.0f);
    world.Frames(1);
    TrailRenderer* trail = ball->GetTrail()->GetTrailRenderer();
    const float base = ball->GetTrail()->DefaultTime();
    ball->GetBody()->SetVelocity(Vec2(c.speed, 0));
    world.Frames(2);
    EXPECT_EQ(trail->emitting, c.emits) << c.speed;
    if (c.emits) {
      EXPECT_NEAR(trail->time, base * c.timeFactor, 1e-4f) << c.speed;
    }
    // A forced pause wins over the speed. Lifting it only hands the decision back to the speed, so
    // the ball at speed 4 still has no trail.
    ball->GetTrail()->ForcePause();
    world.Frames(2);
    EXPECT_FALSE(trail->emitting);
    ball->GetTrail()->ResetForcePause();
    world.Frames(2);
    EXPECT_EQ(trail->emitting, c.emits);
    // Removed before the next round, which places its ball at the same spot.
    world.balls->DestroyBall(ball);
  }
}

TEST(BallTrail, WidthFollowsTheBallScale) {
  BallsWorld world;
  SmallBall* ball = world.MakeBall(Vec3(0));
  // The expected 0.84 is 0.7 times the scale of 1.2.
  ball->SetBallScale(1.2f);
  EXPECT_FLOAT_EQ(ball->GetTrail()->GetTrailRenderer()->widthMultiplier, 0.84f);
}

TEST(BallUtils, EffectsTakeTheHueOfTheBallAndKeepTheirOwnShade) {
  const Color red(1.0f, 0.35f, 0.35f);
  const Color blue = Color::FromHSV(0.62f, 0.8f, 0.9f);
  // Only the hue comes from the second colour. The red has saturation 1 - 0.35 = 0.65 and value 1,
  // and the result must keep those, not the blue's 0.8 and 0.9.
  const Color c = BallUtils::ApplyMaterialHue(red, blue);
  float h, s, v, rh, rs, rv;
  c.ToHSV(h, s, v);
  red.ToHSV(rh, rs, rv);
  EXPECT_NEAR(h, 0.62f, 1e-3f);
  EXPECT_NEAR(s, rs, 1e-3f);
  EXPECT_NEAR(v, rv, 1e-3f);
  EXPECT_EQ(c.a, 1.0f);
  // A bright (HDR) effect colour keeps its brightness.
  const Color bright = BallUtils::ApplyMaterialHue(Color(2.0f, 0.7f, 0.7f), blue);
  EXPECT_NEAR(std::max({bright.r, bright.g, bright.b}), 2.0f, 1e-3f);

  ParticleSystem ps;
  // The start colour is a range, and both of its ends have to take the new hue, or particles would
  // be drawn between two hues.
  ps.startColor = ColorMinMax(Color(1, 0.3f, 0.3f), Color(1, 0.6f, 0.6f));
  BallUtils::ColorizeParticleSystem(ps, blue);
  ps.startColor.min.ToHSV(h, s, v);
  EXPECT_NEAR(h, 0.62f, 1e-3f);
  ps.startColor.max.ToHSV(h, s, v);
  EXPECT_NEAR(h, 0.62f, 1e-3f);
}

}  // namespace
}  // namespace cf
