/*
 * Runs the kit on local data: one replaceable state object holds settings, storage, queued
 * callbacks, the ad on screen and tracked events, and the Pluvio functions work on it. init starts
 * a countdown that Update advances; until it ends, ads are refused and gameConfig is empty.
 * Callbacks to the game are queued or tied to an ad's end, and Update runs them on the main
 * thread. Settings and storage are opened on first use. Reset swaps the whole state, so references
 * into it must not be kept across that call.
 */
#include "kit/Pluvio.h"

#include <chrono>
#include <stdexcept>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/core/Url.h"
#include "engine/platform/PersistentData.h"
#include "engine/platform/Resources.h"
#include "engine/runtime/Runtime.h"
#include "kit/KitState.h"

namespace cf {
namespace kit {
namespace {

// A function-local static is built on first use, so the slot is ready no matter which code asks
// for the state first.
std::unique_ptr<KitState>& Slot() {
  static std::unique_ptr<KitState> state;
  return state;
}
// Bumped by every Reset, so Update can tell that a callback replaced the state under it.
std::uint64_t g_generation = 0;
// Bumped whenever gameConfig() may answer differently; starts above 0 so that 0 means "never read".
std::uint64_t g_gameConfigRevision = 1;

// Long headless runs must not grow the in-memory view without end; the file keeps everything.
constexpr std::size_t kMaxEventsInMemory = 100000;

const char* OutcomeName(bool shown) {
  return shown ? "shown" : "not shown";
}

void LoadConfigFromFile(KitState& s) {
  // Set before reading, so a file that fails is tried and logged once and the defaults then stay.
  s.configLoaded = true;
  ++g_gameConfigRevision;
  std::string text, error;
  if (!Resources::ReadText("Kit/config", ".json", text, error)) {
    Log::Error("[Pluvio] cannot read the kit settings: " + error + "; using built-in defaults");
    return;
  }
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    Log::Error("[Pluvio] " + Resources::FilePath("Kit/config", ".json") +
               " is not valid JSON; using built-in defaults");
    return;
  }
  for (const std::string& p : ReadKitConfig(root, s.config))
    Log::Error("[Pluvio] " + Resources::FilePath("Kit/config", ".json") + ": " + p);
}

// Reached from init, Update and CompleteInitialization; the flag lets the work be done once per
// state.
void FinishInitialization(KitState& s) {
  if (s.initialized) return;
  s.initialized = true;
  ++g_gameConfigRevision;
  Log::Info("[Pluvio] initialized");
  // Must come before the pending list is read, so that purchases seeded by this first start are
  // announced as well.
  SeedStoreOnce();
  if (!ReadIdList(kKeyPendingProducts).empty() && s.initConfig.nonConfirmedPurchaseReceived)
    Later(s.initConfig.nonConfirmedPurchaseReceived);
}

void RunAdCompletion(KitState& s) {
  // Taken out of the state before its callback runs. Otherwise a callback that asks for another ad
  // would be refused because this one still counted as on screen. Needs currentAd to be set.
  ShowingAd ad = std::move(*s.currentAd);
  s.currentAd.reset();
  // Stamped before the callback, so an interstitial requested from inside it already meets the
  // cooldown. A store sheet is no ad and does not start one.
  if (ad.view.kind != PVAdKind::StoreSheet) s.lastFullScreenAdAt = s.kitTime;
  // Stays the last step, because the callback may call Reset and destroy `s`.
  if (ad.complete) ad.complete();
}

// Why the mediation refuses an interstitial now, or empty when it may show one.
std::string InterstitialRefusal() {
  const KitState& s = State();
  const KitConfig& c = Config();
  // lastLevelStarted is 0 until trackLevelStarted runs. With a limit of 3, levels 1 and 2 are
  // refused and level 3 passes; a limit of 0 refuses none.
  if (s.lastLevelStarted < c.interstitialFromLevel)
    return fmt::format("first levels: none before level {}", c.interstitialFromLevel);
  if (s.lastFullScreenAdAt && c.interstitialCooldownSeconds > 0) {
    // Both times are on the kit's clock. An ad that closed at 100 with a cooldown of 30 leaves 18
    // s when asked at 112.
    const double left = *s.lastFullScreenAdAt + c.interstitialCooldownSeconds - s.kitTime;
    if (left > 0) return fmt::format("cooldown, {:.1f} s left", left);
  }
  return {};
}

// Shows or refuses a full-screen ad; `finish` runs once (from Update) with whether it was shown.
// `refusal` says why an available ad is held back (the mediation's rules), empty when it is not.
bool ShowFullScreen(PVAdKind kind, const std::string& place, bool available, std::function<void(bool)> finish,
                    std::string* whyNot = nullptr, const std::string& refusal = {}) {
  KitState& s = State();
  const char* kindName = kind == PVAdKind::Rewarded ? "rewarded" : "interstitial";
  const bool busy = s.currentAd.has_value();
  const bool shown = s.initialized && available && !busy && refusal.empty();
  // The first reason that applies is given, so the log names the missing initialization before a
  // busy screen or a lack of ads.
  const std::string reason = shown            ? ""
                             : !s.initialized ? "not initialized"
                             : busy           ? "another ad is on screen"
                             : !available     ? "no ad loaded"
                                              : refusal;
  if (whyNot) *whyNot = reason;
  Log::Info(std::string("[Pluvio] ") + kindName + " at \"" + place + "\": " + OutcomeName(shown) +
            (shown ? "" : " (" + reason + ")"));
  // Refused and headless requests queue the callback instead of running it here, so the caller
  // gets its return value first in every case.
  if (!shown || s.presentation == PVPresentation::Headless) {
    // Nothing stays on screen in headless mode, so the cooldown counts from the moment of showing.
    if (shown) s.lastFullScreenAdAt = s.kitTime;
    Later([finish = std::move(finish), shown] { finish(shown); });
    return shown;
  }
  // From here Update counts remainingSeconds down and runs `complete` when it reaches zero.
  ShowingAd ad;
  ad.view.kind = kind;
  ad.view.place = place;
  ad.view.durationSeconds = ad.view.remainingSeconds = Config().adSeconds;
  ad.complete = [finish = std::move(finish)] { finish(true); };
  s.currentAd = std::move(ad);
  return true;
}

// The result a test or tool set for rewarded ads at `place`, if any.
std::optional<PVRewardedResult> RewardedResultSetAt(const std::string& place) {
  const KitState& s = State();
  // A result set for the place wins over the one set for everywhere. Empty means the settings
  // decide.
  auto it = s.rewardedResultAt.find(place);
  if (it != s.rewardedResultAt.end()) return it->second;
  return s.rewardedResult;
}

nlohmann::json Call(const char* name) {
  nlohmann::json j = nlohmann::json::object();
  j["call"] = name;
  return j;
}

}  // namespace

KitState::KitState() {
  runId = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::system_clock::now().time_since_epoch())
              .count();
}

