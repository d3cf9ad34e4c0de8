#pragma once
// The in-level shop: every few levels, after a win and before the win panel, one ball skin for a
// rewarded ad. The skin pulses in its buy area over a goal cup filled with balls of that skin;
// "TAKE" plays the ad, and a watched ad makes the skin owned and worn (once, however often the
// button is tapped). Then no-thanks gives way to Next and a focused button to the skins shop;
// closing the shop opened from here brings the panel back. Next or no-thanks close the panel and
// show the win panel.
//
// The panel also carries a coins buy area that nothing fills yet.
#include <functional>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/meta/InLevelShop.h"

namespace cf {

template <class T>
class Fields;
class Animator;
class Button;
class Image;
class RewardedButtonHandler;
class SceneObject;
class ShopScreen;
class Text;

class BuyShopButton : public Component {
 public:
  static void Describe(Fields<BuyShopButton>&) {}
  void Init(std::function<void()> onSuccessBuy) {
    OnSuccessBuy = std::move(onSuccessBuy);
    Init();
  }
  virtual void Init() {}
  virtual void OnShow(const InLevelShopPanelData&) {}

 protected:
  std::function<void()> OnSuccessBuy;
};

class RewardedBuyShopButton : public BuyShopButton {
 public:
  static constexpr const char* RewardedPlace = "ad_rewarded_get_ball";
  Ref<RewardedButtonHandler> buttonHandler;
  Ref<Text> textCost;
  float timeToHide = 0.5f;  // seconds
  std::string freeText = "TAKE";

  static void Describe(Fields<RewardedBuyShopButton>& f);
  using BuyShopButton::Init;
  void Init() override;
  void OnShow(const InLevelShopPanelData& data) override;
  void OnGetBallRewardedShown(bool success);
  bool RewardGiven() const { return rewardGiven; }

 private:
  InLevelShopPanelData _inLevelShopPanelData;
  bool rewardGiven = false;
};

class PurchasingObjectView : public Component {
 public:
  Ref<Image> ballImage;
  float scaleValue = 1.2f;
  float timeOfScaling = 0.5f;  // seconds
  Ease ease = Ease::InOutSine;
  bool isRewardObject = true;

  static void Describe(Fields<PurchasingObjectView>& f);
  void Init();
  void OnShow(const InLevelShopPanelData& data);
  void IdleScaling();
  void PurchasedObject();
  bool IsObjectPurchased() const { return _isObjectPurchased; }

 private:
  Tween _tween, _rock;
  bool _isObjectPurchased = false;
};

class BackBuyArea : public Component {
 public:
  Ref<Image> backGround;
  Color darkColor{0.55f, 0.45f, 0.95f, 1.0f};
  Ref<SceneObject> glowImage;

  static void Describe(Fields<BackBuyArea>& f);
  void DisabledBack();
};

class BuyArea : public Component {
 public:
  Ref<PurchasingObjectView> purchasingObjectView;
  Ref<BackBuyArea> backBuyArea;
  Ref<RewardedBuyShopButton> buyShopButton;

  static void Describe(Fields<BuyArea>& f);
  void Init(std::function<void()> onPurchase);
  void OnShow(const InLevelShopPanelData& data);
  void Purchased();

 private:
  std::function<void()> _onPurchase;
};

class CupBallsView : public Component {
 public:
  std::vector<Ref<Image>> coinsImages, rewardedImages;
  static void Describe(Fields<CupBallsView>& f);
  void Show(const InLevelShopPanelData& data);
};

class InLevelShopPanel : public Component {
 public:
  Ref<Button> noThanksButton, nextButton, shopButton;
  Ref<Animator> shopButtonAnimator;  // its flag "focus" pulses the button
  Ref<SceneObject> overlayContent;
  Ref<BuyArea> coinsArea, rewardedArea;
  Ref<CupBallsView> cupBallsView;
  float timeToHideButton = 0.2f;  // seconds

  static void Describe(Fields<InLevelShopPanel>& f);
  void Init(ShopScreen* shopScreen);
  void Show(const InLevelShopPanelData& data, std::function<void()> closeListener);
  void ShowShop();
  void OnShopScreenHide();
  void SetFocusOnShopButton(bool focus);
  void NextButtonActivate();
  void HideShopPanel();
  bool IsNextButtonActivated() const { return _nextButtonActivated; }

 private:
  Ref<ShopScreen> _shopScreen;
  std::function<void()> _closeListener;
  bool _nextButtonActivated = false;
  Subscription _noThanks, _next, _shop, _shopClosed;
  Tween _focusPulse;
};

}  // namespace cf
