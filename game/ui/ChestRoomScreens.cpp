/*
 * Runs one visit to the chest room, from fade-in to the listener that takes over after closing. A
 * tap goes from the chest to the panel, which picks the prize by opening order, has it granted,
 * and calls back into the chest to show it; the chest then asks the panel to present a won skin.
 * The panel owns the key and chest counts and resets them in its Show, after Init has wired the
 * buttons. Prizes are granted before their animation starts, so the tweens just display a result
 * that is already settled.
 */
#include "game/ui/ChestRoomScreens.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTweens.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/meta/GameUtils.h"
#include "game/meta/PrizeSkins.h"
#include "game/services/AdsService.h"
#include "game/ui/HudButtons.h"
#include "game/ui/StarWidgets.h"
#include "kit/Pluvio.h"

namespace cf {

namespace {

SceneObject* Obj(const Component* c) {
  return c ? c->GetObject() : nullptr;
}

// Accepts null, so the optional parts of a screen can stay unset in the data without a check at
// each call.
void SetActive(SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

SoundsManager* Sounds() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GetSoundManager() : nullptr;
}

// Spins forever about the view axis, once every `seconds`, at a constant speed.
Tween Spin(RectTransform* rect, float seconds) {
  // Without a rect the caller gets an empty tween, which it can store and kill like a real one. A
  // real one has no end, so its handle must be kept to stop it.
  if (!rect) return Tween();
  return Tweens::LocalRotateBy(rect->GetTransform(), Vec3(0.0f, 0.0f, -360.0f), seconds)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);
}

}  // namespace

void ShowPrizeSkin(Image* image, int ballId) {
  // A negative id leaves the image exactly as it was, so a caller that needs it hidden must do
  // that itself.
  if (!image || ballId < 0) return;
  const PrizeSkinLook look = PrizeSkins().Look(ballId);
  if (look.sprite) {
    image->sprite = look.sprite;
    // Clears the tint that an earlier coloured ball may have left on the same image.
    image->color = Color::White();
  } else {
    image->color = look.color;
  }
}

// ---------------------------------------------------------------- BaseScreen

void BaseScreen::Describe(Fields<BaseScreen>& f) {
  // Binds the data's field names to the members. Both durations are limited to 0 to 10 seconds.
  f.Field("canvasObject", &BaseScreen::canvasObject)
      .Field("canvasGroup", &BaseScreen::canvasGroup)
      .Field("hideDuration", &BaseScreen::hideDuration)
      .Range(0.0f, 10.0f)
      .Field("showDuration", &BaseScreen::showDuration)
      .Range(0.0f, 10.0f);
}

SceneObject* BaseScreen::CanvasObject() {
  return canvasObject.Get() ? canvasObject.Get() : GetObject();
}

void BaseScreen::Show(bool force, std::function<void()> callback, float delay) {
  onBeforeShow.Raise();
  CanvasObject()->SetActive(true);
  // Stops a hide that is still fading; otherwise its finish step would switch the canvas off
  // underneath the new show.
  _fade.Kill();
  auto finish = [this, callback = std::move(callback)] {
    onAfterShow.Raise();
    if (callback) callback();
  };
  CanvasGroup* group = canvasGroup.Get();
  // Without a fade group there is nothing to animate, so the screen appears at once as if forced.
  // Both cases skip the delay and run the callback before Show returns.
  if (force || !group) {
    if (group) group->alpha = 1.0f;
    finish();
    return;
  }
  // Just the target alpha is given, so a show that interrupts a hide goes on from the alpha
  // reached. A negative delay counts as zero.
  _fade = UiTweens::Fade(*group, 1.0f, showDuration).SetDelay(std::max(0.0f, delay)).OnComplete(finish);
}

void BaseScreen::Hide(bool force, std::function<void()> callback) {
  onBeforeHide.Raise();
  _fade.Kill();
  // The canvas goes inactive before onAfterHide and the callback run, so a callback that opens
  // another screen finds this one already gone.
  auto finish = [this, callback = std::move(callback)] {
    CanvasObject()->SetActive(false);
    onAfterHide.Raise();
    if (callback) callback();
  };
  CanvasGroup* group = canvasGroup.Get();
  if (force || !group) {
    if (group) group->alpha = 0.0f;
    finish();
    return;
  }
  _fade = UiTweens::Fade(*group, 0.0f, hideDuration).OnComplete(finish);
}