KitState::~KitState() {
  if (eventsFile) std::fclose(eventsFile);
}

// The reference holds until Reset, which destroys the object behind it.
KitState& State() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<KitState>();
  return *slot;
}

const KitConfig& Config() {
  KitState& s = State();
  if (!s.configLoaded) LoadConfigFromFile(s);
  return s.config;
}

SettingsStore& Storage() {
  KitState& s = State();
  if (!s.db) {
    // Also true while no storage has been chosen, so reads before init stay in memory.
    if (!s.Persistent()) {
      s.db = SettingsStore::OpenInMemory();
    } else {
      std::string error;
      // A failure is logged and the open below is still attempted.
      if (!PersistentData::EnsureExists(&error)) Log::Error("[Pluvio] " + error);
      s.db = SettingsStore::Open(PersistentData::FilePath(kStorageFile));
    }
  }
  return *s.db;
}

// The queue belongs to the current state, so callbacks still waiting when Reset runs are dropped
// without being called.
void Later(std::function<void()> fn) {
  State().queue.push_back(std::move(fn));
}

// Stamps the event with a sequence number from 1, the kit's time and the run id, then writes it to
// the file if there is one and keeps it in memory.
void Track(nlohmann::json event) {
  KitState& s = State();
  event["seq"] = ++s.eventSeq;
  event["time"] = s.kitTime;
  event["run"] = s.runId;
  // The log is opened by the first event of a persistent state. A failure is remembered, so it is
  // not tried and logged again for each event.
  if (s.Persistent() && !s.eventsFile && !s.eventsFileFailed) {
    std::string error;
    const std::string path = PersistentData::FilePath(kEventsLogFile);
    // Append mode keeps the lines of earlier runs; the run id tells them apart.
    if (PersistentData::EnsureExists(&error)) s.eventsFile = std::fopen(path.c_str(), "a");
    if (!s.eventsFile) {
      s.eventsFileFailed = true;
      Log::Error("[Pluvio] cannot open the events log " + path + (error.empty() ? "" : ": " + error) +
                 "; events are kept in memory only");
    }
  }
  if (s.eventsFile) {
    const std::string line = event.dump() + "\n";
    // One write and a flush per line: a killed run still leaves whole lines behind.
    if (std::fputs(line.c_str(), s.eventsFile) < 0 || std::fflush(s.eventsFile) != 0) {
      Log::Error("[Pluvio] writing the events log failed; events are kept in memory only");
      std::fclose(s.eventsFile);
      s.eventsFile = nullptr;
      s.eventsFileFailed = true;
    }
  }
  // Drops the older half at once instead of one event per call, which would shift the whole vector
  // each time. At 100000 events 50000 go, and the next trim comes 50000 events later. After a trim
  // an event's index no longer follows from its sequence number.
  if (s.events.size() >= kMaxEventsInMemory)
    s.events.erase(s.events.begin(), s.events.begin() + kMaxEventsInMemory / 2);
  s.events.push_back(std::move(event));
}

