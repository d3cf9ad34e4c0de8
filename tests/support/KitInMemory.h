#pragma once
// Game tests start from nothing stored: an in-memory settings store, the kit in memory with its
// remote game settings from a JSON object text, initialised, and a fresh GameData without a
// remote levels list.
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/platform/SettingsStore.h"
#include "game/core/GameData.h"
#include "kit/Pluvio.h"

namespace cf::test {

// Throws when `gameSettings` is not valid JSON.
inline void StartKitInMemory(const std::string& gameSettings, const char* appKey) {
  SettingsStore::SetInstance(SettingsStore::OpenInMemory());
  Pluvio::Reset(PVStorage::Memory);
  std::string error;
  if (!Pluvio::LoadConfigText(R"({"game_settings": )" + gameSettings + "}", &error))
    throw std::runtime_error(error);
  Pluvio::init(PluvioConfig{appKey, {}});
  Pluvio::CompleteInitialization();
  GameData::ForceCreateInstance([] { return std::optional<std::string>(); });
}

inline void StopKitInMemory() {
  GameData::DestroyInstance();
  Pluvio::Reset(PVStorage::Memory);
}

}  // namespace cf::test