// ---------------------------------------------------------------- Chest

void Chest::Describe(Fields<Chest>& f) {
  f.Field("chestGroup", &Chest::chestGroup)
      .Field("waveAnimator", &Chest::waveAnimator)
      .Field("softCcyAnimator", &Chest::softCcyAnimator)
      .Field("openChestButton", &Chest::openChestButton)
      .Field("keyNeededToastPoint", &Chest::keyNeededToastPoint)
      .Field("closedLook", &Chest::closedLook)
      .Field("openedLook", &Chest::openedLook)
      .Field("softCcyText", &Chest::softCcyText)
      .Field("softCcyImage", &Chest::softCcyImage)
      .Field("softCcyBPText", &Chest::softCcyBPText)
      .Field("softCcyBPImage", &Chest::softCcyBPImage)
      .Field("tileSkinImage", &Chest::tileSkinImage)
      .Field("starsParticles", &Chest::starsParticles)
      .Field("onOpenedAnimationEventsHolder", &Chest::onOpenedAnimationEventsHolder);
}

void Chest::Trigger(Animator* a, const char* name) {
  if (a) a->SetTrigger(name);
}

// Makes the chest ready for a new visit, whatever state the last one left it in. `delay` staggers
// the entrances; the chest stays at zero size until it has passed.
void Chest::Show(ChestRoomPanel& panel, float delay) {
  _chestRoomPanel = &panel;
  _opened = false;
  _openedReported = false;
  if (Button* b = openChestButton.Get()) _click = b->onClick.Subscribe([this] { OpenClick(); });
  if (CommonAnimationEventsHolder* h = onOpenedAnimationEventsHolder.Get())
    h->SetOnEvent0([this] { OnChestOpened(); });
  // Must come after _opened is cleared: with a closed chest this hides every prize visual and
  // shows none.
  ShowPrizeVisuals();
  SetActive(starsParticles.Get(), false);
  SetActive(closedLook.Get(), true);
  SetActive(openedLook.Get(), false);
  Transform& t = GetTransform();
  _showSeq.Kill();
  _attract.Kill();
  // Depth keeps its scale of 1; just width and height grow from zero.
  t.SetLocalScale(Vec3(0.0f, 0.0f, 1.0f));
  auto appear = [this] {
    Trigger(chestGroup.Get(), TriggerShow);
    _showSeq = Tweens::Scale(GetTransform(), Vec3(1.0f), 0.3f).SetEase(Ease::OutBack).SetLink(GetObject());
  };
  // _showSeq holds first the wait and then the growth, so killing that one handle stops the
  // entrance at either stage.
  if (delay <= 0.0f)
    appear();
  else
    _showSeq = Tweens::Delay(delay).SetLink(GetObject()).OnComplete(appear);
}

// Hides all prize visuals first and then shows the set that fits, so nothing from an earlier prize
// remains. Coins use the BP text and image for the best prize and the plain pair otherwise; an
// amount of 50 reads "+50".
void Chest::ShowPrizeVisuals() {
  for (SceneObject* o : {Obj(softCcyText.Get()), softCcyImage.Get(), Obj(softCcyBPText.Get()),
                         softCcyBPImage.Get(), Obj(tileSkinImage.Get())})
    SetActive(o, false);
  if (!_opened) return;
  if (_chestPrizeData.PrizeType == ChestPrizeType::BallStyle) {
    SetActive(Obj(tileSkinImage.Get()), true);
    ShowPrizeSkin(tileSkinImage.Get(), _chestPrizeData.BallId);
    return;
  }
  const bool best = _chestPrizeData.IsBestPrize;
  Text* text = best ? softCcyBPText.Get() : softCcyText.Get();
  SetActive(Obj(text), true);
  SetActive(best ? softCcyBPImage.Get() : softCcyImage.Get(), true);
  if (text) text->SetText("+" + std::to_string(_chestPrizeData.StarsAmount));
}

// The panel decides the outcome. On success it has already called Open on this chest before
// OnChestClick returns, and a Lock result changes nothing, so just the missing key needs a
// reaction here.
void Chest::OpenClick() {
  if (_opened) return;
  ChestRoomPanel* panel = _chestRoomPanel.Get();
  if (!panel) return;
  if (panel->OnChestClick(*this) == ChestRoomPanel::ChestClickResultType::NeedKey) {
    GameManager* gm = GameManager::Instance();
    if (gm)
      if (cf::HapticService* h = gm->HapticService()) h->MakeFailure();
    Trigger(chestGroup.Get(), TriggerKeyNeeded);
    _attract.Kill(true);
    _attract = Tweens::ShakePosition(GetTransform(), 0.4f, Vec3(12.0f, 0.0f, 0.0f), 20).SetLink(GetObject());
  }
}