// An absent key reads as an empty list. Damaged text is logged and also gives an empty list, and
// elements that are not strings are passed over silently.
std::vector<std::string> ReadIdList(const char* key) {
  std::vector<std::string> ids;
  const std::string text = Storage().GetString(key, "[]");
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) {
    Log::Error(std::string("[Pluvio] stored list \"") + key + "\" is damaged; taken as empty");
    return ids;
  }
  for (const auto& e : j)
    if (e.is_string()) ids.push_back(e.get<std::string>());
  return ids;
}

void WriteIdList(const char* key, const std::vector<std::string>& ids) {
  Storage().SetString(key, nlohmann::json(ids).dump());
  // Saved at once, so a change to owned or pending products does not wait for a later save.
  Storage().Save();
}

void SeedStoreOnce() {
  SettingsStore& db = Storage();
  // The flag lives in the storage itself, so a later start with the same storage keeps its lists
  // even when the settings have changed.
  if (db.GetInt(kKeyStoreSeeded, 0) == 1) return;
  db.SetString(kKeyOwnedProducts, nlohmann::json(Config().ownedAtFirstStart).dump());
  db.SetString(kKeyPendingProducts, nlohmann::json(Config().pendingAtFirstStart).dump());
  db.SetInt(kKeyStoreSeeded, 1);
  db.Save();
}

}  // namespace kit

using kit::Config;
using kit::Later;
using kit::State;
using kit::Storage;
using kit::Track;

// ---- Start-up and remote settings ----

void Pluvio::init(const PluvioConfig& config) {
  kit::KitState& s = State();
  if (s.initCalled) {
    Log::Warning("[Pluvio] init was called again; the first call stands");
    return;
  }
  s.initCalled = true;
  // Update compares its thread with this one.
  s.mainThread = std::this_thread::get_id();
  // A storage picked through Reset stands; the persistent folder is just the default.
  if (!s.storage) {
    s.storage = PVStorage::PersistentFolder;
    s.db.reset();  // anything read before init came from a scratch store
  }
  s.initConfig = config;
  // Copied to compare with the key passed in. A passed key wins over the configured one, and a
  // difference is only warned about.
  const std::string configured = Config().appKey;
  if (s.initConfig.appKey.empty()) s.initConfig.appKey = configured;
  // The key itself is not logged.
  if (s.initConfig.appKey.empty())
    Log::Error("[Pluvio] init without an app key (none in Kit/config.json either)");
  else if (!configured.empty() && s.initConfig.appKey != configured)
    Log::Warning("[Pluvio] the app key passed to init differs from the one in Kit/config.json");
  Log::Info(fmt::format("[Pluvio] init: local stand-in, initialisation takes {} s", Config().initSeconds));
  // With no waiting time the kit is ready when init returns, yet the purchase callback still waits
  // for Update.
  if (Config().initSeconds <= 0) kit::FinishInitialization(s);
}

