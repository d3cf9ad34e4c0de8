#pragma once
// What the sound and haptic tests share: a deterministic runtime, no audio device, an in-memory
// settings store with a fresh GameData, and the kit's remote settings set from a JSON text.
#include <optional>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/platform/SettingsStore.h"
#include "game/GameTypes.h"
#include "game/core/GameData.h"
#include "kit/Pluvio.h"
#include "support/TestRuntime.h"

namespace cf::test {

struct FeedbackWorld {
  explicit FeedbackWorld(const std::string& gameSettings = "{}") {
    AudioDevice::Instance().SetOutputEnabled(false);
    RegisterFeedbackTypes();
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    std::string error;
    if (!Pluvio::LoadConfigText(R"({"game_settings": )" + gameSettings + "}", &error)) throw std::runtime_error(error);
    Pluvio::init(PluvioConfig{"feedback-tests", {}});
    Pluvio::CompleteInitialization();
    GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
  }
  ~FeedbackWorld() {
    GameData::DestroyInstance();
    Pluvio::Reset(PVStorage::Memory);
  }
  SettingsData& Settings() { return GameData::Inst().GetSettings(); }
  TestRuntime rt;
};

}  // namespace cf::test