// Called by the panel once the prize is granted; it stores no currency itself. The prize is copied
// because OnChestOpened needs it after this call has ended.
void Chest::Open(const ChestPrizeData& prize, StarCounter* currencyWidget) {
  _chestPrizeData = prize;
  _currencyWidget = currencyWidget;
  // Set before ShowPrizeVisuals, which shows nothing while the chest counts as closed, and before
  // the pop, whose end OnChestOpened ignores on a closed chest.
  _opened = true;
  _click.Reset();
  Trigger(chestGroup.Get(), prize.IsBestPrize ? TriggerOpenSuper : TriggerOpen);
  Trigger(waveAnimator.Get(), TriggerActivate);
  if (SoundsManager* s = Sounds()) s->PlayOpenChest();
  SetActive(starsParticles.Get(), prize.IsBestPrize);
  SetActive(closedLook.Get(), false);
  SetActive(openedLook.Get(), true);
  ShowPrizeVisuals();
  // The skin is presented from here, while coins wait for OnChestOpened. The panel has already
  // marked the skin as waiting for its claim.
  if (prize.PrizeType == ChestPrizeType::BallStyle)
    if (ChestRoomPanel* panel = _chestRoomPanel.Get()) panel->ShowBestRewardPanel(prize.BallId);
  // The lid's pop; its end stands for the open clip's marked frame when no clip reports it.
  _attract.Kill(true);
  Sequence pop = Tweens::NewSequence();
  // With OpenSeconds at 0.35 the chest swells to 1.15 in 0.14 s and settles back to 1 in 0.21 s,
  // and then the callback runs.
  pop.Append(Tweens::Scale(GetTransform(), Vec3(1.15f), OpenSeconds * 0.4f).SetEase(Ease::OutSine))
      .Append(Tweens::Scale(GetTransform(), Vec3(1.0f), OpenSeconds * 0.6f).SetEase(Ease::OutBack))
      .AppendCallback([this] { OnChestOpened(); });
  pop.SetLink(GetObject());
  _openDelaySeq = pop;
}

// Reached from the animation event and from the end of the pop, whichever comes first;
// _openedReported drops the second call, which would otherwise fly the coins twice.
void Chest::OnChestOpened() {
  if (_openedReported || !_opened) return;
  _openedReported = true;
  if (_chestPrizeData.PrizeType != ChestPrizeType::Soft) return;
  // With a counter the coins fly from the chest into it. Without one the displayed amount is
  // raised directly, so the figure on show still follows the grant.
  if (StarCounter* counter = _currencyWidget.Get())
    counter->StartRoutine(counter->TweenCollect(GetTransform(), _chestPrizeData.StarsAmount));
  else if (CurrencyVisualData* shown = ShownCoins())
    shown->ChangeAmount(_chestPrizeData.StarsAmount);
}

void Chest::Hide() {
  Trigger(chestGroup.Get(), TriggerHide);
  _click.Reset();
}

void Chest::Attract() {
  if (_opened) return;
  Trigger(chestGroup.Get(), TriggerAttract);
  // A second wiggle started in mid-swing would take the tilted angle as its rest position. The
  // handle is shared with the key-needed shake, so the two do not overlap either.
  if (_attract.IsActive()) return;
  Sequence s = Tweens::NewSequence();
  // The turns of 8, -16 and 8 degrees add up to zero, so each pass ends where it began. One pass
  // lasts 0.32 s and the two loops 0.64 s.
  s.Append(Tweens::LocalRotateBy(GetTransform(), Vec3(0, 0, 8.0f), 0.08f))
      .Append(Tweens::LocalRotateBy(GetTransform(), Vec3(0, 0, -16.0f), 0.16f))
      .Append(Tweens::LocalRotateBy(GetTransform(), Vec3(0, 0, 8.0f), 0.08f));
  s.SetLoops(2).SetLink(GetObject());
  _attract = s;
}

Transform& Chest::GetKeyNeededToastPosition() {
  RectTransform* point = keyNeededToastPoint.Get();
  return point ? point->GetTransform() : GetTransform();
}

