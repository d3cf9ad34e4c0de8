#pragma once
// A finger for tests that play through the input path a player uses: a scripted pointer on the
// runtime, and strokes given in world units on the plane z = 0, sent as screen pixels through the
// main camera and the UI event system. Mix it into a fixture: Attach in SetUp, Detach in TearDown.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cf::test {

class ScriptedFinger {
 public:
  void AttachFinger(Runtime& runtime) {
    _runtime = &runtime;
    input = std::make_unique<PointerInput>(&runtime);
    script = &input->UseScript();
  }
  void DetachFinger() {
    script = nullptr;
    input.reset();
  }

  // The main camera the strokes are seen through, at `position` looking down +z.
  Camera* MakeMainCamera(Scene& scene, Vec3 position, float orthographicSize) {
    SceneObject* camObj = scene.CreateObject("Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetLocalPosition(position);
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = orthographicSize;
    return camera;
  }

  Vec2 ToScreen(Vec2 world) const {
    const Vec3 s = camera->WorldToScreenPoint(Vec3(world, 0.0f));
    return {s.x, s.y};
  }
  std::int64_t NextFrame() const { return _runtime->GetClock().frameCount + 1; }

  // A whole gesture through `points` (world), one event per frame, run to its end (up included)
  // and `extraFrames` more.
  void Stroke(const std::vector<Vec2>& points, int extraFrames = 1) {
    std::vector<Vec2> screen;
    for (const Vec2& p : points) screen.push_back(ToScreen(p));
    const std::int64_t first = NextFrame();
    const std::int64_t up = script->Stroke(first, screen);
    _runtime->RunFrames(static_cast<int>(up - first + 1) + extraFrames);
  }

  std::unique_ptr<PointerInput> input;
  ScriptedInput* script = nullptr;
  Camera* camera = nullptr;

 private:
  Runtime* _runtime = nullptr;
};

}  // namespace cf::test
