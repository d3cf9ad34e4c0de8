#pragma once
// Everything the stand-in kit holds between calls. Internal to kit/: the facade's files share it.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/SettingsStore.h"
#include "kit/KitConfig.h"
#include "kit/Pluvio.h"

namespace cf::kit {

// Keys of the kit's own settings database (not the game's).
inline constexpr const char* kStorageFile = "pluvio.db";
inline constexpr const char* kEventsLogFile = "kit_events.jsonl";
inline constexpr const char* kKeyPremium = "premium";
inline constexpr const char* kKeyRateAppPopupShown = "rate_app_popup_shown";
inline constexpr const char* kKeyOwnedProducts = "owned_products";
inline constexpr const char* kKeyPendingProducts = "pending_products";
inline constexpr const char* kKeyStoreSeeded = "store_seeded";
inline constexpr const char* kKeyConsentRevoked = "gdpr_consent_revoked";

struct ShowingAd {
  PVAdPlaceholder view;
  std::function<void()> complete;
};

struct KitState {
  KitState();
  ~KitState();
  KitState(const KitState&) = delete;
  KitState& operator=(const KitState&) = delete;

  // Unset until Reset() picks one or init() runs (which picks the persistent folder): code that
  // touches the kit without starting it, such as a test, leaves nothing on disk.
  std::optional<PVStorage> storage;
  bool Persistent() const { return storage == PVStorage::PersistentFolder; }
  bool configLoaded = false;
  KitConfig config;

  bool initCalled = false;
  bool initialized = false;
  double initElapsed = 0;
  PluvioConfig initConfig;
  std::optional<std::thread::id> mainThread;
  double kitTime = 0;      // unscaled seconds of Update since the state was made
  std::int64_t runId = 0;  // wall-clock milliseconds when the state was made, tags log lines

  std::vector<std::function<void()>> queue;  // callbacks due on the next Update

  std::unique_ptr<SettingsStore> db;  // the kit's own storage, opened on first use

  PVPresentation presentation = PVPresentation::Headless;
  // Rewarded results set by SetRewardedResult: everywhere, and per placement (which wins).
  std::optional<PVRewardedResult> rewardedResult;
  std::map<std::string, PVRewardedResult> rewardedResultAt;
  bool bannerShown = false;
  int lastLevelStarted = 0;                  // the level number of the last trackLevelStarted
  std::optional<double> lastFullScreenAdAt;  // kitTime when the last ad closed (or was shown)
  std::optional<ShowingAd> currentAd;

  std::string language;  // empty: the configured one
  std::map<std::string, nlohmann::json> stringTables;
  std::set<std::string> missingTextsLogged;

  std::vector<nlohmann::json> events;
  std::int64_t eventSeq = 0;
  std::FILE* eventsFile = nullptr;
  bool eventsFileFailed = false;

  std::vector<std::string> openedUrls;
};

// The live state (created on first use, replaced by Pluvio::Reset).
KitState& State();
// The configuration, read from data/Kit/config.json on first use.
const KitConfig& Config();
// The kit's own storage, opened on first use.
SettingsStore& Storage();
// Queues `fn` for the next Update.
void Later(std::function<void()> fn);
// Appends one tracking call to the in-memory view and the events log.
void Track(nlohmann::json event);

// Product id lists kept as JSON arrays in the kit's storage.
std::vector<std::string> ReadIdList(const char* key);
void WriteIdList(const char* key, const std::vector<std::string>& ids);
// First start of the store on this storage: takes the owned and pending products of the settings.
void SeedStoreOnce();

}  // namespace cf::kit
