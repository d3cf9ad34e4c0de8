#pragma once
// The publisher kit, behind one static facade. Ours is a small local stand-in for the outside
// component: remote settings, ads, store and consent are simulated from data/Kit/config.json,
// texts come from data/Kit/strings.<lang>.json, the kit's own state (premium, rate-app popup,
// owned products) lives in its own settings database in the persistent data folder, and every
// tracking call is appended as one JSON line to an events log there.
//
// Threading: main thread only. Every callback handed to the kit runs exactly once, later, from
// Update() on the main thread - never inside the call that was given it. The runtime calls Update
// once per frame (AttachToRuntime); tests call it by hand.
//
// Ads: headless, an ad completes on the next Update with the configured result. In the window an
// ad is a full-screen placeholder (CurrentAd(), drawn by the app) that lasts the configured time
// of unscaled seconds, then completes. Interstitials follow the mediation's rules of the settings
// ("ads.interstitialFromLevel": none before that level number was started, as reported by
// trackLevelStarted; "ads.interstitialCooldownSeconds": none again until that long after the last
// full-screen ad closed; none while premium). Each interstitial asked for is one line of the
// events log ("showInterstitial", the place and "shown" or why not).
//
// Store: in the window a purchase first puts up a stand-in store sheet (CurrentAd() with kind
// StoreSheet) for "store.sheetSeconds", then answers as the settings or SetPurchaseResult say.
//
// Operations named in lower camel case (and the few in upper camel case such as OpenCustomUrl)
// are the kit's own interface; the stand-in controls at the end are ours.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/events/Event.h"

namespace cf {

class Runtime;

enum class PVProductType { Consumable = 0, NonConsumable = 1 };
enum class PVPurchaseStore { AppStore = 0, GooglePlay = 1 };
enum class PVEventLimit { Disabled = 0, Enabled = 1 };
enum class PVRestorePopupDisplayMode { Never = 0, OnError = 1, Always = 2 };

struct PVProductInfo {
  PVProductType Type = PVProductType::Consumable;
  std::string Id;
};

struct PVProduct {
  std::string Id;
  PVProductType Type = PVProductType::Consumable;
  std::string LocalizedPrice;  // as the store shows it, "$2.99"
};

struct PVPurchasedProduct {
  std::string Id;
};

struct PVInAppSubscription {
  std::string ProductId;
};

enum class PVBillingErrorType {
  Unknown = 0,
  StoreUnavailable = 1,
  UserCancelled = 2,
  ProductUnavailable = 3,
  ItemAlreadyOwned = 4,
  ItemNotOwned = 5,
  DeveloperError = 6,
};

struct PVBillingError {
  std::string Message;
  PVBillingErrorType Type = PVBillingErrorType::Unknown;
  // "<TypeName>: <Message>", the text form the game logs and reports.
  std::string ToString() const;
};

struct PVPurchaseOptions {
  PVPurchaseStore Store = PVPurchaseStore::AppStore;
  int Quantity = 1;
};

struct PluvioConfig {
  // Empty takes the app key from the kit's settings file.
  std::string appKey;
  // Raised (from Update) whenever the store reports a purchase that was not confirmed yet.
  std::function<void()> nonConfirmedPurchaseReceived;
};

// Error pointers and product pointers passed to callbacks are valid for the duration of the call;
// a null error means success.
using PVRewardedCallback = std::function<void(bool rewarded)>;
using PVInterstitialCallback = std::function<void()>;
using PVProductsCallback =
    std::function<void(const std::vector<PVProduct>& products, const PVBillingError* error)>;
using PVPurchasedProductsCallback =
    std::function<void(const std::vector<std::string>& productIds,
                       const std::vector<PVInAppSubscription>& subscriptions, const PVBillingError* error)>;
using PVNonConfirmedProductsCallback =
    std::function<void(const std::vector<PVPurchasedProduct>& products, const PVBillingError* error)>;
using PVPurchaseCallback =
    std::function<void(bool success, const PVPurchasedProduct* product, const PVBillingError* error)>;
using PVConfirmCallback = std::function<void(bool success, const PVBillingError* error)>;

// Stand-in types.
enum class PVPresentation { Headless = 0, Window = 1 };
enum class PVStorage { PersistentFolder = 0, Memory = 1 };
enum class PVAdKind { Interstitial = 0, Rewarded = 1, StoreSheet = 2 };
// How the stand-in store answers a purchase: bought, cancelled by the player, a store error, or
// paid but left waiting for confirmation (a deferred payment: it is among the non-confirmed
// products, and the kit gives its notice of it at the next start).
enum class PVStoreResult { Success = 0, Cancelled = 1, Error = 2, Unconfirmed = 3 };
// How a rewarded ad ends: watched to the end (the reward is earned), closed early (no reward), or
// there is no ad to show (not available; the callback gets false at once).
enum class PVRewardedResult { Earned = 0, ClosedEarly = 1, NoAd = 2 };

// The full-screen stand-in (an ad, or the store sheet) being shown in the window, for the app to
// draw.
struct PVAdPlaceholder {
  PVAdKind kind = PVAdKind::Interstitial;
  std::string place;   // the placement; for the store sheet the product id
  std::string detail;  // the store sheet: the product's price
  std::string title;   // the store sheet: what the product is called in the store
  double durationSeconds = 0;
  double remainingSeconds = 0;
};

class Pluvio {
 public:
  // ---- Start-up and remote settings ----
  // Once per process, at application start. A second call is logged and ignored.
  static void init(const PluvioConfig& config);
  // 0 before init, rising to 1 over the configured initialisation time.
  static float initializedProgress();
  static bool isInitialized();
  // The remote `game_settings` object. Empty until the kit is initialised (the game keeps its
  // defaults until then), and whenever the settings file carries none.
  static const nlohmann::json& gameConfig();
  // A number that changes whenever gameConfig() may answer differently (initialisation, settings
  // loaded or replaced, a reset), so that a reader keeping what it made of the object compares one
  // number per read instead of the object.
  static std::uint64_t gameConfigRevision();