float Pluvio::initializedProgress() {
  const kit::KitState& s = State();
  if (s.initialized) return 1.0f;
  if (!s.initCalled) return 0.0f;
  const double p = s.initElapsed / Config().initSeconds;
  // Held below 1 so that 1 is reported only after initialization has finished. With 1.5 s
  // configured, 0.75 s elapsed gives 0.5.
  return static_cast<float>(p < 0 ? 0.0 : p > 0.999 ? 0.999 : p);
}

bool Pluvio::isInitialized() {
  return State().initialized;
}

std::uint64_t Pluvio::gameConfigRevision() {
  return kit::g_gameConfigRevision;
}

// Before initialization this is an empty object, so a caller can look up keys without testing for
// null. Finishing initialization changes the revision, which tells callers to read again.
const nlohmann::json& Pluvio::gameConfig() {
  static const nlohmann::json empty = nlohmann::json::object();
  return State().initialized ? Config().gameSettings : empty;
}

// ---- Ads ----

void Pluvio::showBanner() {
  kit::KitState& s = State();
  // A request made too early or under premium is dropped and not remembered, so the caller has to
  // ask again.
  if (isPremium() || !Config().bannerAvailable || !s.initialized) return;
  if (!s.bannerShown) Log::Info("[Pluvio] banner shown");
  s.bannerShown = true;
}

void Pluvio::hideBanner() {
  kit::KitState& s = State();
  if (s.bannerShown) Log::Info("[Pluvio] banner hidden");
  s.bannerShown = false;
}

bool Pluvio::isRewardedAvailable(const std::string& place) {
  if (!State().initialized) return false;
  // A result set by hand decides before the settings: Earned makes an ad available even where the
  // settings have none, and NoAd takes it away.
  if (const auto set = kit::RewardedResultSetAt(place)) return *set != PVRewardedResult::NoAd;
  return Config().RewardedAvailableAt(place);
}

// `onClose` runs whether or not an ad was shown, and gets true only for an ad that was shown and
// earned its reward.
void Pluvio::showRewarded(const std::string& place, PVRewardedCallback onClose) {
  const auto set = kit::RewardedResultSetAt(place);
  const bool earned = set ? *set == PVRewardedResult::Earned : Config().RewardEarnedAt(place);
  const bool shown = kit::ShowFullScreen(PVAdKind::Rewarded, place, isRewardedAvailable(place),
                                         [onClose = std::move(onClose), earned](bool wasShown) {
                                           if (onClose) onClose(wasShown && earned);
                                         });
  nlohmann::json e = kit::Call("showRewarded");
  e["place"] = place;
  // Recorded at the time of the request. For an ad still on screen this is the result it will end
  // with.
  e["result"] = !shown ? "no ad" : earned ? "earned" : "closed";
  Track(std::move(e));
}

// `onClose` runs for refused requests too, so a game flow waiting on it goes on. The return value
// tells whether an ad was shown.
bool Pluvio::showInterstitial(const std::string& place, PVInterstitialCallback onClose) {
  const bool premium = isPremium();
  const bool available = !premium && Config().InterstitialAvailableAt(place);
  std::string whyNot;
  const bool shown = kit::ShowFullScreen(
      PVAdKind::Interstitial, place, available,
      [onClose = std::move(onClose)](bool) {
        if (onClose) onClose();
      },
      &whyNot, available ? kit::InterstitialRefusal() : std::string());
  nlohmann::json e = kit::Call("showInterstitial");
  e["place"] = place;
  // Premium is named first, as `whyNot` would just say that no ad is loaded or that something else
  // stood in the way.
  e["result"] = shown ? "shown" : premium ? "premium" : whyNot;
  Track(std::move(e));
  return shown;
}

void Pluvio::trackRewardedOffer(const std::string& place, const std::string& extra, PVEventLimit limit) {
  nlohmann::json e = kit::Call("trackRewardedOffer");
  e["place"] = place;
  e["extra"] = extra;
  e["limit"] = limit == PVEventLimit::Enabled ? "Enabled" : "Disabled";
  Track(std::move(e));
}

// ---- Premium, rate-app popup, consent, support ----

bool Pluvio::isPremium() {
  return Storage().GetInt(kit::kKeyPremium, 0) == 1;
}