// ---------------------------------------------------------------- the best prize tile

void ChestRoomBestRewardTile::Describe(Fields<ChestRoomBestRewardTile>& f) {
  // Binds the data's field names to the advert's parts.
  f.Field("animator", &ChestRoomBestRewardTile::animator)
      .Field("raysTransform", &ChestRoomBestRewardTile::raysTransform)
      .Field("rewardsRoot", &ChestRoomBestRewardTile::rewardsRoot)
      .Field("softCcyRoot", &ChestRoomBestRewardTile::softCcyRoot)
      .Field("softCcyText", &ChestRoomBestRewardTile::softCcyText)
      .Field("tileSkinRoot", &ChestRoomBestRewardTile::tileSkinRoot)
      .Field("tileSkinImage", &ChestRoomBestRewardTile::tileSkinImage);
}

void ChestRoomBestRewardTile::Show(const ChestPrizeData& prize) {
  // The old spin never ends by itself, so it is stopped before a new one starts; two at once would
  // add up their speeds. A turn in 8 s is 45 degrees per second.
  _raysTween.Kill();
  _raysTween = Spin(raysTransform.Get(), 8.0f);
  SetActive(rewardsRoot.Get(), true);
  // Skin and coins exclude each other: one root goes on and the other off, so showing a different
  // prize needs no separate reset.
  const bool ball = prize.PrizeType == ChestPrizeType::BallStyle;
  SetActive(tileSkinRoot.Get(), ball);
  SetActive(softCcyRoot.Get(), !ball);
  if (ball)
    ShowPrizeSkin(tileSkinImage.Get(), prize.BallId);
  else if (Text* t = softCcyText.Get())
    t->SetText(std::to_string(prize.StarsAmount));
}

// ---------------------------------------------------------------- the won skin

void ChestRoomReward::Describe(Fields<ChestRoomReward>& f) {
  f.Field("canvasGroup", &ChestRoomReward::canvasGroup)
      .Field("claimButtonHolderAnimator", &ChestRoomReward::claimButtonHolderAnimator)
      .Field("claimButton", &ChestRoomReward::claimButton)
      .Field("congratText", &ChestRoomReward::congratText)
      .Field("raysTransform", &ChestRoomReward::raysTransform)
      .Field("reward", &ChestRoomReward::reward)
      .Field("rewardTransform", &ChestRoomReward::rewardTransform)
      .Field("dust", &ChestRoomReward::dust)
      .Field("star", &ChestRoomReward::star);
}

// Prepares everything invisible, then lets onStart reveal it when the fade begins. The callback is
// kept until Claim runs it.
void ChestRoomReward::ShowBallStyle(int ballId, std::function<void()> closeCallback) {
  _closeCallback = std::move(closeCallback);
  GetObject()->SetActive(true);
  ShowPrizeSkin(reward.Get(), ballId);
  SceneObject* claim = Obj(claimButton.Get());
  // Stays hidden until the fade starts, so the player cannot claim a skin that is not yet visible.
  SetActive(claim, false);
  if (Button* b = claimButton.Get()) _claim = b->onClick.Subscribe([this] { Claim(); });
  for (RectTransform* r : {raysTransform.Get(), congratText.Get(), rewardTransform.Get()})
    if (r) r->GetTransform().SetLocalScale(Vec3(0.0f, 0.0f, 1.0f));
  CanvasGroup* group = canvasGroup.Get();
  if (group) group->alpha = 0.0f;
  _fade.Kill();
  // Runs at the start of the fade, not at its end, so the parts grow while the group fades in. The
  // rays take 3 s to reach full size and the text and skin 0.5 s.
  auto onStart = [this, claim] {
    SetActive(claim, true);
    if (RectTransform* r = raysTransform.Get()) {
      Tweens::Scale(r->GetTransform(), Vec3(1.0f), 3.0f).SetEase(Ease::OutBack);
      _raysSpin = Spin(r, 8.0f);
    }
    if (RectTransform* r = congratText.Get())
      Tweens::Scale(r->GetTransform(), Vec3(1.0f), 0.5f).SetEase(Ease::OutBack);
    if (RectTransform* r = rewardTransform.Get()) Tweens::Scale(r->GetTransform(), Vec3(1.0f), 0.5f);
    SetActive(dust.Get(), true);
    SetActive(star.Get(), true);
  };
  // The 1 s delay outlasts the chest's pop of 0.35 s, which Chest::Open starts right after asking
  // for this presentation. Without a group there is no fade to wait for.
  if (group)
    _fade = UiTweens::Fade(*group, 1.0f, 0.3f).SetDelay(1.0f).OnStart(onStart);
  else
    onStart();
}

