#pragma once
// A runtime for tests: deterministic clock (1/60 s frames, 0.02 s fixed steps), a fresh empty
// scene, every component type registered.
#include "engine/EngineTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"

namespace cf::test {

struct TestRuntime {
  TestRuntime() {
    RegisterEngineTypes();
    runtime.GetClock().SetDeterministic(true);
    runtime.NewScene("Test");
  }
  Scene& scene() { return *runtime.ActiveScene(); }
  void Frames(int n) { runtime.RunFrames(n); }
  Runtime runtime;
};

}  // namespace cf::test