void Pluvio::enablePremium() {
  Storage().SetInt(kit::kKeyPremium, 1);
  Storage().Save();
  // Premium stops new banners in showBanner, but one already on screen has to be taken down here.
  // disablePremium does not bring it back.
  hideBanner();
  Log::Info("[Pluvio] premium on: no banners or interstitials");
}

void Pluvio::disablePremium() {
  Storage().SetInt(kit::kKeyPremium, 0);
  Storage().Save();
  Log::Info("[Pluvio] premium off");
}

bool Pluvio::IsRateAppPopupShown() {
  return Storage().GetInt(kit::kKeyRateAppPopupShown, 0) == 1;
}

void Pluvio::showCustomRateAppPopup(int mode) {
  Log::Info(fmt::format("[Pluvio] rate-app popup (mode {}) recorded as shown", mode));
  Storage().SetInt(kit::kKeyRateAppPopupShown, 1);
  Storage().Save();
}

void Pluvio::OpenCustomUrl(const std::string& url) {
  Log::Info("[Pluvio] open URL (not opened by the stand-in): " + url);
  State().openedUrls.push_back(url);
}

std::string Pluvio::OpenSupportPage(const std::string& extra) {
  // A copy, so the extra value does not end up in the settings.
  std::string url = Config().supportUrl;
  if (!extra.empty()) url = AppendQueryValue(url, "extra", extra);
  Log::Info("[Pluvio] open support page (not opened by the stand-in): " + url);
  State().openedUrls.push_back(url);
  return url;
}

void Pluvio::revokeGdprConsent() {
  Storage().SetInt(kit::kKeyConsentRevoked, 1);
  Storage().Save();
  Log::Info("[Pluvio] consent revoked; the consent flow would run now");
}

// Empty both before initialization and when the settings leave it open; a caller that must tell
// these apart has to ask isInitialized.
std::optional<bool> Pluvio::isGdprApplicable() {
  if (!State().initialized) return std::nullopt;
  return Config().gdprApplicable;
}

// ---- Tracking ----

void Pluvio::trackLevelStarted(int level) {
  // Feeds the level rule for interstitials, so this call does more than log: without it the level
  // stays at 0.
  State().lastLevelStarted = level;
  nlohmann::json e = kit::Call("trackLevelStarted");
  e["level"] = level;
  Track(std::move(e));
}

void Pluvio::trackLevelCompleted(int level, int score) {
  nlohmann::json e = kit::Call("trackLevelCompleted");
  e["level"] = level;
  e["score"] = score;
  Track(std::move(e));
}

void Pluvio::trackLevelFailed(int level, int score) {
  nlohmann::json e = kit::Call("trackLevelFailed");
  e["level"] = level;
  e["score"] = score;
  Track(std::move(e));
}

void Pluvio::trackChunkStarted(const std::string& name, int sequenceNumber) {
  nlohmann::json e = kit::Call("trackChunkStarted");
  e["name"] = name;
  e["sequenceNumber"] = sequenceNumber;
  Track(std::move(e));
}

void Pluvio::trackChunkCompleted() {
  Track(kit::Call("trackChunkCompleted"));
}
void Pluvio::trackChunkFailed() {
  Track(kit::Call("trackChunkFailed"));
}

void Pluvio::trackSoftIncome(int amount, int total, const std::string& place) {
  nlohmann::json e = kit::Call("trackSoftIncome");
  e["amount"] = amount;
  e["total"] = total;
  e["place"] = place;
  Track(std::move(e));
}

void Pluvio::trackSoftOutcome(int amount, int total, const std::string& place) {
  nlohmann::json e = kit::Call("trackSoftOutcome");
  e["amount"] = amount;
  e["total"] = total;
  e["place"] = place;
  Track(std::move(e));
}

void Pluvio::trackApplicationLoaded() {
  Track(kit::Call("trackApplicationLoaded"));
}

// The shorter overloads fill in zeros and empty texts and pass on to the two full ones below.
void Pluvio::trackEvent(const std::string& name) {
  trackEvent(name, 0, 0, 0, "");
}
void Pluvio::trackEvent(const std::string& name, const std::string& extra1) {
  trackEvent(name, 0, extra1, "");
}
void Pluvio::trackEvent(const std::string& name, const std::string& extra1, const std::string& extra2) {
  trackEvent(name, 0, extra1, extra2);
}