// Dropping the subscription first keeps a second tap from claiming again. The callback clears the
// panel's waiting flag, after which Next can close the room.
void ChestRoomReward::Claim() {
  _claim.Reset();
  _raysSpin.Kill();
  if (std::function<void()> cb = std::move(_closeCallback)) cb();
  GetObject()->SetActive(false);
}

// ---------------------------------------------------------------- the room

void ChestRoomPanel::Describe(Fields<ChestRoomPanel>& f) {
  // Inherit adds the canvas object, fade group and durations of BaseScreen, so the room's data can
  // set them beside its own fields.
  f.Inherit<BaseScreen>()
      .Field("bestRewardTile", &ChestRoomPanel::bestRewardTile)
      .Field("keysNeededToast", &ChestRoomPanel::keysNeededToast)
      .Field("keysNeededToastAnimator", &ChestRoomPanel::keysNeededToastAnimator)
      .Field("getKeysContent", &ChestRoomPanel::getKeysContent)
      .Field("getKeysButton", &ChestRoomPanel::getKeysButton)
      .Field("noThanksButton", &ChestRoomPanel::noThanksButton)
      .Field("nextButtonHolder", &ChestRoomPanel::nextButtonHolder)
      .Field("nextButton", &ChestRoomPanel::nextButton)
      .Field("keysContent", &ChestRoomPanel::keysContent)
      .Field("keys", &ChestRoomPanel::keys)
      .Field("keysEmpty", &ChestRoomPanel::keysEmpty)
      .Field("chests", &ChestRoomPanel::chests)
      .Field("chestRoomRewardPanel", &ChestRoomPanel::chestRoomRewardPanel)
      .Field("coinSlot", &ChestRoomPanel::coinSlot);
}

// Wires the buttons once, ahead of the first Show, and leaves the room switched off. No-thanks
// closes without waiting for a claim; Next waits for it.
void ChestRoomPanel::Init(StarCounter* counter) {
  _starCounter = counter;
  if (Button* b = noThanksButton.Get())
    _noThanks = b->onClick.Subscribe([this] { TryProcessPanelClose(false); });
  if (Button* b = nextButton.Get()) _next = b->onClick.Subscribe([this] { TryProcessPanelClose(true); });
  // An ad can finish after the room is destroyed, so the callbacks hold a Ref and test it instead
  // of capturing `this`.
  Ref<ChestRoomPanel> self(this);
  if (RewardedButtonHandler* refill = getKeysButton.Get())
    refill->Init(
        RewardedPlace,
        [self](bool success) {
          if (ChestRoomPanel* p = self.Get()) p->OnAdWatched(success);
        },
        [self] { return !self || self->_keysLeft > 0; });
  CanvasObject()->SetActive(false);
}

// Resets everything that belongs to one visit. The keys start at MaxKeys without reading the
// stored count, so the caller must open the room with a full set.
void ChestRoomPanel::Show(std::function<void()> closeListener) {
  _closeListener = std::move(closeListener);
  BaseScreen::Show(false, nullptr, ShowDelay);
  _nextBestPrizePointerIncreased = false;
  _waitingClaimBestPrize = false;
  Pluvio::hideBanner();
  LendCounter();
  _countRewardedWatched = 0;
  _shown = true;
  // Built before the advert and the chests are shown, because the tile reads its best prize and
  // OnChestClick answers Lock while there is no data.
  _chestRoomPanelData = std::make_unique<ChestRoomPanelData>(ChestRoomUtil::ConstructChestRoomData());

  SetActive(getKeysContent.Get(), false);
  SetActive(nextButtonHolder.Get(), false);
  SetActive(keysNeededToast.Get(), false);
  SetActive(Obj(chestRoomRewardPanel.Get()), false);
  SetKeyIcons(ChestRoomUtil::MaxKeys);
  if (ChestRoomBestRewardTile* tile = bestRewardTile.Get())
    tile->Show(ChestPrizeData::CreateBestPrize(_chestRoomPanelData->GetBestPrize()));

  _countOpenedChests = 0;
  _keysLeft = ChestRoomUtil::MaxKeys;
  _chestsLeft = ChestRoomPanelData::ChestsCount;
  std::vector<Chest*> order;
  for (const Ref<Chest>& c : chests)
    if (Chest* chest = c.Get()) order.push_back(chest);
  // Shuffles the chests by swapping each place, from the last down, with a random one at or before
  // it. This order sets just the entrance delays: 0.2 s for the first, 0.1 s more for each next,
  // so 1.0 s for the ninth.
  for (int i = static_cast<int>(order.size()) - 1; i > 0; --i)
    std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(Random::Range(0, i + 1))]);
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->Show(*this, 0.2f + 0.1f * static_cast<float>(i));

  // The routines of an earlier visit are stopped before new ones start, or two loops would wiggle
  // chests side by side.
  StopRoutine(_attractLoop);
  _attractLoop = StartRoutine(AttractLoop());
  SetActive(keysContent.Get(), false);
  StopRoutine(_keysRow);
  _keysRow = StartRoutine(ReturnKeysRow(KeysRowReturn));
  if (SoundsManager* s = Sounds()) s->PlayChestRoomShow();
}

