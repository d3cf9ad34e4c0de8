#pragma once
// A level played as a finger plays it: the level flow fixture with the physics layers loaded, the
// screen at its default size, and a scripted finger on the runtime.
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Screen.h"
#include "game/core/CoreFixture.h"
#include "support/ScriptedFinger.h"

namespace cf::test {

class FingerFixture : public CoreFixture, public ScriptedFinger {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    PhysicsSettings::Current();  // the layer names templates refer to
    Screen::Reset();
    AttachFinger(rt.runtime);
  }
  void TearDown() override {
    DetachFinger();
    CoreFixture::TearDown();
  }
};

}  // namespace cf::test