void Pluvio::trackEvent(const std::string& name, std::int64_t param1, const std::string& extra1,
                        const std::string& extra2) {
  // Every named event has the same five values in the log, unlisted ones 0 or empty.
  nlohmann::json e = kit::Call("trackEvent");
  e["name"] = name;
  e["param1"] = param1;
  e["param2"] = 0;
  e["param3"] = 0;
  e["extra1"] = extra1;
  e["extra2"] = extra2;
  Track(std::move(e));
}

void Pluvio::trackEvent(const std::string& name, std::int64_t param1, std::int64_t param2,
                        std::int64_t param3, const std::string& extra1) {
  nlohmann::json e = kit::Call("trackEvent");
  e["name"] = name;
  e["param1"] = param1;
  e["param2"] = param2;
  e["param3"] = param3;
  e["extra1"] = extra1;
  e["extra2"] = "";
  Track(std::move(e));
}

// ---- Stand-in controls ----

void Pluvio::Update(double unscaledDeltaSeconds) {
  // The order of steps matters: time first, then initialization, then the ad's countdown, then
  // queued callbacks, and the ad's own completion last.
  kit::KitState& s = State();
  // Without init, the first thread to call Update becomes the main one.
  if (!s.mainThread)
    s.mainThread = std::this_thread::get_id();
  else if (*s.mainThread != std::this_thread::get_id())
    throw std::logic_error("Pluvio::Update called off the main thread");
  // Negative and NaN deltas count as no time, so the kit's clock does not run backwards.
  const double dt = unscaledDeltaSeconds > 0 ? unscaledDeltaSeconds : 0.0;
  s.kitTime += dt;

  if (s.initCalled && !s.initialized) {
    s.initElapsed += dt;
    // Comes before the queue is taken, so a purchase callback queued by finishing here runs in
    // this same Update.
    if (s.initElapsed >= Config().initSeconds) kit::FinishInitialization(s);
  }

  // Callbacks queued from here on (also by the callbacks themselves) wait for the next Update.
  std::vector<std::function<void()>> due;
  // Swapping leaves an empty queue behind, so callbacks may call Later while the loop below walks
  // over `due`.
  due.swap(s.queue);
  const std::uint64_t generation = kit::g_generation;
  bool adDone = false;
  // Counted down before the callbacks run, so an ad that one of them opens keeps its full time. A
  // 2 s ad with steps of 0.5 s closes on the fourth Update.
  if (s.currentAd) {
    s.currentAd->view.remainingSeconds -= dt;
    adDone = s.currentAd->view.remainingSeconds <= 0;
  }
  for (auto& fn : due) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("[Pluvio] a callback failed: ") + e.what());
    }
    // A callback may have reset the kit; the rest of this batch belonged to the old state.
    if (kit::g_generation != generation) return;
  }
  if (adDone && s.currentAd) {
    Log::Info("[Pluvio] ad at \"" + s.currentAd->view.place + "\" closed");
    try {
      kit::RunAdCompletion(s);
    } catch (const std::exception& e) {
      Log::Error(std::string("[Pluvio] a callback failed: ") + e.what());
    }
  }
}

Subscription Pluvio::AttachToRuntime(Runtime& runtime) {
  // The callback holds the runtime by reference, so the runtime must outlive the subscription.
  return runtime.FrameStart.Subscribe([&runtime] { Pluvio::Update(runtime.GetClock().unscaledDeltaTime); });
}

// Starts over with fresh state: waiting callbacks and the current ad are dropped without being
// called, the events log is closed, and the settings are read from the file again on next use.
void Pluvio::Reset(PVStorage storage) {
  ++kit::g_generation;
  ++kit::g_gameConfigRevision;
  kit::Slot() = std::make_unique<kit::KitState>();
  // Set explicitly, so a following init keeps this choice.
  State().storage = storage;
}