// Wiggles a random closed chest every 1.5 to 4 seconds while keys remain, and idles through the
// refill offer. It has no end of its own; Hide stops it.
Routine ChestRoomPanel::AttractLoop() {
  co_await WaitSeconds(1.5f);
  while (true) {
    if (_keysLeft > 0) {
      // Collected afresh each round, since chests open during the wait, and no chest pointer is
      // kept across it.
      std::vector<Chest*> closed;
      for (const Ref<Chest>& c : chests)
        if (Chest* chest = c.Get(); chest && !chest->IsOpened()) closed.push_back(chest);
      if (!closed.empty())
        closed[static_cast<std::size_t>(Random::Range(0, static_cast<int>(closed.size())))]->Attract();
    }
    co_await WaitSeconds(Random::Range(1.5f, 4.0f));
  }
}

Routine ChestRoomPanel::ReturnKeysRow(float after) {
  co_await WaitSeconds(after);
  if (SceneObject* row = keysContent.Get()) {
    row->SetActive(true);
    // The shrink that runs when the keys are spent leaves the row at zero size, so it needs its
    // full scale back as well as being active.
    row->GetTransform().SetLocalScale(Vec3(1.0f));
  }
  co_await WaitSeconds(0.2f);
  if (SoundsManager* s = Sounds()) s->PlayChestRoomAddKeys();
}

// The counter sits in the room's own slot while it is lent, and goes home exactly as it was.
void ChestRoomPanel::LendCounter() {
  StarCounter* counter = _starCounter.Get();
  if (!counter) return;
  counter->ShowOnAnotherScreen(*GetObject());
  RectTransform* r = counter->GetComponent<RectTransform>();
  const RectTransform* slot = coinSlot.Get();
  // The home place is saved on the first move alone. Saving it again while the counter is still in
  // the slot would make the slot its home.
  if (!r || !slot || _counterMoved) return;
  _counterMoved = true;
  _counterHome = {r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition, r->sizeDelta};
  r->anchorMin = slot->anchorMin;
  r->anchorMax = slot->anchorMax;
  r->pivot = slot->pivot;
  r->anchoredPosition = slot->anchoredPosition;
  r->sizeDelta = slot->sizeDelta;
}

void ChestRoomPanel::ReturnCounter() {
  StarCounter* counter = _starCounter.Get();
  if (!counter || !counter->IsLent()) return;
  // Mirrors LendCounter: the counter is handed back first and its rect restored after. A counter
  // that was lent but never moved keeps the rect it has.
  counter->ReturnOnBeforeScreen();
  RectTransform* r = counter->GetComponent<RectTransform>();
  if (!r || !_counterMoved) return;
  _counterMoved = false;
  r->anchorMin = _counterHome.anchorMin;
  r->anchorMax = _counterHome.anchorMax;
  r->pivot = _counterHome.pivot;
  r->anchoredPosition = _counterHome.anchoredPosition;
  r->sizeDelta = _counterHome.sizeDelta;
}

// Full and empty icons complement each other by index. With 2 keys, full icons 0 and 1 show and
// the empty icon 2 takes the third place.
void ChestRoomPanel::SetKeyIcons(int full) {
  for (std::size_t i = 0; i < keys.size(); ++i) SetActive(keys[i].Get(), static_cast<int>(i) < full);
  for (std::size_t i = 0; i < keysEmpty.size(); ++i)
    SetActive(keysEmpty[i].Get(), static_cast<int>(i) >= full);
}

