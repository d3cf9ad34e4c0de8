#pragma once
// The no-ads purchase for the whole run: one controller for the process, started by the loader
// once the kit is up (Init) and kept across scene loads (a plain object, not a scene object).
//
// It owns the Purchaser, registers the no-ads product, turns a no-ads grant into the kit's premium
// state and the stored flag "NoAdsPurchased", tells the no-ads listeners, and reports
// "purchase_no_ads" with the screen the purchase started from. A grant of what is already granted
// changes nothing and reports nothing, whichever way it comes (start-up, purchase, confirmation,
// restore). Only a purchase reports: the screen it started from is kept for that purchase alone,
// so a failed purchase followed by a restore reports no purchase.
//
// While a purchase or a restore runs, the level scene's blocking popup shows a message (set by
// the UI with SetBlockingPopup; with none, nothing shows). A store that failed at start-up is
// asked again when the application resumes, no sooner than a back-off (5 s, doubling to 5 min)
// after the last try.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "game/services/Purchaser.h"

namespace cf {

class IPurchasesController {
 public:
  virtual ~IPurchasesController() = default;
  virtual bool IsInitialized() const = 0;
  virtual void ChangeNoAdsStatus(bool isPurchased) = 0;
  virtual std::string GetPrice(const std::string& purchaseId) const = 0;
  virtual void BuyProduct(const std::string& id, std::function<void(bool)> callback) = 0;
  virtual std::vector<std::string> GetRegisteredProducts() const = 0;
  virtual void RestorePurchases() = 0;
  virtual bool HasNoAds() const = 0;
  virtual Subscription AddNoAdsPurchasedListener(std::function<void(bool)> listener) = 0;
  virtual void PurchaseNoAds(const std::string& purchaseContext, std::function<void(bool)> callback) = 0;
};

// Where the purchase flow puts its blocking message: show(messageKey, seconds, busy indicator)
// and hide. The level scene's UI sets it; callbacks into a scene that is gone do nothing.
struct BlockingPopupCalls {
  std::function<void(const std::string& messageKey, float seconds, bool loading)> show;
  std::function<void()> hide;
};

class PurchasesController final : public IPurchasesController {
 public:
  static constexpr const char* MessageConnecting = "messages_popup_label_connecting";
  static constexpr const char* MessageRestoring = "messages_popup_label_restoring_purchases";
  static constexpr const char* MessageError = "messages_popup_label_error";
  static constexpr const char* MessageUnavailable = "some error occured";
  static constexpr float RetryFirstSeconds = 5.0f;
  static constexpr float RetryMaxSeconds = 300.0f;

  // The live controller, or null before the loader started it.
  static PurchasesController* Inst();
  // Starts the controller once per process; a second call logs and changes nothing.
  static PurchasesController& Init();
  // Drops the controller (tests and tools that start the kit again).
  static void DestroyInstance();

  static void SetBlockingPopup(BlockingPopupCalls calls);

  ~PurchasesController() override;

  bool IsInitialized() const override;
  void ChangeNoAdsStatus(bool isPurchased) override;
  std::string GetPrice(const std::string& purchaseId) const override;
  void BuyProduct(const std::string& id, std::function<void(bool)> callback) override;
  std::vector<std::string> GetRegisteredProducts() const override;
  void RestorePurchases() override;
  bool HasNoAds() const override;
  // The listener gets true when no-ads is granted (or set by ChangeNoAdsStatus); it stays
  // subscribed for as long as the returned handle is held.
  Subscription AddNoAdsPurchasedListener(std::function<void(bool)> listener) override;
  void PurchaseNoAds(const std::string& purchaseContext, std::function<void(bool)> callback) override;

  void SetPurchaseContext(const std::string& context) { _lastPurchaseContext = context; }
  const std::optional<std::string>& LastPurchaseContext() const { return _lastPurchaseContext; }
  void ConfirmPurchasedProduct(const PVPurchasedProduct& product);

  Purchaser& GetPurchaser() { return *_purchaser; }
  // Seconds of unscaled time before a resume may ask the store again (0 when nothing failed).
  float RetryDelay() const { return _retryDelay; }

 private:
  PurchasesController();
  void Start();
  void GrantNoAds();
  void OnResume();
  void OnInitializeFailed();
  static void ShowPopup(const std::string& key, float seconds, bool loading);
  static void HidePopup();

  std::unique_ptr<Purchaser> _purchaser;
  Event<bool> _noAdsPurchased;
  std::optional<std::string> _lastPurchaseContext;
  std::vector<PVPurchasedProduct> _pendingProducts;
  float _retryDelay = 0.0f;
  double _lastAttemptAt = 0.0;
  Subscription _nonConfirmed, _pause, _pending, _started, _restoreStarted, _ended, _error, _initFailed;
};

}  // namespace cf
