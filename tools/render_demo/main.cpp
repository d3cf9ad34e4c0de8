// Draws a test scene (balls, a tube, a cup with a fill and a face, a particle burst, text) with
// the real renderer on SDL's offscreen driver and writes it to a PNG:
//   render_demo [out.png] [--size 540x960] [--samples 4] [--fill 0.6] [--happy 60] [--window]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Lines.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"

using namespace cf;

namespace {

// Builds one scene in code, runs it for 24 ticks and saves the picture. The helpers ahead of main
// turn plain numbers into meshes (a tube, a turned cup, a flat face with two blend shapes), and
// main places them with materials loaded by path. The window is opened and attached to the runtime
// before the scene is made, and the heading is subscribed to the pipeline before the first tick. A
// material that cannot be loaded ends the process with code 1, so callers here do not test for
// null.
MaterialPtr LoadMaterial(const char* path) {
  std::string err;
  MaterialPtr m = MaterialLibrary::Load(path, &err);
  if (!m) {
    Log::Error(err);
    std::exit(1);
  }
  return m;
}

// A tube around a 2D polyline: rings of `sides` vertices in the plane across the line.
MeshPtr TubeMesh(const std::vector<Vec2>& pts, float radius, int sides) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vec3> v;
  std::vector<std::uint32_t> t;
  const std::size_t n = pts.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The end points have one neighbour and use that segment. Inner points then replace it with
    // the chord between both neighbours, so a ring at a bend splits the angle evenly. At least two
    // points are needed, since a single one has no neighbour to take a direction from.
    Vec2 d = k + 1 < n ? pts[k + 1] - pts[k] : pts[k] - pts[k - 1];
    if (k > 0 && k + 1 < n) d = pts[k + 1] - pts[k - 1];
    d = math::SafeNormalize(d);
    const Vec2 nrm = math::Perpendicular(d);
    // Narrow to a point over the last few rings at both ends.
    const float ends = std::min(static_cast<float>(std::min(k, n - 1 - k)) / 3.0f, 1.0f);
    // With k = 0, 1, 2, 3 the sine gives 0, 0.5, 0.87 and 1, so a radius of 0.22 grows as 0, 0.11,
    // 0.19, 0.22 and the tip looks rounded. The tip rings keep all their vertices, though they
    // share one place, because the index sums below count on equal rings.
    const float r = radius * std::sin(ends * kPi * 0.5f);
    for (int s = 0; s < sides; ++s) {
      const float a = 2.0f * kPi * s / sides;
      // The ring is spanned by the line's normal and the z axis: angle 0 points along the normal,
      // a quarter turn points to +z.
      v.emplace_back(pts[k].x + nrm.x * std::cos(a) * r, pts[k].y + nrm.y * std::cos(a) * r, std::sin(a) * r);
    }
  }
  for (std::size_t k = 0; k + 1 < n; ++k)
    for (int s = 0; s < sides; ++s) {
      const std::uint32_t a = static_cast<std::uint32_t>(k * sides + s);
      // The modulo joins the last side to the first, so no seam vertices are needed. With 10
      // sides, s = 9 in ring 0 pairs vertex 9 with vertex 0.
      const std::uint32_t b = static_cast<std::uint32_t>(k * sides + (s + 1) % sides);
      t.insert(t.end(), {a, b, a + static_cast<std::uint32_t>(sides), b,
                         b + static_cast<std::uint32_t>(sides), a + static_cast<std::uint32_t>(sides)});
    }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// An open cup turned around the y axis from a profile of (radius, height) points, outside then
// inside, with its bottom at y = 0.
MeshPtr CupMesh() {
  // The order runs from the centre of the base up the outer wall, over the rim at 2.25 and down
  // the inner wall to a floor at 0.3. Reversing it would flip the triangles and turn the cup
  // inside out.
  const std::vector<Vec2> profile = {{0.0f, 0.0f},  {1.05f, 0.0f}, {1.25f, 0.25f},
                                     {1.45f, 1.4f}, {1.55f, 2.2f}, {1.4f, 2.25f},
                                     {1.3f, 1.45f}, {1.1f, 0.35f}, {0.0f, 0.3f}};
  const int seg = 48;
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vec3> v;
  std::vector<std::uint32_t> t;
  for (const Vec2& p : profile)
    for (int s = 0; s <= seg; ++s) {
      const float a = 2.0f * kPi * s / seg;
      v.emplace_back(std::cos(a) * p.x, p.y, std::sin(a) * p.x);
    }
  // Each profile point made 49 vertices, the last at the same place as the first, so the quads
  // need no wrap: s = 47 joins columns 47 and 48.
  const std::uint32_t row = seg + 1;
  for (std::uint32_t i = 0; i + 1 < profile.size(); ++i)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(seg); ++s) {
      // For i = 0 and s = 0 this gives a = 0, b = 1, c = 49, d = 50. Where the profile touches the
      // axis a whole row falls on one point, so one triangle of each quad there has no area.
      const std::uint32_t a = i * row + s, b = a + 1, c = a + row, d = c + 1;
      t.insert(t.end(), {a, c, b, b, c, d});
    }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// Two eyes and a mouth, flat, facing the camera. Shape 0 "Happy" curls the mouth into a smile and
