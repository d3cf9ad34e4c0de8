// The stroke pipeline, from pointer events to the border body: any stream of downs, drags and ups
// at any pixel positions (NaN, 1e38, far off the screen) goes through the drawing logic into
// lines, their tubes and collision bands, and the physics steps with them. A line must stay on
// the screen, within its bounds, and finite.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Template.h"
#include "engine/ui/EventSystem.h"
#include "game/core/SessionData.h"
#include "game/drawing/BorderDrawLogic.h"
#include "game/drawing/BorderObject.h"

namespace {
using namespace cf;

struct World {
  World() {
    fuzz::Setup();
    runtime.GetClock().SetDeterministic(true);
    Scene& scene = runtime.NewScene("Fuzz");
    PhysicsSettings::Current();
    SceneObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetLocalPosition(Vec3(0, 0, -10));
    cam->AddComponent<Camera>()->orthographicSize = 16.0f;
    // Walls to be refused by, and anchors to end on.
    for (int i = 0; i < 4; ++i) {
      SceneObject* wall = scene.CreateObject("Wall");
      wall->GetTransform().SetPosition(Vec3(-6.0f + 4.0f * i, i % 2 ? 5.0f : -5.0f, 0.0f));
      wall->AddComponent<Body2D>()->SetBodyType(BodyType2D::Static);
      wall->AddComponent<BoxCollider2D>()->SetSize(Vec2(2.5f, 1.0f));
    }
    std::string error;
    if (const Template* anchor = TemplateLibrary::Load("Templates/Drawing/Anchor", &error))
      for (int i = 0; i < 3; ++i)
        Instantiate(scene, *anchor, Vec3(-6.0f + 6.0f * i, 0.0f, 0.0f), Quat(1, 0, 0, 0));
    session.SetBorderPhaseState(BorderPhaseState::Draw);
    logic = scene.CreateObject("Drawing")->AddComponent<BorderDrawLogic>();
    logic->borderTemplate = TemplateRef("Templates/Drawing/Border");
    logic->Init(session);
    runtime.RunFrames(1);
  }

  // A line as the logic may leave it: on screen, finite, within its bounds.
  void CheckLine() const {
    BorderObject* b = logic->CurrentBorder();
    if (!b) return;
    if (b->GetPointsAmount() > logic->MaxStrokePoints() + BorderObject::_roundedPointsAmount)
      __builtin_trap();
    if (!(b->Length() <= logic->MaxStrokeLength() + 2.0f * logic->MinDistBetweenBorders())) __builtin_trap();
    for (const Vec2& p : b->EdgePoints())
      if (!math::IsFinite(p) || !logic->InPlayArea(p)) __builtin_trap();
  }

  void Clear() {
    std::vector<BorderObject*> borders;
    runtime.ActiveScene()->FindComponentsOfType(borders);
    for (BorderObject* b : borders) Destroy(b->GetObject());
    runtime.RunFrames(1);
  }

  Runtime runtime;
  SessionData session;
  BorderDrawLogic* logic = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  // An event is 9 bytes: its kind, then x and y. With the kind's high bit set they are two raw
  // floats (NaN, 1e38, far off the screen); without it two 16-bit fractions of a span half again
  // as large as the screen around it, so most strokes are ones a finger could draw.
  constexpr std::size_t kEvent = 9;
  PointerEventData e;
  bool down = false;
  for (std::size_t at = 0; at + kEvent <= size && at < 9 * 4096; at += kEvent) {
    if (data[at] & 0x80) {
      float xy[2];
      std::memcpy(xy, data + at + 1, sizeof xy);
      e.position = Vec2(xy[0], xy[1]);
    } else {
      std::uint16_t xy[2];
      std::memcpy(xy, data + at + 1, sizeof xy);
      const auto span = [](std::uint16_t v, int side) {
        return (static_cast<float>(v) / 65535.0f * 1.5f - 0.25f) * static_cast<float>(side);
      };
      e.position = Vec2(span(xy[0], Screen::Width()), span(xy[1], Screen::Height()));
    }
    switch (data[at] % 4) {
      case 0:
        world.logic->OnPointerDown(e);
        down = true;
        break;
      case 1:
      case 2:
        if (down) world.logic->OnDrag(e);
        break;
      case 3:
        world.logic->OnPointerUp();
        down = false;
        break;
    }
    world.CheckLine();
  }
  world.logic->OnPointerUp();
  // The finished lines become bodies; the physics builds their shapes and steps them.
  world.runtime.RunFrames(2);
  world.Clear();
  return 0;
}
