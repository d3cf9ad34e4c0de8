/*
 * Fills the purchase hooks that other code calls: the popup's show and hide go to the purchases
 * controller, and the settings panel's purchase and restore callbacks look the controller up at
 * each call.
 */
#include "game/ui/PurchaseViews.h"

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "game/services/PurchasesController.h"
#include "game/ui/SettingsPanel.h"

namespace cf {

void ConnectPurchaseViews(InteractionBlockerPopup* popup) {
  Ref<InteractionBlockerPopup> shown(popup);
  BlockingPopupCalls calls;
  // The handle is resolved on every call, so a message that arrives after the popup is gone does
  // nothing.
  calls.show = [shown](const std::string& key, float seconds, bool loading) {
    if (InteractionBlockerPopup* p = shown.Get()) p->Show(seconds, key, loading);
  };
  calls.hide = [shown] {
    if (InteractionBlockerPopup* p = shown.Get()) p->Hide();
  };
  PurchasesController::SetBlockingPopup(std::move(calls));

  SettingsPanel::NoAdsPurchase() = [](const std::string& context, std::function<void(bool)> done) {
    if (PurchasesController* c = PurchasesController::Inst())
      return c->PurchaseNoAds(context, std::move(done));
    // Without a controller the caller still gets an answer, false, if it passed a callback.
    Log::Warning("The purchases controller is not started; no purchase");
    if (done) done(false);
  };
  SettingsPanel::RestorePurchases() = [] {
    if (PurchasesController* c = PurchasesController::Inst()) return c->RestorePurchases();
    Log::Warning("The purchases controller is not started; nothing restored");
  };
}

}  // namespace cf
