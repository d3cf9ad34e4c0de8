/*
 * Provides the common fixture, base settings and hand-stepped time for the kit tests. The kit's
 * state is shared by the whole process, so SetUp starts it anew and TearDown resets it, which
 * keeps one test from leaking into the next.
 */
#pragma once
// A fresh stand-in kit per test: state in memory, a small inline configuration, initialised.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "kit/Pluvio.h"

namespace cf::test {

// Returns a new document on each call, so a test may edit its own. With 0 seconds init completes
// at once.
inline nlohmann::json BaseKitConfig() {
  return nlohmann::json::parse(R"({
    "appKey": "test-key",
    "initialization": {"seconds": 0},
    "consent": {"gdprApplicable": true},
    "supportUrl": "https://support.test/help",
    "ads": {"placeholderSeconds": 1.0, "banner": true, "interstitial": true, "rewarded": true,
            "rewardedResult": "earned", "pv_interstitial_popup_delay": 4,
            "placements": {"ad_rewarded_get_ball": {"available": false},
                           "ad_rewarded_skip_level_hud": {"rewardedResult": "closed"}}},
    "store": {"available": true, "purchaseResult": "success", "confirmResult": "success",
              "restoreResult": "success"},
    "products": [{"id": "vimbly.noads", "type": "NonConsumable", "price": "$2.99"},
                 {"id": "coins.small", "type": "Consumable", "price": "$0.99"}],
    "game_settings": {"showRateUsAtLevelIndex": 5, "levelsConfig": "{\"levels\":[]}"}
  })");
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(BaseKitConfig()); }
  void TearDown() override { Pluvio::Reset(PVStorage::Memory); }

  // Restarts the kit from nothing with `config` (merged over nothing: what is given is all).
  static void Start(const nlohmann::json& config, PVStorage storage = PVStorage::Memory, bool init = true) {
    // The order matters: Reset clears the old settings, the text is loaded next, and init must
    // come last to start from it.
    Pluvio::Reset(storage);
    std::string error;
    // A failure here returns before init but does not stop a test body that called Start.
    ASSERT_TRUE(Pluvio::LoadConfigText(config.dump(), &error));
    ASSERT_EQ(error, "");
    if (init) Pluvio::init(PluvioConfig{});
  }
  static void Frames(int n) {
    // Sixty frames make one second.
    for (int i = 0; i < n; ++i) Pluvio::Update(1.0 / 60.0);
  }
};

}  // namespace cf::test
