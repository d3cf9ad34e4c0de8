// The UI shell on the shipped game scene: what the manager shows at the start and after the first
// stroke, the settings panel (wired once per opening, switches stored across a restart, no-ads
// hidden for a premium player), the restart button, the blocking popup, the fail panel's skip offer
// and the small widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePlan.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/balls/BigBall.h"
#include "game/core/CoreFixture.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/core/SettingsData.h"
#include "game/ui/DebugUI.h"
#include "game/ui/HudButtons.h"
#include "game/ui/LevelEnd.h"
#include "game/ui/Panels.h"
#include "game/ui/RateUsPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/Widgets.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {

class UiShellTest : public test::CoreFixture {
 protected:
  void StartGame(int level = 0) {
    SettingsStore::Instance().SetInt("LevelIndex", level);
    Pluvio::Reset(PVStorage::Memory);
    Pluvio::init(PluvioConfig{Pluvio::ConfiguredAppKey(), nullptr});
    Pluvio::CompleteInitialization();
    ASSERT_TRUE(rt.runtime.LoadScene("Loader"));
    ASSERT_TRUE(rt.runtime.RunUntil(
        [&] { return GameManager::Instance() && GameManager::Instance()->GetSessionData(); }, 3.0));
    rt.Frames(2);
  }
  static UIManager* Ui() { return GameManager::Instance()->GetUiManager(); }
  static SessionData& Session() { return *GameManager::Instance()->GetSessionData(); }
  static bool Active(const Component* c) { return c && c->GetObject()->ActiveInHierarchy(); }
  static bool Active(const SceneObject* o) { return o && o->ActiveInHierarchy(); }
  template <class T>
  static bool Active(const Ref<T>& r) {
    return Active(r.Get());
  }
  void Seconds(double s) {
    rt.runtime.RunUntil([] { return false; }, s);
  }
};

TEST_F(UiShellTest, AtTheStartAndAfterTheFirstStrokeEachButtonShowsWhenItShould) {
  StartGame();
  UIManager* ui = Ui();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(Active(ui->settingsButton));
  EXPECT_TRUE(Active(ui->btnRestart));
  EXPECT_FALSE(Active(ui->shopButton));  // no skin beyond the default ones
  EXPECT_FALSE(Active(ui->btnSkip));     // hidden until the first stroke
  EXPECT_FALSE(Active(ui->winPanel));
  EXPECT_FALSE(Active(ui->failPanel));
  EXPECT_FALSE(Active(ui->settingsPanel));
  EXPECT_EQ(Active(ui->debugUI), IsDevelopmentBuild());

  // The first stroke: the settings button fades away, the skip button follows the session.
  Session().SendInputEvent();
  Seconds(0.2);
  EXPECT_FALSE(Active(ui->settingsButton));
  EXPECT_TRUE(Active(ui->btnSkip));
  EXPECT_FALSE(Active(ui->shopButton));
  // The lasso fails: no skip offer on the heads-up display (the fail panel makes its own).
  Session().SetLassoPhaseState(LassoPhaseState::Fail);
  EXPECT_FALSE(Active(ui->btnSkip));
  EXPECT_FALSE(Active(ui->settingsButton));
  // A state where the player may draw brings the settings button back.
  Session().SetBorderPhaseState(BorderPhaseState::Draw);
  Seconds(0.2);
  EXPECT_TRUE(Active(ui->settingsButton));
  EXPECT_TRUE(Active(ui->btnSkip));
  Session().SetBorderPhaseState(BorderPhaseState::Success);
  EXPECT_FALSE(Active(ui->btnSkip));
}