  // ---- Ads ----
  // Ignored while premium.
  static void showBanner();
  static void hideBanner();
  // False before initialisation and when the configuration says no ad is loaded for `place`.
  static bool isRewardedAvailable(const std::string& place);
  // onClose(true) when the reward was earned; onClose(false) when closed early or when no ad was
  // available. Each call is a line of the events log ("showRewarded", the place and how it ended:
  // "earned", "closed" or "no ad").
  static void showRewarded(const std::string& place, PVRewardedCallback onClose);
  // True when an ad is shown. onClose (optional) runs once in every case, also when nothing was
  // shown (premium, no ad loaded, another ad on screen).
  static bool showInterstitial(const std::string& place, PVInterstitialCallback onClose = {});
  static void trackRewardedOffer(const std::string& place, const std::string& extra, PVEventLimit limit);

  // ---- Premium (no ads), rate-app popup, consent, support ----
  static bool isPremium();
  static void enablePremium();  // also hides a banner on screen
  static void disablePremium();
  static bool IsRateAppPopupShown();
  // Records that the popup was shown (the stand-in shows nothing). `mode` is the kit's own.
  static void showCustomRateAppPopup(int mode);
  // Logged and recorded, not opened, in the stand-in.
  static void OpenCustomUrl(const std::string& url);
  // The support page address for `extra` (logged and recorded, not opened).
  static std::string OpenSupportPage(const std::string& extra);
  static void revokeGdprConsent();
  // Unknown (nullopt) before initialisation and when the configuration does not say.
  static std::optional<bool> isGdprApplicable();

  // ---- Localised texts ----
  // The text of `key` in the current language with "{0}".."{4}" replaced by val1..val5. A key
  // missing in that language falls back to English; a key missing there too gives the key itself
  // (logged once per key).
  static std::string getLocalizedString(const std::string& key, const std::string& val1 = "",
                                        const std::string& val2 = "", const std::string& val3 = "",
                                        const std::string& val4 = "", const std::string& val5 = "");

  // ---- Tracking (each call is one line of the events log) ----
  static void trackLevelStarted(int level);
  static void trackLevelCompleted(int level, int score);
  static void trackLevelFailed(int level, int score);
  static void trackChunkStarted(const std::string& name, int sequenceNumber);
  static void trackChunkCompleted();
  static void trackChunkFailed();
  static void trackSoftIncome(int amount, int total, const std::string& place);
  static void trackSoftOutcome(int amount, int total, const std::string& place);
  static void trackApplicationLoaded();
  static void trackEvent(const std::string& name);
  static void trackEvent(const std::string& name, const std::string& extra1);
  static void trackEvent(const std::string& name, const std::string& extra1, const std::string& extra2);
  static void trackEvent(const std::string& name, std::int64_t param1, const std::string& extra1,
                         const std::string& extra2);
  static void trackEvent(const std::string& name, std::int64_t param1, std::int64_t param2,
                         std::int64_t param3, const std::string& extra1);