ChestRoomPanel::ChestClickResultType ChestRoomPanel::OnChestClick(Chest& chest) {
  // Before the first Show there is no data, and after the ninth opening no prize is left; the
  // count check also keeps the index below within 0 to 8.
  if (!_chestRoomPanelData || _countOpenedChests >= ChestRoomPanelData::ChestsCount)
    return ChestClickResultType::Lock;
  // The index is the number of chests opened so far, not the place of the tapped chest: after
  // three openings any closed chest gives prize 3, counted from 0.
  const ChestPrizeData& prize = _chestRoomPanelData->GetChestRoomPrize(_countOpenedChests);
  // Asks the grant to move the best-prize pointer along with it, unless this visit has moved it
  // already.
  const bool advance = prize.IsBestPrize && !_nextBestPrizePointerIncreased;
  // The prize is credited and the key spent in one commit; a held key is what the grant checks.
  if (_keysLeft <= 0 || !ChestRoomUtil::GrantChest(prize, advance)) {
    if (SceneObject* toast = keysNeededToast.Get()) {
      toast->SetActive(true);
      toast->GetTransform().SetPosition(chest.GetKeyNeededToastPosition().Position());
      if (Animator* a = keysNeededToastAnimator.Get()) a->SetTrigger(Chest::TriggerShow);
    }
    return ChestClickResultType::NeedKey;
  }
  // Recorded after the grant has succeeded, so a refused grant leaves the pointer to be moved on
  // closing.
  if (advance) _nextBestPrizePointerIncreased = true;
  // Must be set before chest.Open, which leads to ShowBestRewardPanel. That clears the flag at
  // once when there is no reward panel; set afterwards, it would hold Next back for good.
  if (prize.IsBestPrize && prize.PrizeType == ChestPrizeType::BallStyle) _waitingClaimBestPrize = true;
  SetActive(keysNeededToast.Get(), false);
  --_keysLeft;
  --_chestsLeft;
  ++_countOpenedChests;
  chest.Open(prize, _starCounter.Get());
  SetKeyIcons(_keysLeft);
  // The last key is spent, so the row shrinks away and then either the refill or Next appears.
  // Without a row the next step follows at once.
  if (_keysLeft == 0) {
    _keysRowHide.Kill();
    if (SceneObject* row = keysContent.Get())
      _keysRowHide = Tweens::Scale(row->GetTransform(), Vec3(0.0f, 0.0f, 1.0f), KeysRowHideSeconds)
                         .SetEase(Ease::InBack)
                         .OnComplete([this] { OnKeysHideAnimationCompleted(); });
    else
      OnKeysHideAnimationCompleted();
  }
  return ChestClickResultType::Success;
}

void ChestRoomPanel::OnKeysHideAnimationCompleted() {
  SetActive(keysContent.Get(), false);
  // Nine chests take three sets of three keys, so the refill is offered after the third and sixth
  // openings and Next after the ninth.
  if (_chestsLeft <= 0) {
    if (SceneObject* holder = nextButtonHolder.Get()) {
      holder->SetActive(true);
      holder->GetTransform().SetLocalScale(Vec3(0.0f, 0.0f, 1.0f));
      Tweens::Scale(holder->GetTransform(), Vec3(1.0f), 0.4f).SetEase(Ease::OutBack);
    }
    return;
  }
  ShowRefill();
}

void ChestRoomPanel::ShowRefill() {
  SceneObject* refill = Obj(getKeysButton.Get());
  SceneObject* noThanks = Obj(noThanksButton.Get());
  // OnAdWatched disables both buttons after a refill, so a second offer has to enable them again.
  if (Button* b = noThanksButton.Get()) b->interactable = true;
  if (RewardedButtonHandler* r = getKeysButton.Get())
    if (Button* b = r->GetButton()) b->interactable = true;
  SetActive(getKeysContent.Get(), true);
  if (refill) {
    // The button can still be active inside its hidden parent from the last offer, where
    // SetActive(true) alone would change nothing; going off first makes it a real activation.
    refill->SetActive(false);
    refill->SetActive(true);
    refill->GetTransform().SetLocalScale(Vec3(0.0f, 0.0f, 1.0f));
    Tweens::Scale(refill->GetTransform(), Vec3(1.0f), 0.4f).SetEase(Ease::OutBack);
  }
  SetActive(noThanks, false);
  StopRoutine(_noThanksDelayedShow);
  // The button is passed as a parameter, not captured: parameters are copied into the coroutine's
  // frame, while captures would die with this temporary lambda before the wait ends.
  _noThanksDelayedShow = StartRoutine([](Ref<Button> button) -> Routine {
    co_await WaitSeconds(NoThanksDelay);
    if (Button* b = button.Get()) {
      b->GetObject()->SetActive(true);
      b->GetTransform().SetLocalScale(Vec3(1.0f));
    }
  }(noThanksButton));
  Pluvio::trackRewardedOffer(RewardedPlace, "", PVEventLimit::Enabled);
}