TEST_F(UiShellTest, TheSettingsPanelIsWiredOncePerOpeningAndItsSwitchesAreStoredAcrossARestart) {
  StartGame();
  SettingsPanel* panel = Ui()->GetSettingsPanel();
  ASSERT_NE(panel, nullptr);
  const bool soundBefore = GameData::Inst().GetSettings().IsSoundOn();
  const bool hapticBefore = GameData::Inst().GetSettings().IsHapticOn();
  Ui()->settingsButton->btn->Click();
  EXPECT_TRUE(Active(panel));
  EXPECT_EQ(panel->WiredCount(), 6);
  EXPECT_TRUE(Active(panel->noAdsButton));
  EXPECT_TRUE(Active(panel->restorePurchasesButton));
  // A tap outside the dialog closes it (after its closing clip); every listener goes.
  panel->backgroundClickHandler->onClick.Raise();
  EXPECT_EQ(panel->WiredCount(), 0);
  Seconds(0.3);
  EXPECT_FALSE(Active(panel));
  // Reopened: wired exactly once again; the switches act at once.
  Ui()->settingsButton->btn->Click();
  EXPECT_EQ(panel->WiredCount(), 6);
  panel->soundButton->Click();
  panel->hapticButton->Click();
  EXPECT_EQ(GameData::Inst().GetSettings().IsSoundOn(), !soundBefore);
  EXPECT_EQ(GameData::Inst().GetSettings().IsHapticOn(), !hapticBefore);
  EXPECT_EQ(panel->soundButton->GetComponent<Animator>()->GetBool("on"), !soundBefore);
  EXPECT_EQ(panel->hapticButton->GetComponent<Animator>()->GetBool("on"), !hapticBefore);
  EXPECT_EQ(SettingsStore::Instance().GetInt(SettingsData::KeySoundOn, -1), soundBefore ? 0 : 1);

  // The restart button restarts the level; the switches are still as set, and shown so.
  const ObjectId first = GameManager::Instance()->Id();
  Ui()->btnRestart->Click();
  ASSERT_TRUE(rt.runtime.RunUntil(
      [&] {
        return GameManager::Instance() && GameManager::Instance()->Id() != first &&
               GameManager::Instance()->GetSessionData();
      },
      3.0));
  rt.Frames(2);
  EXPECT_EQ(Session().GetLevelIndex(), 0);
  EXPECT_EQ(GameData::Inst().GetSettings().IsSoundOn(), !soundBefore);
  SettingsPanel* again = Ui()->GetSettingsPanel();
  again->Show();
  rt.Frames(1);
  EXPECT_EQ(again->soundButton->GetComponent<Animator>()->GetBool("on"), !soundBefore);
  EXPECT_EQ(again->hapticButton->GetComponent<Animator>()->GetBool("on"), !hapticBefore);
  again->CloseClick();

  // A premium player is offered neither the no-ads nor the restore button.
  Pluvio::enablePremium();
  again->Show();
  EXPECT_FALSE(Active(again->noAdsButton));
  EXPECT_FALSE(Active(again->restorePurchasesButton));
}

TEST_F(UiShellTest, TheBlockingPopupHidesByItsDurationOrByItsCallerAndAShowCancelsAHide) {
  StartGame();
  InteractionBlockerPopup* popup = Ui()->GetInteractionBlockerPopup();
  ASSERT_NE(popup, nullptr);
  popup->ShowLoading(10.0f, "messages_popup_label_connecting");
  EXPECT_TRUE(Active(popup));
  EXPECT_EQ(popup->messageText->text, "Connecting...");
  EXPECT_TRUE(Active(popup->loader));
  Seconds(2.0);
  popup->Hide();
  Animator* a = popup->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  rt.Frames(2);
  EXPECT_TRUE(a->IsInState("Hidden"));
  EXPECT_EQ(popup->HideAfter(), 0.0f);
  // Shown again during the hide clip: the hide is undone.
  popup->ShowStatic(0.5f, "messages_popup_label_error");
  EXPECT_FALSE(Active(popup->loader));
  Seconds(0.3);
  EXPECT_TRUE(Active(popup));
  // ... and this time it goes by its own duration.
  Seconds(0.6);
  EXPECT_FALSE(Active(popup));
}

TEST_F(UiShellTest, TheFailPanelSaysWhyAndOffersTheSkipFromTheSecondFailOnALevel) {
  StartGame();
  std::vector<LevelEnd::Outcome> ends;
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome o) { ends.push_back(o); });
  Session().SetFailReason(LevelFailReason::NothingCaught);
  Ui()->ShowFailPanel();
  EXPECT_EQ(ends, std::vector<LevelEnd::Outcome>{LevelEnd::Outcome::Fail});  // told at once
  FailPanel* fail = Ui()->failPanel.Get();
  EXPECT_FALSE(Active(fail));
  Seconds(1.05);
  ASSERT_TRUE(Active(fail));
  EXPECT_EQ(fail->reasonTitle->text, "Nothing caught");
  EXPECT_FALSE(Active(fail->skipLevelButton));  // the first fail
  EXPECT_EQ(fail->FailCount(), 1);
  // Retry: the same level again; its second fail offers the skip.
  const ObjectId first = GameManager::Instance()->Id();
  fail->btnRestart->Click();
  ASSERT_TRUE(rt.runtime.RunUntil(
      [&] {
        return GameManager::Instance() && GameManager::Instance()->Id() != first &&
               GameManager::Instance()->GetSessionData();
      },
      3.0));
  rt.Frames(2);
  Ui()->ShowFailPanel();
  Seconds(1.05);
  EXPECT_EQ(Ui()->failPanel->FailCount(), 2);
  EXPECT_TRUE(Active(Ui()->failPanel->skipLevelButton));
}