  // ---- Store (products and prices come from the settings file) ----
  static void GetAvailableProducts(const std::vector<PVProductInfo>& products, PVProductsCallback callback);
  static void GetPurchasedProducts(PVPurchasedProductsCallback callback);
  static void GetNonConfirmedProducts(PVNonConfirmedProductsCallback callback);
  // `offer`, `placement` and `extra` may be null.
  static void PurchaseProduct(const PVProductInfo& product, PVPurchaseCallback callback,
                              const PVPurchaseOptions& options, const std::string* offer = nullptr,
                              const std::string* placement = nullptr, const std::string* extra = nullptr);
  static void ConfirmPurchase(const PVPurchasedProduct& product, PVConfirmCallback callback);
  static void RestorePurchases(PVPurchasedProductsCallback callback, PVRestorePopupDisplayMode mode);

  // ---- Stand-in controls ----
  // Runs the callbacks that are due and advances initialisation and ads by `unscaledDeltaSeconds`.
  // Callbacks queued while it runs wait for the next call. Throws std::logic_error when called from
  // another thread than init().
  static void Update(double unscaledDeltaSeconds);
  // Calls Update at the start of every frame of `runtime` with its unscaled frame time, for as long
  // as the returned subscription is held (and the runtime lives). Once per runtime.
  static Subscription AttachToRuntime(Runtime& runtime);

  // Forgets every piece of kit state, as if the process had ended: pending callbacks are dropped
  // (never run), the configuration is read again on next use, and `storage` picks where the kit
  // keeps its own state and events log (Memory: nothing touches the disk). Before any Reset, the
  // kit keeps its state in memory until init() is called, which moves it to the persistent data
  // folder; tests that call init() start with Reset(PVStorage::Memory).
  static void Reset(PVStorage storage = PVStorage::PersistentFolder);
  // Replaces the settings file's contents. False (logged, `error` set) when the text is not a JSON
  // object; the previous configuration stays.
  static bool LoadConfigText(const std::string& jsonText, std::string* error = nullptr);
  // The app key from the settings file (the game passes it to init()).
  static std::string ConfiguredAppKey();
  // Finishes initialisation now, for tools and tests that do not want to wait.
  static void CompleteInitialization();

  static void SetPresentation(PVPresentation presentation);
  static PVPresentation Presentation();
  static bool IsBannerShown();
  // How rewarded ads end from now on, at `place` or (empty) everywhere, over what the settings file
  // says ("ads.rewarded", "ads.rewardedResult" and the placements' own). Until the next Reset.
  static void SetRewardedResult(PVRewardedResult result, const std::string& place = "");
  // Store answers from now on, over what the settings file says. Until the next Reset (or
  // LoadConfigText).
  static void SetPurchaseResult(PVStoreResult result);
  static void SetConfirmResult(bool succeeds);
  static void SetRestoreResult(bool succeeds);
  static void SetStoreAvailable(bool available);
  // Interstitials loaded (true) or none to show (false), wherever no placement says otherwise.
  static void SetInterstitialAvailable(bool available);
  // The ad or store sheet on screen in the window, or null.
  static const PVAdPlaceholder* CurrentAd();
  // Remote ads setting "pv_interstitial_popup_delay": seconds of the countdown before an
  // interstitial.
  static float InterstitialPopupDelay();

  // "en" unless set; a language without a strings file falls back to English.
  static void SetLanguage(const std::string& language);
  static std::string Language();

  // Every tracking call since Reset, oldest first, each the object written to the events log.
  static const std::vector<nlohmann::json>& TrackedEvents();
  static void ClearTrackedEvents();
  // The events log file, or empty when the kit keeps its state in memory.
  static std::string EventsLogPath();
  // Addresses the stand-in was asked to open, oldest first.
  static const std::vector<std::string>& OpenedUrls();
  // Checks the kit's data files (Kit/config.json, every Kit/strings.<lang>.json) without changing
  // any kit state: one "<file>: <key>: <what>" line per fault, none when they are clean.
  static std::vector<std::string> CheckDataFiles();
  // As if the store had just reported a purchase made outside the game and not confirmed yet.
  static void SimulateNonConfirmedPurchase(const std::string& productId);
};

}  // namespace cf
