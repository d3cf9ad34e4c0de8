/*
 * Sells one ball skin for a rewarded ad inside a level. Init wires a chain of callbacks, and Show
 * passes the panel data down to the button and the views. A finished ad travels back up that
 * chain: the button grants the skin, the buy area changes its look, and the panel swaps no-thanks
 * for Next and the shop button. Two flags, rewardGiven on the button and _nextButtonActivated on
 * the panel, keep this from happening twice. Init must come before Show, because the reward acts
 * through the callbacks set there.
 */
#include "game/ui/InLevelShopPanel.h"

#include "engine/animation/Animator.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTweens.h"
#include "game/meta/PrizeSkins.h"
#include "game/ui/ChestRoomScreens.h"
#include "game/ui/HudButtons.h"
#include "game/ui/Panels.h"

namespace cf {

void RewardedBuyShopButton::Describe(Fields<RewardedBuyShopButton>& f) {
  f.Field("buttonHandler", &RewardedBuyShopButton::buttonHandler)
      .Field("textCost", &RewardedBuyShopButton::textCost)
      .Field("timeToHide", &RewardedBuyShopButton::timeToHide)
      .Range(0.0f, 10.0f)
      .Field("freeText", &RewardedBuyShopButton::freeText);
}

// Reached through BuyShopButton::Init(onSuccessBuy), which stores the callback and then calls this
// override. The lambdas hold a Ref instead of a bare this, so an ad that ends after the button is
// gone finds an empty Ref and does nothing.
void RewardedBuyShopButton::Init() {
  Ref<RewardedBuyShopButton> self(this);
  if (RewardedButtonHandler* handler = buttonHandler.Get())
    handler->Init(
        RewardedPlace,
        [self](bool success) {
          if (RewardedBuyShopButton* b = self.Get()) b->OnGetBallRewardedShown(success);
        },
        [self] { return !self || self->rewardGiven; });
}

void RewardedBuyShopButton::OnShow(const InLevelShopPanelData& data) {
  // Kept because the grant comes later, when the ad ends, and takes its ball from this copy.
  _inLevelShopPanelData = data;
  if (Text* t = textCost.Get()) t->SetText(freeText);
}

void RewardedBuyShopButton::OnGetBallRewardedShown(bool success) {
  if (!success || rewardGiven) return;
  // Set before the grant, so a second successful report stops at the check above and neither
  // grants nor announces anything again.
  rewardGiven = true;
  if (!PrizeSkins().Grant(_inLevelShopPanelData.RewardedBall)) return;
  Transform& t = GetTransform();
  Tweens::Scale(t, Vec3(0.0f, 0.0f, 1.0f), timeToHide).SetLink(GetObject());
  if (OnSuccessBuy) OnSuccessBuy();
}

void PurchasingObjectView::Describe(Fields<PurchasingObjectView>& f) {
  f.Field("ballImage", &PurchasingObjectView::ballImage)
      .Field("scaleValue", &PurchasingObjectView::scaleValue)
      .Range(0.1f, 10.0f)
      .Field("timeOfScaling", &PurchasingObjectView::timeOfScaling)
      .Range(0.01f, 10.0f)
      .Field("isRewardObject", &PurchasingObjectView::isRewardObject);
}

void PurchasingObjectView::Init() {
  _isObjectPurchased = false;
}

void PurchasingObjectView::OnShow(const InLevelShopPanelData& data) {
  IdleScaling();
  ShowPrizeSkin(ballImage.Get(), isRewardObject ? data.RewardedBall : data.CoinsBall);
}

void PurchasingObjectView::IdleScaling() {
  _tween.Kill();
  GetTransform().SetLocalScale(Vec3(1.0f));
  _tween = Tweens::Scale(GetTransform(), Vec3(scaleValue, scaleValue, 1.0f), timeOfScaling)
               .SetEase(ease)
               .SetLoops(-1, LoopType::Yoyo);
}

void PurchasingObjectView::PurchasedObject() {
  _isObjectPurchased = true;
  // The idle pulse has to stop here, or it would go on writing the same scale as the tween back to
  // 1 below.
  _tween.Kill();
  Transform& t = GetTransform();
  Tweens::Scale(t, Vec3(1.0f), timeOfScaling);
  if (RectTransform* rect = GetObject()->GetComponent<RectTransform>())
    UiTweens::AnchorPos(*rect, Vec2(0.0f), timeOfScaling);
  // Rocks to 15 degrees and back, for ever.
  Sequence rock = Tweens::NewSequence();
  // The two turns are relative and cancel out, so the angle does not drift however many loops run.
  // With the default timeOfScaling of 0.5 each turn takes 1 s.
  rock.Append(Tweens::LocalRotateBy(t, Vec3(0, 0, 15.0f), 2.0f * timeOfScaling).SetEase(Ease::InOutSine))
      .Append(Tweens::LocalRotateBy(t, Vec3(0, 0, -15.0f), 2.0f * timeOfScaling).SetEase(Ease::InOutSine));
  // The delay equals the length of the scale and move tweens above, so the rocking begins as they
  // end.
  rock.SetLoops(-1).SetDelay(timeOfScaling);
  _rock = rock;
}

void BackBuyArea::Describe(Fields<BackBuyArea>& f) {
  f.Field("backGround", &BackBuyArea::backGround)
      .Field("darkColor", &BackBuyArea::darkColor)
      .Field("glowImage", &BackBuyArea::glowImage);
}

void BackBuyArea::DisabledBack() {
  if (Image* bg = backGround.Get()) bg->color = darkColor;
  if (SceneObject* glow = glowImage.Get()) {
    glow->SetActive(true);
    Tweens::Scale(glow->GetTransform(), Vec3(1.0f), 0.5f).SetEase(Ease::InCirc);
  }
}

void BuyArea::Describe(Fields<BuyArea>& f) {
  f.Field("purchasingObjectView", &BuyArea::purchasingObjectView)
      .Field("backBuyArea", &BuyArea::backBuyArea)
      .Field("buyShopButton", &BuyArea::buyShopButton);
}

void BuyArea::Init(std::function<void()> onPurchase) {
  _onPurchase = std::move(onPurchase);
  if (PurchasingObjectView* view = purchasingObjectView.Get()) view->Init();
  if (RewardedBuyShopButton* button = buyShopButton.Get()) button->Init([this] { Purchased(); });
}

void BuyArea::OnShow(const InLevelShopPanelData& data) {
  if (RewardedBuyShopButton* button = buyShopButton.Get()) button->OnShow(data);
  if (PurchasingObjectView* view = purchasingObjectView.Get()) view->OnShow(data);
}

// Called through the button's OnSuccessBuy, after the skin has been granted. The area changes its
// own look before it tells the panel.
void BuyArea::Purchased() {
  if (PurchasingObjectView* view = purchasingObjectView.Get()) view->PurchasedObject();
  if (BackBuyArea* back = backBuyArea.Get()) back->DisabledBack();
  if (_onPurchase) _onPurchase();
}

void CupBallsView::Describe(Fields<CupBallsView>& f) {
  f.Field("coinsImages", &CupBallsView::coinsImages).Field("rewardedImages", &CupBallsView::rewardedImages);
}

void CupBallsView::Show(const InLevelShopPanelData& data) {
  for (const Ref<Image>& image : rewardedImages) ShowPrizeSkin(image.Get(), data.RewardedBall);
}

void InLevelShopPanel::Describe(Fields<InLevelShopPanel>& f) {
  f.Field("noThanksButton", &InLevelShopPanel::noThanksButton)
      .Field("nextButton", &InLevelShopPanel::nextButton)
      .Field("shopButton", &InLevelShopPanel::shopButton)
      .Field("shopButtonAnimator", &InLevelShopPanel::shopButtonAnimator)
      .Field("overlayContent", &InLevelShopPanel::overlayContent)
      .Field("coinsArea", &InLevelShopPanel::coinsArea)
      .Field("rewardedArea", &InLevelShopPanel::rewardedArea)
      .Field("cupBallsView", &InLevelShopPanel::cupBallsView)
      .Field("timeToHideButton", &InLevelShopPanel::timeToHideButton)
      .Range(0.0f, 10.0f);
}

void InLevelShopPanel::Init(ShopScreen* shopScreen) {
  _shopScreen = shopScreen;
  if (Button* b = noThanksButton.Get()) _noThanks = b->onClick.Subscribe([this] { HideShopPanel(); });
  if (Button* b = nextButton.Get()) _next = b->onClick.Subscribe([this] { HideShopPanel(); });
  if (Button* b = shopButton.Get()) _shop = b->onClick.Subscribe([this] { ShowShop(); });
  if (BuyArea* area = rewardedArea.Get()) area->Init([this] { NextButtonActivate(); });
  // These two stay hidden until NextButtonActivate, so before a purchase no-thanks is the button
  // that closes the panel.
  for (Button* b : {nextButton.Get(), shopButton.Get()})
    if (b) b->GetObject()->SetActive(false);
  GetObject()->SetActive(false);
}

void InLevelShopPanel::Show(const InLevelShopPanelData& data, std::function<void()> closeListener) {
  GetObject()->SetActive(true);
  if (BuyArea* area = rewardedArea.Get()) area->OnShow(data);
  _closeListener = std::move(closeListener);
  if (CupBallsView* cup = cupBallsView.Get()) cup->Show(data);
}

void InLevelShopPanel::NextButtonActivate() {
  if (_nextButtonActivated) return;
  _nextButtonActivated = true;
  if (Button* b = noThanksButton.Get()) {
    // Switched off at once, so the button takes no more taps while it shrinks.
    b->interactable = false;
    Tweens::Scale(b->GetTransform(), Vec3(0.0f, 0.0f, 1.0f), timeToHideButton);
  }
  if (Button* b = nextButton.Get()) {
    b->GetObject()->SetActive(true);
    // Grows from nothing over twice the hiding time: with the default 0.2, no-thanks is gone after
    // 0.2 s and Next is full size after 0.4 s.
    b->GetTransform().SetLocalScale(Vec3(0.0f, 0.0f, 1.0f));
    Tweens::Scale(b->GetTransform(), Vec3(1.0f), 2.0f * timeToHideButton);
  }
  if (Button* b = shopButton.Get()) b->GetObject()->SetActive(true);
  SetFocusOnShopButton(true);
}

void InLevelShopPanel::SetFocusOnShopButton(bool focus) {
  if (Animator* a = shopButtonAnimator.Get()) a->SetBool("focus", focus);
  // Done for both values of focus: switching off must not leave the button at a size between 1 and
  // 1.08, and switching on twice must not run two pulses on one transform.
  _focusPulse.Kill();
  Button* b = shopButton.Get();
  if (!b) return;
  b->GetTransform().SetLocalScale(Vec3(1.0f));
  if (focus)
    _focusPulse = Tweens::Scale(b->GetTransform(), Vec3(1.08f, 1.08f, 1.0f), 0.45f)
                      .SetEase(Ease::InOutSine)
                      .SetLoops(-1, LoopType::Yoyo);
}

// Listens to the shop's OnHide only while a shop opened from here is up; OnShopScreenHide drops
// the subscription, so later closings of the same shop do not reach this panel. The focus pulse is
// not started again afterwards.
void InLevelShopPanel::ShowShop() {
  SetFocusOnShopButton(false);
  if (SceneObject* overlay = overlayContent.Get()) overlay->SetActive(false);
  ShopScreen* shop = _shopScreen.Get();
  // With no shop there is no OnHide to wait for, so the overlay hidden above is brought back at
  // once.
  if (!shop) {
    OnShopScreenHide();
    return;
  }
  _shopClosed = shop->OnHide.Subscribe([this] { OnShopScreenHide(); });
  shop->ShowWith(nullptr);
}

void InLevelShopPanel::OnShopScreenHide() {
  _shopClosed.Reset();
  if (SceneObject* overlay = overlayContent.Get()) overlay->SetActive(true);
}

void InLevelShopPanel::HideShopPanel() {
  GetObject()->SetActive(false);
  // Moved to a local and cleared before the call, so closing twice calls the listener once, and a
  // listener that shows the panel again keeps the new one it sets. The explicit nullptr is needed
  // because a moved-from std::function has no specified state.
  if (std::function<void()> listener = std::move(_closeListener)) {
    _closeListener = nullptr;
    listener();
  }
}

}  // namespace cf
