#pragma once
// What the sound and haptic tests share: a deterministic runtime, no audio device, an in-memory
// settings store with a fresh GameData, and the kit's remote settings set from a JSON text.
#include <string>

#include "engine/audio/AudioDevice.h"
#include "game/GameTypes.h"
#include "game/core/GameData.h"
#include "support/KitInMemory.h"
#include "support/TestRuntime.h"

namespace cf::test {

struct FeedbackWorld {
  explicit FeedbackWorld(const std::string& gameSettings = "{}") {
    AudioDevice::Instance().SetOutputEnabled(false);
    RegisterFeedbackTypes();
    StartKitInMemory(gameSettings, "feedback-tests");
  }
  ~FeedbackWorld() { StopKitInMemory(); }
  SettingsData& Settings() { return GameData::Inst().GetSettings(); }
  TestRuntime rt;
};

}  // namespace cf::test