// Requests the ad directly. Its result goes to the same OnAdWatched as the refill button's, which
// ignores a success that arrives when the keys are already back.
void ChestRoomPanel::GetKeysButtonClick() {
  if (_keysLeft > 0) return;
  AdsService::ShowRewarded(RewardedPlace, [self = Ref<ChestRoomPanel>(this)](bool success) {
    if (ChestRoomPanel* p = self.Get()) p->OnAdWatched(success);
  });
}

void ChestRoomPanel::OnAdWatched(bool success) {
  // A failed ad, a second success for the same offer and one arriving after the room has closed
  // all leave the keys alone.
  if (!success || _keysLeft > 0 || !_shown) return;
  ++_countRewardedWatched;
  // The stored keys and the room's own count are refilled together, because the grant checks the
  // held key while OnChestClick checks _keysLeft.
  GameUtils::SetChestKeys(ChestRoomUtil::MaxKeys);
  _keysLeft = ChestRoomUtil::MaxKeys;
  if (Button* b = noThanksButton.Get()) b->interactable = false;
  if (RewardedButtonHandler* r = getKeysButton.Get())
    if (Button* b = r->GetButton()) b->interactable = false;
  // Otherwise a pending no-thanks would still switch its button on after the offer has gone.
  StopRoutine(_noThanksDelayedShow);
  SetActive(getKeysContent.Get(), false);
  SetKeyIcons(ChestRoomUtil::MaxKeys);
  StopRoutine(_keysRow);
  _keysRowHide.Kill();
  _keysRow = StartRoutine(ReturnKeysRow(0.3f));
}

void ChestRoomPanel::ShowBestRewardPanel(int ballId) {
  ChestRoomReward* reward = chestRoomRewardPanel.Get();
  // With nothing to present there is nothing to claim, so Next must not be held back.
  if (!reward) {
    _waitingClaimBestPrize = false;
    return;
  }
  reward->ShowBallStyle(ballId, [self = Ref<ChestRoomPanel>(this)] {
    if (ChestRoomPanel* p = self.Get()) p->_waitingClaimBestPrize = false;
  });
}

void ChestRoomPanel::IncreaseNextBestPrizePointer() {
  // One move per visit, shared with a grant that advanced the pointer when the best prize was won.
  if (_nextBestPrizePointerIncreased) return;
  _nextBestPrizePointerIncreased = true;
  ChestRoomUtil::SetNextBestPrizePointer();
}

void ChestRoomPanel::TryProcessPanelClose(bool waitForBestPrizeClaim) {
  // Next passes true and does nothing until the won skin is claimed. No-thanks passes false and
  // leaves regardless.
  if (waitForBestPrizeClaim && _waitingClaimBestPrize) return;
  IncreaseNextBestPrizePointer();
  // Cleared before Hide starts, so a second tap during the fade does not restart the hide, and a
  // late ad result is ignored.
  if (!_shown) return;
  _shown = false;
  Hide(false, nullptr);
}

// Shares the _shown guard with TryProcessPanelClose, so whichever comes first does the closing.
void ChestRoomPanel::CloseScreen() {
  if (!_shown) return;
  _shown = false;
  Hide(false, nullptr);
}

// The counter goes home before the fade, not after it, so it is already back when the listener
// opens the next screen.
void ChestRoomPanel::Hide(bool force, std::function<void()> callback) {
  StopRoutine(_attractLoop);
  AdsService::ShowBanner();
  ReturnCounter();
  BaseScreen::Hide(force, [this, callback = std::move(callback)] {
    if (callback) callback();
    // The listener runs last, with the canvas already inactive. It is called from a local, so it
    // can itself call Show and store a new listener while it runs.
    if (std::function<void()> listener = std::move(_closeListener)) listener();
  });
}

}  // namespace cf