TEST_F(UiShellTest, SmallWidgets) {
  test::TestRuntime& r = rt;
  Scene& s = r.scene();
  // The animation-event receiver raises the events it has and ignores other indexes.
  SceneObject* o = s.CreateObject("Receiver");
  auto* receiver = o->AddComponent<AnimationEventReceiver>();
  int raised = 0;
  Subscription sub = receiver->AddEvent().Subscribe([&] { ++raised; });
  receiver->TriggerAnimationEvent(0);
  receiver->TriggerAnimationEvent(1);
  receiver->TriggerAnimationEvent(-1);
  EXPECT_EQ(raised, 1);

  // The pointer relay: plain events first on down and up; position, plain, delta on drag.
  auto* relay = s.CreateObject("Relay")->AddComponent<UIPanelCallbacks>();
  std::vector<std::string> order;
  Subscription a = relay->OnPointerDownEvent.Subscribe([&] { order.push_back("down"); });
  Subscription b = relay->OnPointerDownEventPosition.Subscribe([&](Vec2) { order.push_back("down@"); });
  Subscription c = relay->OnDragEvent.Subscribe([&] { order.push_back("drag"); });
  Subscription d = relay->OnDragEventPosition.Subscribe([&](Vec2) { order.push_back("drag@"); });
  Subscription e = relay->OnDragDeltaEvent.Subscribe([&](Vec2) { order.push_back("dragDelta"); });
  PointerEventData data;
  relay->OnPointerDown(data);
  relay->OnDrag(data);
  EXPECT_EQ(order, (std::vector<std::string>{"down", "down@", "drag@", "drag", "dragDelta"}));

  // The pressed-offset button moves its content down while held; without content it switches off.
  SceneObject* canvas = s.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>()->Stretch();
  canvas->AddComponent<Canvas>();
  SceneObject* bo = s.CreateObject("Button", &canvas->GetTransform());
  bo->AddComponent<RectTransform>();
  bo->AddComponent<Image>();
  SceneObject* content = s.CreateObject("Content", &bo->GetTransform());
  auto* contentRect = content->AddComponent<RectTransform>();
  contentRect->anchoredPosition = Vec2(0, 5);
  auto* pressed = bo->AddComponent<ButtonWithPressedContentOffset>();
  pressed->content = contentRect;
  SceneObject* bare = s.CreateObject("Bare", &canvas->GetTransform());
  bare->AddComponent<RectTransform>();
  bare->AddComponent<ButtonWithPressedContentOffset>();
  r.Frames(1);
  EXPECT_FALSE(bare->ActiveSelf());
  PointerEventData press;
  press.overPressed = true;
  pressed->OnPointerDown(press);
  r.Frames(1);
  EXPECT_FLOAT_EQ(contentRect->anchoredPosition.y, -5.0f);
  pressed->interactable = false;
  r.Frames(1);
  EXPECT_FLOAT_EQ(contentRect->anchoredPosition.y, 5.0f);
  pressed->interactable = true;
  pressed->OnPointerUp(press);
  r.Frames(1);
  EXPECT_FLOAT_EQ(contentRect->anchoredPosition.y, 5.0f);

  // The debug ball count is bounded by ten times the level's own count.
  EXPECT_EQ(AddSmallBalls::Bound(5000, 60), 600);
  EXPECT_EQ(AddSmallBalls::Bound(0, 60), 1);
  EXPECT_EQ(AddSmallBalls::Bound(90, 60), 90);
  // The cup face: happy near the cup, angry once past it, idle otherwise; 15 exactly keeps angry.
  using S = CheckCupForSmile::State;
  EXPECT_EQ(CheckCupForSmile::Next(S::Idle, 10), S::Happy);
  EXPECT_EQ(CheckCupForSmile::Next(S::Happy, 20), S::Angry);
  EXPECT_EQ(CheckCupForSmile::Next(S::Idle, 20), S::Idle);
  EXPECT_EQ(CheckCupForSmile::Next(S::Angry, 15), S::Angry);
  EXPECT_EQ(CheckCupForSmile::Next(S::Happy, 15), S::Idle);
}

TEST_F(UiShellTest, TheDebugLevelInputLoadsTheLevelItNames) {
  if (!IsDevelopmentBuild()) GTEST_SKIP() << "a release build has no debug overlay";
  StartGame();
  DebugUI* debug = Ui()->debugUI.Get();
  ASSERT_NE(debug, nullptr);
  const int burst = BigBall::SmallBallsCapacity;
  debug->OnDebugPanelClick();
  EXPECT_EQ(BigBall::SmallBallsCapacity, burst) << "opening the panel chose no ball count";
  EXPECT_EQ(debug->inputLevelNumber->GetText(), "1");
  debug->inputLevelNumber->SetText("abc");
  debug->OnSetLevelClick();
  EXPECT_EQ(GameData::Inst().GetCurrentLevelIndex(), 0);  // not a number: ignored
  debug->inputLevelNumber->SetText("12");
  debug->OnSetLevelClick();
  EXPECT_EQ(GameData::Inst().GetCurrentLevelIndex(), 11);
}