// Returns false only for text that is not a JSON object. Faults in single keys still return true,
// with the first of them in `error` and the rest in the log.
bool Pluvio::LoadConfigText(const std::string& jsonText, std::string* error) {
  nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
  std::string problem;
  if (root.is_discarded())
    problem = "the kit settings text is not valid JSON";
  else if (!root.is_object())
    problem = "the kit settings text is not a JSON object";
  if (!problem.empty()) {
    Log::Error("[Pluvio] " + problem + "; the previous settings stay");
    if (error) *error = problem;
    return false;
  }
  kit::KitState& s = State();
  // Starts from the built-in defaults, so a key absent from the text does not keep its previous
  // value.
  kit::KitConfig config;
  const auto problems = kit::ReadKitConfig(root, config);
  for (const std::string& p : problems) Log::Error("[Pluvio] kit settings: " + p);
  s.config = std::move(config);
  s.configLoaded = true;
  ++kit::g_gameConfigRevision;
  if (error) *error = problems.empty() ? std::string() : problems.front();
  return true;
}

std::string Pluvio::ConfiguredAppKey() {
  return Config().appKey;
}

void Pluvio::CompleteInitialization() {
  kit::KitState& s = State();
  // Also chooses the persistent folder unless Reset has picked a storage before.
  if (!s.initCalled) init(PluvioConfig{});
  // Does nothing when init has already finished because no waiting time is configured.
  kit::FinishInitialization(s);
}

void Pluvio::SetPresentation(PVPresentation presentation) {
  State().presentation = presentation;
}
PVPresentation Pluvio::Presentation() {
  return State().presentation;
}
bool Pluvio::IsBannerShown() {
  return State().bannerShown;
}

void Pluvio::SetRewardedResult(PVRewardedResult result, const std::string& place) {
  kit::KitState& s = State();
  if (place.empty()) {
    s.rewardedResult = result;
    // A result for everywhere replaces earlier ones for single places, which would otherwise win
    // over it.
    s.rewardedResultAt.clear();
  } else {
    s.rewardedResultAt[place] = result;
  }
}

namespace {
kit::KitConfig& MutableConfig() {
  Config();  // read the file first, so that what is set now is not replaced by it
  return State().config;
}
}  // namespace

void Pluvio::SetPurchaseResult(PVStoreResult result) {
  // Converts by number, so PVStoreResult and Outcome must keep the same values for the same
  // outcomes.
  MutableConfig().purchaseResult = static_cast<kit::Outcome>(static_cast<int>(result));
}
void Pluvio::SetConfirmResult(bool succeeds) {
  MutableConfig().confirmResult = succeeds ? kit::Outcome::Success : kit::Outcome::Error;
}
void Pluvio::SetRestoreResult(bool succeeds) {
  MutableConfig().restoreResult = succeeds ? kit::Outcome::Success : kit::Outcome::Error;
}
void Pluvio::SetStoreAvailable(bool available) {
  MutableConfig().storeAvailable = available;
}
void Pluvio::SetInterstitialAvailable(bool available) {
  kit::KitConfig& c = MutableConfig();
  // Changes the ads-wide value; a placement that sets `available` itself keeps its own answer.
  c.interstitialAvailable = available;
}

// Null when nothing is on screen, which includes ads shown in headless mode. The pointer is valid
// until the ad closes or the kit is reset.
const PVAdPlaceholder* Pluvio::CurrentAd() {
  const kit::KitState& s = State();
  return s.currentAd ? &s.currentAd->view : nullptr;
}

float Pluvio::InterstitialPopupDelay() {
  return Config().interstitialPopupDelay;
}

const std::vector<nlohmann::json>& Pluvio::TrackedEvents() {
  return State().events;
}
// Empties the memory view alone: the log file keeps its lines and sequence numbers go on counting.
void Pluvio::ClearTrackedEvents() {
  State().events.clear();
}

std::string Pluvio::EventsLogPath() {
  // Gives the path even before the first event has created the file.
  return State().Persistent() ? PersistentData::FilePath(kit::kEventsLogFile) : std::string();
}

const std::vector<std::string>& Pluvio::OpenedUrls() {
  return State().openedUrls;
}

void Pluvio::SimulateNonConfirmedPurchase(const std::string& productId) {
  // Seeding comes first, since a later first start of the store would overwrite the list and lose
  // this purchase.
  kit::SeedStoreOnce();
  auto pending = kit::ReadIdList(kit::kKeyPendingProducts);
  pending.push_back(productId);
  kit::WriteIdList(kit::kKeyPendingProducts, pending);
  const auto& notify = State().initConfig.nonConfirmedPurchaseReceived;
  // The callback gets no product id, so the game has to look through the pending purchases itself.
  if (notify) Later(notify);
}

}  // namespace cf
