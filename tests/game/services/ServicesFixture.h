#pragma once
// The kit in memory with a small inline configuration, started the way the program starts it,
// and helpers to read the kit's named events back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Screen.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/GameData.h"
#include "game/services/PluvioApp.h"
#include "game/services/PluvioInterstitialCirclePopup.h"
#include "game/services/PurchasesController.h"
#include "kit/Pluvio.h"

namespace cf::test {

inline nlohmann::json ServicesKitConfig() {
  return nlohmann::json::parse(R"({
    "initialization": {"seconds": 0},
    "ads": {"placeholderSeconds": 1.0, "interstitial": true, "rewarded": true, "rewardedResult": "earned",
            "pv_interstitial_popup_delay": 4, "interstitialFromLevel": 2, "interstitialCooldownSeconds": 30},
    "store": {"available": true, "purchaseResult": "success", "confirmResult": "success",
              "restoreResult": "success", "owned": []},
    "products": [{"id": "vimbly.noads", "type": "NonConsumable", "price": "$2.99"}],
    "game_settings": {"levelsConfig": "{\"levels\":[]}"}
  })");
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartKit(ServicesKitConfig()); }
  void TearDown() override {
    PurchasesController::DestroyInstance();
    PurchasesController::SetBlockingPopup({});
    PluvioInterstitialCirclePopup::DestroyInstance();
    GameData::DestroyInstance();
    Screen::Reset();
    Pluvio::Reset(PVStorage::Memory);
  }

  static void StartKit(const nlohmann::json& config) {
    PurchasesController::DestroyInstance();
    GameData::DestroyInstance();
    SettingsStore::SetInstance(SettingsStore::OpenInMemory());
    Pluvio::Reset(PVStorage::Memory);
    std::string error;
    ASSERT_TRUE(Pluvio::LoadConfigText(config.dump(), &error));
    ASSERT_EQ(error, "");
    PluvioApp::init();
  }
  static void KitFrames(int n) {
    for (int i = 0; i < n; ++i) Pluvio::Update(1.0 / 60.0);
  }
  // One tracked call as text: a named event ("trackEvent") as "name extra1 extra2", any other call
  // by its call name with the place, the result and the level where it has them.
  static std::string EventLine(const nlohmann::json& e) {
    std::string s = e.value("call", "");
    if (s == "trackEvent") {
      s = e.value("name", "");
      for (const char* k : {"extra1", "extra2"})
        if (!e.value(k, "").empty()) s += " " + e.value(k, "");
      return s;
    }
    for (const char* k : {"place", "result"})
      if (e.contains(k)) s += " " + e.value(k, "");
    if (e.contains("level")) s += " " + e["level"].dump();
    return s;
  }
  // The calls since the kit started whose text begins with `only`.
  static std::vector<std::string> Events(const std::string& only = "") {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Pluvio::TrackedEvents()) {
      std::string s = EventLine(e);
      if (only.empty() || s.rfind(only, 0) == 0) out.push_back(s);
    }
    return out;
  }
};

}  // namespace cf::test