TEST_F(UiShellTest, ThePhysicsDebugButtonTogglesTheShapeOutlinesAndStoresTheSwitch) {
  if (!IsDevelopmentBuild()) GTEST_SKIP() << "a release build has no debug overlay";
  StartGame();
  DebugUI* debug = Ui()->debugUI.Get();
  ASSERT_NE(debug, nullptr);
  auto* draw = rt.scene().FindComponentOfType<PhysicsDebugDraw>();
  ASSERT_NE(draw, nullptr);
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  const auto drawCalls = [&] {
    FramePlan plan;
    FrameBuilder builder;
    builder.Begin(CameraView::FromCamera(*camera), plan);
    draw->Collect(builder);
    builder.End();
    return plan.DrawCalls();
  };
  EXPECT_FALSE(draw->IsOn());
  EXPECT_EQ(drawCalls(), 0);
  ASSERT_TRUE(debug->btnPhysicsDebug);
  debug->btnPhysicsDebug->onClick.Raise();
  EXPECT_TRUE(draw->IsOn());
  EXPECT_EQ(SettingsStore::Instance().GetInt(PhysicsDebugDraw::PhysicsDebugDrawKey, 0), 1);
  EXPECT_GT(drawCalls(), 0) << "the level's walls are outlined";
  debug->btnPhysicsDebug->onClick.Raise();
  EXPECT_FALSE(draw->IsOn());
  EXPECT_EQ(SettingsStore::Instance().GetInt(PhysicsDebugDraw::PhysicsDebugDrawKey, 1), 0);
}

TEST_F(UiShellTest, TheRateUsPanelWaitsForAStarOpensTheStoreOnlyForFourOrFiveAndIsNotOfferedAgain) {
  StartGame(3);  // the first level it is offered at
  RateUsPanel* panel = Ui()->GetRateUsPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Active(panel)) << "offered at the start of the fourth level";
  Button* rate = panel->rateButton.Get();
  ASSERT_TRUE(rate && panel->closeButton && panel->starsBar);
  EXPECT_FALSE(rate->interactable) << "no star chosen yet";
  EXPECT_FALSE(Active(panel->closeButton)) << "the close button waits two seconds";
  Seconds(RateUsPanel::CLOSE_BUTTON_DELAY + 0.2);
  EXPECT_TRUE(Active(panel->closeButton));

  StarsBar& bar = *panel->starsBar;
  ASSERT_EQ(bar.stars.size(), 5u);
  bar.stars[3]->button->onClick.Raise();  // the fourth star
  EXPECT_EQ(bar.Rating(), 4);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(bar.stars[i]->Active(), i < 4) << "star " << i + 1;
  EXPECT_TRUE(rate->interactable);
  bar.OnStarSelect(2);
  EXPECT_FALSE(panel->CanReview());
  bar.OnStarSelect(5);
  EXPECT_TRUE(panel->CanReview());

  const std::size_t opened = Pluvio::OpenedUrls().size();
  rate->onClick.Raise();
  ASSERT_EQ(Pluvio::OpenedUrls().size(), opened + 1);
  EXPECT_EQ(Pluvio::OpenedUrls().back(), panel->GetStoreUrl());
  EXPECT_TRUE(Pluvio::IsRateAppPopupShown());
  Seconds(1.0);
  EXPECT_FALSE(Active(panel));

  // Shown once: the next level start does not offer it again.
  GameManager::Instance()->Restart(true);
  rt.Frames(3);
  EXPECT_FALSE(Active(Ui()->GetRateUsPanel()));
}

TEST_F(UiShellTest, TheRateUsPanelClosesWithoutTheStoreForThreeStarsOrAnEmptyAddress) {
  StartGame(0);
  RateUsPanel* panel = Ui()->GetRateUsPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(Active(panel)) << "not offered before the fourth level";
  const std::size_t opened = Pluvio::OpenedUrls().size();
  panel->Show();
  panel->starsBar->OnStarSelect(3);
  panel->OnRateButtonClick();
  EXPECT_EQ(Pluvio::OpenedUrls().size(), opened);
  EXPECT_TRUE(Pluvio::IsRateAppPopupShown()) << "closing records it as shown";

  panel->Show();
  panel->starsBar->OnStarSelect(5);
  const std::string store = panel->storePageUrl;
  panel->storePageUrl.clear();
  EXPECT_EQ(panel->GetStoreUrl(), "");
  panel->OnRateButtonClick();
  EXPECT_EQ(Pluvio::OpenedUrls().size(), opened) << "an empty address is not opened";
  panel->storePageUrl = store;
  panel->applicationId = "com.cupfall game&x=1";
  EXPECT_EQ(panel->GetStoreUrl(), store + "?id=com.cupfall%20game%26x%3D1");
}

}  // namespace
}  // namespace cf
