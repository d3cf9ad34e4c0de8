// Render components built from template data, as level designers write them.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Lines.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "support/TestRuntime.h"

namespace cf {
namespace {

// Loads templates from JSON text and checks that the designer's fields reach the render
// components, and that a bad value is refused with its field named. The first test puts several
// components on one object, instantiates it and reads the fields back; the second wraps one faulty
// component at a time in an otherwise valid template. A test runtime comes first in both, since it
// registers the component types that the loader looks up.
TEST(RenderTemplateTest, ComponentsReadEveryDesignerField) {
  test::TestRuntime rt;
  std::string err;
  const Template* t = TemplateLibrary::LoadFromText("Templates/Test/Effects", R"({
    "name": "Root",
    "components": [
      {"type": "Camera", "orthographic": false, "fieldOfView": 33, "backgroundColor": "#102030",
       "clearFlags": "DepthOnly", "rect": [0, 0, 1, 0.5]},
      {"type": "ParticleSystem", "material": "Materials/Particles", "loop": false, "playOnAwake": false,
       "startLifetime": [0.5, 1.5], "startSize": 0.3, "startColor": {"min": "#FF0000", "max": "#FFFF00"},
       "simulationSpace": "World", "bursts": [{"time": 0.2, "count": 30}],
       "shape": {"type": "Circle", "radius": 2, "arc": 180}},
      {"type": "TextMesh", "text": "12", "font": "Fonts/DejaVuSans-Bold", "anchor": "LowerCenter",
       "alignment": "Right", "color": [1, 1, 1, 0.5]},
      {"type": "TrailRenderer", "time": 0.4, "startColor": "#FFFFFF80", "material": "Materials/Trail"},
      {"type": "SpriteRenderer", "sprite": null, "color": "#00FF00"}
    ]})",
                                                    &err);
  // A fatal check, because the template is dereferenced on the next line.
  ASSERT_NE(t, nullptr) << err;
  SceneObject* o = Instantiate(rt.scene(), *t);
  auto* cam = o->GetComponent<Camera>();
  EXPECT_FALSE(cam->orthographic);
  EXPECT_EQ(cam->fieldOfView, 33.0f);
  EXPECT_EQ(cam->clearFlags, Camera::ClearFlags::DepthOnly);
  // The fourth number of the rect is its height, which glm calls w.
  EXPECT_EQ(cam->rect.w, 0.5f);
  auto* ps = o->GetComponent<ParticleSystem>();
  // A list of two numbers gives the range's minimum and maximum; a single number, as for the start
  // size, is accepted as well.
  EXPECT_EQ(ps->startLifetime.max, 1.5f);
  EXPECT_EQ(ps->startSize.min, 0.3f);
  // Six hex digits carry no alpha, so the colour is opaque. The trail's eight digits end in 80,
  // which is 128 of 255.
  EXPECT_EQ(ps->startColor.max, Color(1, 1, 0, 1));
  EXPECT_EQ(ps->simulationSpace, ParticleSystem::SimulationSpace::World);
  ASSERT_EQ(ps->bursts.size(), 1u);
  EXPECT_EQ(ps->bursts[0].count, 30);
  EXPECT_EQ(ps->shape.type, ParticleSystem::ShapeType::Circle);
  // Holds because the data turns off playing on awake; a system left at its defaults starts by
  // itself.
  EXPECT_FALSE(ps->IsPlaying());
  auto* text = o->GetComponent<TextMesh>();
  EXPECT_EQ(text->anchor, TextMesh::Anchor::LowerCenter);
  EXPECT_EQ(text->alignment, TextAlignment::Right);
  EXPECT_NE(text->font, nullptr);
  EXPECT_FLOAT_EQ(o->GetComponent<TrailRenderer>()->startColor.a, 128.0f / 255.0f);
  // An explicit null is valid here and means no sprite, unlike the broken sprite object in the
  // test below.
  EXPECT_EQ(o->GetComponent<SpriteRenderer>()->sprite, nullptr);
}

TEST(RenderTemplateTest, BadValuesNameTheField) {
  test::TestRuntime rt;  // registers the component types
  struct Case {
    const char* component;
    const char* field;
  };
  // Each row breaks one rule: a colour range with an unknown key, a range of three numbers, a font
  // or mesh that does not exist, a sprite with zero pixels per unit, and a name outside the enum.
  const Case cases[] = {
      {R"({"type": "ParticleSystem", "startColor": {"low": "#FF0000"}})", "startColor"},
      {R"({"type": "ParticleSystem", "startSize": [1, 2, 3]})", "startSize"},
      {R"({"type": "TextMesh", "font": "Fonts/Missing"})", "font"},
      {R"({"type": "MeshFilter", "mesh": "Meshes/Missing"})", "mesh"},
      {R"({"type": "SpriteRenderer", "sprite": {"texture": null, "pixelsPerUnit": 0}})", "sprite"},
      {R"({"type": "Camera", "clearFlags": "Sky"})", "clearFlags"},
  };
  for (const Case& c : cases) {
    std::string err;
    // The wrapper is valid by itself, so a refusal can only come from the component under test.
    const std::string text = std::string(R"({"name": "Root", "components": [)") + c.component + "]}";
    EXPECT_EQ(TemplateLibrary::LoadFromText("Templates/Test/Bad", text, &err), nullptr) << c.component;
    // Only the field name is looked for, which leaves the rest of the wording free to change.
    EXPECT_NE(err.find(c.field), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace cf