// narrows the eyes; shape 1 "Blink" closes the eyes.
MeshPtr FaceMesh() {
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vec3> v, happy, blink;
  std::vector<std::uint32_t> t;
  // Each vertex pushed to v needs one offset in happy and one in blink at the same index, so the
  // three lists have to grow together. The offsets are added to the resting position, not used in
  // place of it.
  auto disc = [&](Vec2 c, float rx, float ry) {
    const std::uint32_t center = static_cast<std::uint32_t>(v.size());
    v.emplace_back(c.x, c.y, 0);
    happy.emplace_back(0, 0.05f, 0);
    blink.emplace_back(0, 0, 0);
    const int n = 20;
    for (int i = 0; i < n; ++i) {
      const float a = 2.0f * kPi * i / n;
      v.emplace_back(c.x + std::cos(a) * rx, c.y + std::sin(a) * ry, 0);
      // Only the lower half of the rim moves. For an eye with ry = 0.22 the lowest point rises by
      // 0.132, from 0.22 to 0.088 below the centre, while the top stays put.
      happy.emplace_back(0, std::sin(a) < 0 ? ry * 0.6f : 0.0f, 0);
      // Takes away 85% of the height above or below the centre, so a closed eye is still a thin
      // slit: 0.22 shrinks to 0.033.
      blink.emplace_back(0, -std::sin(a) * ry * 0.85f, 0);
    }
    // The next rim point is listed before the current one, which makes the triangles clockwise
    // with x right and y up, the same way round as the mouth strip. The modulo closes the fan.
    for (int i = 0; i < n; ++i)
      t.insert(t.end(), {center, center + 1 + static_cast<std::uint32_t>((i + 1) % n),
                         center + 1 + static_cast<std::uint32_t>(i)});
  };
  disc({-0.45f, 0.15f}, 0.16f, 0.22f);
  disc({0.45f, 0.15f}, 0.16f, 0.22f);
  // Mouth: a thick arc strip; the smile pulls its ends up.
  const int m = 16;
  const std::uint32_t first = static_cast<std::uint32_t>(v.size());
  for (int i = 0; i <= m; ++i) {
    const float x = -0.35f + 0.7f * i / m;
    const float u = (x / 0.35f);
    const float y = -0.35f;
    v.emplace_back(x, y + 0.05f, 0);
    v.emplace_back(x, y - 0.05f, 0);
    // u runs from -1 to 1 across the mouth, so the curl is 0.28 at the corners and 0 in the
    // middle. At full weight the upper edge rises by 0.18 at the corners and drops by 0.1 in the
    // middle. The lower edge moves 0.06 less far up, so the mouth also thickens from 0.1 to 0.16.
    const float curl = 0.28f * u * u;
    happy.emplace_back(0, curl - 0.1f, 0);
    happy.emplace_back(0, curl - 0.16f, 0);
    blink.emplace_back(0, 0, 0);
    blink.emplace_back(0, 0, 0);
  }
  for (int i = 0; i < m; ++i) {
    const std::uint32_t a = first + static_cast<std::uint32_t>(i * 2);
    // Vertices come in pairs, upper then lower, so a and a + 1 are one column and a + 2 and a + 3
    // the next.
    t.insert(t.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  mesh->RecalculateNormals();
  // The order of these two calls sets the shape numbers, and main sets the smile by number 0.
  mesh->AddBlendShape(BlendShape{"Happy", happy, {}});
  mesh->AddBlendShape(BlendShape{"Blink", blink, {}});
  mesh->RecalculateBounds();
  return mesh;
}

// The mesh and material are shared pointers that are moved on, not cloned, so objects made from
// the same ones share them.
SceneObject* MakeMeshObject(Scene& scene, const char* name, MeshPtr mesh, MaterialPtr mat, Vec3 pos,
                            float scale = 1.0f) {
  SceneObject* o = scene.CreateObject(name);
  o->GetTransform().SetLocalPosition(pos);
  o->GetTransform().SetLocalScale(Vec3(scale));
  o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  o->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "render_demo.png";
  int width = 540, height = 960, samples = 4;
  float fill = 0.6f, happy = 60.0f;
  bool window = false;
  // An option that wants a value but comes last fails its own test, starts with a dash and so ends
  // in the usage text. A bad command line returns 2, a failure while running returns 1.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16) {
        std::fprintf(stderr, "--size wants WIDTHxHEIGHT, for example 540x960\n");
        return 2;
      }
    } else if (a == "--samples" && i + 1 < argc) {
      samples = std::atoi(argv[++i]);
    } else if (a == "--fill" && i + 1 < argc) {
      fill = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--happy" && i + 1 < argc) {
      happy = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--window") {
      window = true;
    } else if (!a.empty() && a[0] != '-') {
      out = a;
    } else {
      std::fprintf(
          stderr,
          "usage: render_demo [out.png] [--size WxH] [--samples N] [--fill F] [--happy W] [--window]\n");
      return 2;
    }
  }

  RegisterEngineTypes();
  Runtime runtime;
  runtime.GetClock().SetDeterministic(true);
  WindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.offscreen = !window;
  wo.samples = samples;
  std::string err;
  std::unique_ptr<Window> win = Window::Open(wo, &err);
  if (!win) {
    std::fprintf(stderr, "render_demo: %s\n", err.c_str());
    return 1;
  }
  std::printf("render_demo: %s\n", win->Description().c_str());
  win->Attach(runtime);
  Scene& scene = runtime.NewScene("RenderDemo");

  SceneObject* camObj = scene.CreateObject("Main Camera");
  camObj->SetTag("MainCamera");
  // The camera looks at the scene from negative z, so a smaller z is nearer. The face, burst and
  // counter rely on this to appear in front of the cup.
  camObj->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
  Camera* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 8.0f;
  cam->backgroundColor = Color::FromBytes(0x3B, 0x4C, 0x7E);

  // Small balls: one mesh, one material, a colour each through property blocks.
  MeshPtr sphere = Mesh::CreateSphere(0.5f, 20, 14);
  MaterialPtr ballMat = LoadMaterial("Materials/Ball");
  const Color palette[][2] = {{Color::FromBytes(255, 196, 77), Color::FromBytes(224, 125, 46)},
                              {Color::FromBytes(255, 99, 132), Color::FromBytes(196, 52, 98)},
                              {Color::FromBytes(92, 214, 160), Color::FromBytes(40, 150, 120)},
                              {Color::FromBytes(110, 170, 255), Color::FromBytes(60, 100, 210)}};
  // The fixed seed repeats the same layout on each run. An extra draw inside the loop would shift
  // all the balls after it.
  Rng rng(7);
  for (int i = 0; i < 320; ++i) {
    Vec2 p(rng.Range(-4.0f, 4.0f), rng.Range(0.8f, 7.5f));
    SceneObject* b = MakeMeshObject(scene, "SmallBall", sphere, ballMat, Vec3(p, 0), 0.42f);
    PropertyBlock block;
    // k picks one of the four palette rows, so this range has to change along with the palette.
    const int k = rng.Range(0, 4);
    block.SetColor("_ILightColor", palette[k][0]);
    block.SetColor("_IShadowColor", palette[k][1]);
    block.SetColor("_ISpecularColor", Color::White());
    block.SetFloat("_IGlossiness", 0.55f);
    b->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  }
  // Big balls with an inactive grey material.
  MaterialPtr inactive = LoadMaterial("Materials/BallInactive");
  for (int i = 0; i < 3; ++i)
    MakeMeshObject(scene, "BigBall", sphere, inactive, Vec3(-2.8f + i * 2.8f, 6.2f, -0.5f), 1.6f);

  // A drawn line as a tube.
  std::vector<Vec2> line;
  for (int i = 0; i <= 60; ++i) {
    const float x = -4.0f + 8.0f * i / 60.0f;
    // The curve falls from about y = 0.4 at the left end to -1.6 at the right. Its 61 points
    // become 61 rings of 10 vertices.
    line.emplace_back(x, -0.6f + 0.9f * std::sin(x * 0.9f) - 0.15f * x);
  }
  // The colour is set on a copy, so the material that was loaded keeps its own.
  MaterialPtr tubeMat = std::make_shared<Material>(*LoadMaterial("Materials/Tube"));
  tubeMat->SetColor("_LightColor", Color::FromBytes(255, 255, 255));
  MakeMeshObject(scene, "Border", TubeMesh(line, 0.22f, 10), tubeMat, Vec3(0));

  // The cup with its fill, and its face.
  SceneObject* cup =
      MakeMeshObject(scene, "Cup", CupMesh(), LoadMaterial("Materials/Cup"), Vec3(0, -6.8f, 1.5f), 1.25f);
  cup->GetComponent<MeshRenderer>()->GetMaterial()->SetFloat("_FillAmount", fill);
  SceneObject* face = scene.CreateObject("Face");
  face->GetTransform().SetLocalPosition(Vec3(0, -5.6f, -0.5f));
  face->GetTransform().SetLocalScale(Vec3(1.3f));
  auto* skinned = face->AddComponent<SkinnedMeshRenderer>();
  skinned->sharedMesh = FaceMesh();
  skinned->SetSharedMaterial(LoadMaterial("Materials/CupFace"));
  skinned->SetBlendShapeWeight(0, happy);

  // A burst of stars over the cup.
  SceneObject* fx = scene.CreateObject("StarParticles");
  fx->GetTransform().SetLocalPosition(Vec3(0, -3.6f, -1.0f));
  // The object stays off while its fields are filled in and is switched on at the end, so the
  // system becomes active with its whole setup in place.
  fx->SetActive(false);
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(LoadMaterial("Materials/Particles"));
  ps->loop = false;
  ps->duration = 1.0f;
  // With no steady rate and no loop, the particles come from the single burst of 70 at time 0.
  ps->rateOverTime = 0;
  ps->bursts = {ParticleSystem::Burst{0.0f, 70, 1, 0.1f}};
  ps->startLifetime = MinMax(0.8f, 1.4f);
  ps->startSpeed = MinMax(3.0f, 7.0f);
  ps->startSize = MinMax(0.15f, 0.45f);
  ps->startColor = ColorMinMax(Color::FromBytes(255, 240, 120), Color::FromBytes(255, 150, 60));
  ps->gravityModifier = 0.6f;
  ps->shape.type = ParticleSystem::ShapeType::Circle;
  ps->shape.radius = 0.3f;
  ps->endColor = Color(1, 1, 1, 0.3f);
  ps->endSize = 0.5f;
  fx->SetActive(true);

  // A ball with a trail crossing the scene.
  SceneObject* comet = MakeMeshObject(scene, "Comet", sphere, ballMat, Vec3(-4.5f, -1.0f, -0.2f), 0.45f);
  auto* trail = comet->AddComponent<TrailRenderer>();
  trail->SetSharedMaterial(LoadMaterial("Materials/Trail"));
  trail->time = 0.35f;
  trail->startWidth = 0.4f;
  trail->endWidth = 0.0f;
  trail->startColor = Color(1, 1, 1, 0.9f);
  trail->endColor = Color(1, 1, 1, 0);
  trail->minVertexDistance = 0.05f;

  // The floating counter over the cup.
  SceneObject* label = scene.CreateObject("Counter");
  label->GetTransform().SetLocalPosition(Vec3(0, -2.7f, -1.5f));
  auto* text = label->AddComponent<TextMesh>();
  text->SetSharedMaterial(LoadMaterial("Materials/TextOutlined"));
  text->text = "7 LEFT";
  text->fontSize = 1.1f;
  text->color = Color::White();

  // A heading drawn in screen space, as the UI does.
  FontPtr font = Font::Default();
  TextLayout heading;
  runtime.GetClock();
  // The callback holds font and heading by reference. Both are declared before the subscription,
  // so they are destroyed after it.
  Subscription headingOverlay = win->Pipeline()->BuildOverlay.Subscribe([&](DrawList2D& list) {
    if (!font) return;
    TextLayoutSettings s;
    // Sizes follow the screen height: at 960 pixels the text is 57.6 and the band behind it about
    // 98.
    s.size = 0.06f * Screen::Height();
    s.alignment = TextAlignment::Center;
    LayoutText(*font, "LEVEL 12", s, heading);
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    list.AddRect(ScreenRect{0, h - s.size * 1.7f, w, s.size * 1.7f}, Color(0, 0, 0, 0.25f));
    // Centring needs the measured width, so the layout call has to come first.
    list.AddText(*font, heading, Vec2((w - heading.size.x) * 0.5f, h - s.size * 0.3f), Color::White());
  });

  const int frames = 24;
  for (int f = 0; f < frames; ++f) {
    // The comet moves before the tick, so that frame's trail sees the new place. Each step is
    // about 0.26 long, well over the trail's 0.05 minimum distance. The last frame has f = 23,
    // which leaves it at about x = 0.77, y = 1.88, short of the full path.
    comet->GetTransform().SetLocalPosition(Vec3(-4.5f + 5.5f * f / frames, -1.0f + 3.0f * f / frames, -0.2f));
    runtime.Tick();
  }
  const RenderStats& st = win->Pipeline()->Stats();
  std::printf("render_demo: %d draw calls, %d instances, %d triangles, build %.2f ms, submit %.2f ms\n",
              st.drawCalls, st.instances, st.triangles, st.buildMs, st.submitMs);
  if (!win->Pipeline()->SaveScreenshot(out, &err)) {
    std::fprintf(stderr, "render_demo: %s\n", err.c_str());
    return 1;
  }
  std::printf("render_demo: wrote %s (%d x %d)\n", out.c_str(), Screen::Width(), Screen::Height());
  return 0;
}
