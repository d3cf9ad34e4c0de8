/*
 * Animates coins and level stars: stars pop in one after another and later fly off to another
 * parent, and coins fly from a source to the coin icon. The coin number on screen follows the
 * shown count rather than the saved one, and flying coins raise it one by one as they land. The
 * coin counter can be lent to another screen and remembers its home so that it can be put back.
 * Stars earned in play reach their panel through the level plate, which listens to the star
 * manager. Completion callbacks hold Refs and look their targets up again before touching them.
 */
#include "game/ui/StarWidgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/CurrencyData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/meta/GameVisualData.h"
#include "game/meta/StarManager.h"
#include "game/ui/HudLayout.h"
#include "game/ui/LocalizedText.h"

namespace cf {

namespace {
constexpr float kGrowDelay = 0.5f;
constexpr float kGrowStep = 0.2f;
constexpr float kFlightSeconds = 0.8f;
constexpr float kFlightStagger = 0.25f;
// The arc a flying star swings on, canvas units.
constexpr float kFlightSwing = 200.0f;
}  // namespace

CurrencyVisualData* ShownCoins() {
  GameManager* gm = GameManager::Instance();
  GameVisualData* visual = gm ? gm->GetGameVisualData() : nullptr;
  return visual ? &visual->StarCoins() : nullptr;
}

// Measures the screen position first, moves the rectangle, then works out the offset that brings
// it back. With a zero offset the rectangle sits at b in the new parent's units and should sit at
// a, so the offset is a - b: a = (120, 40) and b = (20, -10) give (100, 50). If the parent has no
// rectangle or a conversion fails, the offset stays zero.
void ReparentKeepingPlace(RectTransform& rect, Transform& parent, bool centreAnchors) {
  const Vec2 before = rect.ScreenPosition();
  rect.GetTransform().SetParent(&parent, false);
  if (centreAnchors) rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0.5f);
  const Vec2 size = rect.Size();
  rect.anchoredPosition = Vec2(0.0f);
  RectTransform* parentRect = rect.ParentRect();
  Vec2 a, b;
  if (parentRect && parentRect->ScreenToLocal(before, a) &&
      parentRect->ScreenToLocal(rect.ScreenPosition(), b))
    rect.anchoredPosition = a - b;
  // Point anchors keep the size the rectangle had.
  if (rect.anchorMin == rect.anchorMax) rect.sizeDelta = size;
}

// ---- UiBurst ----

void UiBurst::Describe(Fields<UiBurst>& f) {
  f.Field("sprite", &UiBurst::sprite)
      .Field("color", &UiBurst::color)
      .Field("count", &UiBurst::count)
      .Field("size", &UiBurst::size)
      .Field("distance", &UiBurst::distance)
      .Field("duration", &UiBurst::duration);
}

// Sparks are made once and reused, so each burst sets place, size, colour and scale anew: the last
// one left them far out, small and faded. The count is held to 0..64, and 0 launches nothing.
void UiBurst::Play() {
  ++_played;
  const int n = std::clamp(count, 0, 64);
  while (static_cast<int>(_sparks.size()) < n) {
    SceneObject* o = GetScene()->CreateObject("Spark", &GetTransform());
    auto* r = o->AddComponent<RectTransform>();
    r->sizeDelta = Vec2(size);
    auto* image = o->AddComponent<Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    _sparks.emplace_back(image);
  }
  // Tweens of a burst still running would fight the new ones over the same sparks.
  for (Tween& t : _tweens) t.Kill();
  _tweens.clear();
  for (int i = 0; i < n; ++i) {
    Image* image = _sparks[static_cast<std::size_t>(i)].Get();
    if (!image) continue;
    RectTransform* r = image->Rect();
    image->GetObject()->SetActive(true);
    // Evenly round the circle, each a little off its spoke and reach.
    const float angle =
        (static_cast<float>(i) + Random::Range(-0.3f, 0.3f)) * 6.2831853f / static_cast<float>(n);
    // With 8 sparks a spoke is 45 degrees, so the angle strays by up to 13.5; the reach is 70 to
    // 100 percent of distance.
    const float reach = distance * Random::Range(0.7f, 1.0f);
    r->anchorMin = r->anchorMax = r->pivot = Vec2(0.5f);
    r->anchoredPosition = Vec2(0.0f);
    r->sizeDelta = Vec2(size);
    image->color = color;
    image->GetTransform().SetLocalScale(Vec3(1.0f));
    Ref<SceneObject> spark(image->GetObject());
    Sequence s = Tweens::NewSequence();
    s.Append(UiTweens::AnchorPos(*r, Vec2(std::cos(angle), std::sin(angle)) * reach, duration)
                 .SetEase(Ease::OutCubic))
        .Join(Tweens::Scale(image->GetTransform(), 0.3f, duration).SetEase(Ease::InQuad))
        .Join(UiTweens::Fade(*image, 0.0f, duration).SetEase(Ease::InQuad))
        .OnComplete([spark] {
          if (SceneObject* o = spark.Get()) o->SetActive(false);
        });
    s.SetLink(this);
    _tweens.push_back(s);
  }
}

// ---- StarPanel ----

void StarPanel::Describe(Fields<StarPanel>& f) {
  f.Field("starPanel", &StarPanel::starPanel)
      .Field("starsTransforms", &StarPanel::starsTransforms)
      .Field("particleSystem", &StarPanel::particleSystem);
}

RectTransform* StarPanel::StarAt(int index) const {
  if (index < 0 || index >= static_cast<int>(starsTransforms.size())) return nullptr;
  return starsTransforms[static_cast<std::size_t>(index)].Get();
}

// One star pops at a time. A star earned while another is popping is queued by index: two quick
// calls pop star 0 and queue star 1. The count goes up either way, even past the number of images.
void StarPanel::ShowStar() {
  if (_starSequence.IsActive())
    _queue.push(_currentStarCount);
  else
    SetActiveStar(_currentStarCount);
  ++_currentStarCount;
}

void StarPanel::SetActiveStar(int index) {
  RectTransform* star = StarAt(index);
  if (!star) return;  // more stars than images: nothing to pop
  star->GetObject()->SetActive(true);
  Transform& t = star->GetTransform();
  t.SetLocalScale(Vec3(0.0f));
  if (UiBurst* burst = particleSystem.Get())
    if (RectTransform* br = burst->GetComponent<RectTransform>()) {
      // Copying the star's anchors, pivot and offset puts the burst over it, given that both have
      // the same parent.
      br->anchorMin = star->anchorMin;
      br->anchorMax = star->anchorMax;
      br->pivot = star->pivot;
      br->anchoredPosition = star->anchoredPosition;
    }
  Ref<UiBurst> burst = particleSystem;
  Ref<StarPanel> self(this);
  _starSequence = Tweens::NewSequence();
  _starSequence.Append(Tweens::Scale(t, 1.0f, PopSeconds).SetEase(Ease::OutQuad))
      .InsertCallback(PopParticleAt,
                      [burst] {
                        if (UiBurst* b = burst.Get()) b->Play();
                      })
      .AppendInterval(PopPause)
      .OnComplete([self] {
        StarPanel* p = self.Get();
        if (!p) return;
        // The handle is cleared first: with an empty queue the next ShowStar must find nothing
        // active and start at once, and with a queued star SetActiveStar stores its own sequence
        // here.
        p->_starSequence = Sequence();
        if (p->_queue.empty()) return;
        const int next = p->_queue.front();
        p->_queue.pop();
        p->SetActiveStar(next);
      });
  _starSequence.SetLink(this);
}

// Fills from the end of the list, unlike SetStartStarCount: with 5 images and a count of 3 it
// shows 4, 3 and 2, starting at 0.5, 0.7 and 0.9 seconds. MoveStars walks the list in the same
// order, so it moves the stars shown here.
void StarPanel::SetActiveStars(int starsCount) {
  const int n = static_cast<int>(starsTransforms.size());
  starsCount = std::clamp(starsCount, 0, n);
  _currentStarCount = starsCount;
  for (int i = 0; i < starsCount; ++i) {
    RectTransform* star = StarAt(n - 1 - i);
    if (!star) continue;
    star->GetObject()->SetActive(true);
    Transform& t = star->GetTransform();
    t.SetLocalScale(Vec3(0.0f));
    Tweens::Scale(t, 1.0f, PopSeconds)
        .SetEase(Ease::OutBack)
        .SetDelay(kGrowDelay + kGrowStep * static_cast<float>(i));
  }
}

// Shows the first stars at full size without motion and sets the count, so the next ShowStar pops
// the image after them.
void StarPanel::SetStartStarCount(int starsCount) {
  const int n = static_cast<int>(starsTransforms.size());
  starsCount = std::clamp(starsCount, 0, n);
  _currentStarCount = starsCount;
  for (int i = 0; i < starsCount; ++i)
    if (RectTransform* star = StarAt(i)) {
      star->GetObject()->SetActive(true);
      star->GetTransform().SetLocalScale(Vec3(1.0f));
    }
}

// Sends the shown stars off one by one to the centre of parent, resizing each to deltaSize on the
// way. The first deltaStars of them raise OnStarFinished on landing; the others land silently. The
// count is capped because ShowStar can push it past the images.
void StarPanel::MoveStars(RectTransform& parent, Vec2 deltaSize, int deltaStars) {
  const int n = static_cast<int>(starsTransforms.size());
  const int shown = std::min(_currentStarCount, n);
  Ref<StarPanel> self(this);
  for (int i = 0; i < shown; ++i) {
    RectTransform* star = StarAt(n - 1 - i);
    if (!star) continue;
    // A star still growing in lands at its full size.
    Tweens::Kill(star->GetTransform(), true);
    const Vec2 size = star->Size();
    ReparentKeepingPlace(*star, parent.GetTransform(), true);
    const Vec2 p0 = star->anchoredPosition;
    Ref<RectTransform> ref(star);
    const bool pays = i < deltaStars;
    Tweens::Value(0.0f, 1.0f, kFlightSeconds,
                  [ref, size, deltaSize, p0](float x) {
                    RectTransform* r = ref.Get();
                    if (!r) return;
                    const float e = std::clamp(EaseValue(Ease::InSine, x), 0.0f, 1.0f);
                    r->sizeDelta = size + (deltaSize - size) * e;
                    // The swing is added to y and is zero at both ends: about 140 units down at x
                    // = 0.3 (200 * 0.7 * sin 1.5), then about 30 up at x = 0.8, since sin(5x)
                    // turns negative past x = 0.63.
                    r->anchoredPosition =
                        Vec2(p0.x * (1.0f - e),
                             p0.y * (1.0f - e) - kFlightSwing * (1.0f - x) * std::sin(5.0f * x));
                  })
        .SetDelay(kFlightStagger * static_cast<float>(i))
        .SetLink(star)
        .OnComplete([ref, self, pays] {
          if (RectTransform* r = ref.Get()) r->GetObject()->SetActive(false);
          if (StarPanel* p = self.Get(); p && pays) p->OnStarFinished.Raise();
        });
  }
}

// ---- StarCounter ----

namespace {
constexpr float kLentMargin = 24.0f;  // canvas units from the corner of the screen it is lent to
}  // namespace

void StarCounter::Describe(Fields<StarCounter>& f) {
  f.Field("starCountText", &StarCounter::starCountText)
      .Field("starIconRect", &StarCounter::starIconRect)
      .Field("particle", &StarCounter::particle)
      .Field("iconTemplate", &StarCounter::iconTemplate)
      .Field("collectSpread", &StarCounter::collectSpread);
}

// Must run while the counter is at home, since its parent and sibling index are recorded here. The
// first number is written straight to the text, so no burst plays for it.
void StarCounter::Init(GameVisualData& visual) {
  _changed = visual.StarCoinsChanged().Subscribe([this](int n) { SetStar(n); });
  if (Text* t = starCountText.Get()) t->SetText(std::to_string(visual.GetStarCoins()));
  Transform* parent = GetTransform().Parent();
  _startParent = parent ? parent->GetObject() : nullptr;
  _starSiblingIndex = GetTransform().GetSiblingIndex();
  // The heads-up layout leaves a lent counter where its screen put it.
  if (HudPlacement* placement = GetComponent<HudPlacement>()) {
    Ref<StarCounter> self(this);
    placement->busy = [self] { return self && self->IsLent(); };
  }
}

void StarCounter::SetStar(int starCount) {
  if (Text* t = starCountText.Get()) t->SetText(std::to_string(starCount));
  if (UiBurst* b = particle.Get()) b->Play();
}

void StarCounter::ShowOnAnotherScreen(SceneObject& newScreen) {
  RectTransform* r = GetComponent<RectTransform>();
  // Lent twice (a shop opened from a screen that has it), it still goes home as it was before the
  // first loan.
  if (!_lent && r) {
    _homeAnchorMin = r->anchorMin;
    _homeAnchorMax = r->anchorMax;
    _homePivot = r->pivot;
    _homePosition = r->anchoredPosition;
    _homeSize = r->sizeDelta;
  }
  if (r) {
    // Read before the move, because sizeDelta equals the size only when the anchors meet in a
    // point, as they do from here on.
    const Vec2 size = r->Size();
    r->GetTransform().SetParent(&newScreen.GetTransform(), false);
    r->anchorMin = r->anchorMax = r->pivot = Vec2(1.0f);
    r->anchoredPosition = Vec2(-kLentMargin, -kLentMargin);
    r->sizeDelta = size;
  }
  GetTransform().SetAsLastSibling();
  // Taken before the counter is switched on below, and on the first loan only, so that the return
  // restores whether it was visible at home.
  if (!_lent) _beforeState = GetObject()->ActiveSelf();
  _lent = true;
  GetObject()->SetActive(true);
}

// Undoes the loan with the parent first, since the sibling index counts within it, then layout and
// visibility. With the home gone the counter stays lent.
void StarCounter::ReturnOnBeforeScreen() {
  SceneObject* home = _startParent.Get();
  if (!home) {
    Log::Error("StarCounter: the screen it came from is gone; it stays where it is");
    return;
  }
  if (RectTransform* r = GetComponent<RectTransform>()) {
    r->GetTransform().SetParent(&home->GetTransform(), false);
    r->anchorMin = _homeAnchorMin;
    r->anchorMax = _homeAnchorMax;
    r->pivot = _homePivot;
    r->anchoredPosition = _homePosition;
    r->sizeDelta = _homeSize;
  }
  GetTransform().SetSiblingIndex(_starSiblingIndex);
  GetObject()->SetActive(_beforeState);
  // Cleared before Apply, because the busy check set in Init reports the counter as lent while
  // this is true.
  _lent = false;
  // Back in the heads-up layout: take its place there again.
  if (HudPlacement* placement = GetComponent<HudPlacement>(); placement && placement->Current() >= 0)
    placement->Apply(placement->Current());
}

// Flies one icon per coin and waits for the landings. Without an icon or a template the whole
// amount is added to the shown count at once; zero or less does nothing. The source is used only
// before the wait at the end, and by then the coins hang under the icon.
Routine StarCounter::TweenCollect(Transform& sourceTransform, int amount) {
  RectTransform* icon = starIconRect.Get();
  const Template* tmpl = iconTemplate.IsSet() ? iconTemplate.Get() : nullptr;
  if (amount <= 0 || !icon || !tmpl) {
    if (amount > 0) Log::Error("StarCounter: no coin icon or icon template; the coins are shown at once");
    if (CurrencyVisualData* shown = amount > 0 ? ShownCoins() : nullptr) shown->ChangeAmount(amount);
    co_return;
  }
  // Shared with the callbacks, which may run after this routine's frame is gone.
  auto landed = std::make_shared<int>(0);
  for (int i = 0; i < amount; ++i) {
    const float r = Random::Range(0.0f, 0.015f);
    SceneObject* coin = Instantiate(*GetScene(), *tmpl, &sourceTransform);
    RectTransform* rect = coin ? coin->GetComponent<RectTransform>() : nullptr;
    if (!rect) {
      if (coin) Destroy(coin);
      // A coin that could not be made counts as landed, otherwise the wait below would never end.
      ++*landed;
      if (CurrencyVisualData* shown = ShownCoins()) shown->ChangeAmount(1);
      continue;
    }
    Transform& t = coin->GetTransform();
    rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0.5f);
    rect->anchoredPosition = Vec2(0.0f);
    t.SetLocalScale(sourceTransform.LocalScale());
    // The coin now hangs under the icon but still appears at the source, so offset zero is the
    // icon's centre and the flight can end there.
    ReparentKeepingPlace(*rect, icon->GetTransform(), true);
    const float degrees = static_cast<float>(Random::Range(0, 360));
    const float rad = degrees * 3.14159265f / 180.0f;
    const Vec2 start = rect->anchoredPosition;
    const Vec2 out = start + Vec2(std::cos(rad), std::sin(rad)) * collectSpread;
    const float tilt = static_cast<float>(Random::Range(-1, 1)) * 20.0f;
    Sequence s = Tweens::NewSequence();
    // The coin moves out by collectSpread in a random direction for 0.5 seconds, then reaches the
    // icon at 1.0. The second scaling runs from 0.3 to 1.1, so the coin is counted and removed at
    // 1.1.
    s.Insert(0.0f, Tweens::Scale(t, 1.3f, 0.3f).SetEase(Ease::OutSine))
        .Insert(
            0.0f,
            Tweens::LocalRotate(t, Quat(Vec3(0.0f, 0.0f, glm::radians(tilt))), 0.3f).SetEase(Ease::OutSine))
        .Insert(0.3f, Tweens::Scale(t, 1.25f, 0.8f).SetEase(Ease::InSine))
        .Insert(0.3f, Tweens::LocalRotate(t, Quat(1, 0, 0, 0), 0.7f).SetEase(Ease::InSine))
        .Insert(0.0f, UiTweens::AnchorPos(*rect, out, 0.5f).SetEase(Ease::OutSine))
        .Insert(0.5f, UiTweens::AnchorPos(*rect, Vec2(0.0f), 0.5f).SetEase(Ease::InSine));
    if (Image* image = coin->GetComponent<Image>())
      s.Insert(0.0f, UiTweens::Colour(*image, Color::White(), 0.2f).SetEase(Ease::InOutSine));
    Ref<SceneObject> ref(coin);
    s.SetDelay(0.01f * static_cast<float>(i) + r).SetLink(coin).OnComplete([ref, landed] {
      ++*landed;
      if (CurrencyVisualData* shown = ShownCoins()) shown->ChangeAmount(1);
      if (SceneObject* o = ref.Get()) Destroy(o);
    });
  }
  co_await WaitUntil([landed, amount] { return *landed >= amount; });
}

// ---- LevelNumAndStartHolder ----

void LevelNumAndStartHolder::Describe(Fields<LevelNumAndStartHolder>& f) {
  f.Field("levelText", &LevelNumAndStartHolder::levelText)
      .Field("rectTransform", &LevelNumAndStartHolder::rectTransform)
      .Field("starPanel", &LevelNumAndStartHolder::starPanel)
      .Field("heightScale", &LevelNumAndStartHolder::heightScale);
}

void LevelNumAndStartHolder::Init(SessionData& session, StarManager* stars) {
  if (StarPanel* p = starPanel.Get())
    if (RectTransform* group = p->StarPanelRect()) group->GetTransform().SetLocalScale(Vec3(0.0f));
  if (RectTransform* r = rectTransform.Get()) r->sizeDelta.y = StartHeight * heightScale;
  // The heads-up layout keeps room for the open plate from the start, so opening covers nothing.
  if (HudPlacement* placement = GetComponent<HudPlacement>()) placement->minSize.y = OpenHeight * heightScale;
  _open = false;
  _sessionData = &session;
  _borderState =
      session.OnBorderPhaseStateChanged.Subscribe([this](BorderPhaseState) { OnBorderPhaseStateChanged(); });
  if (stars) _starEarned = stars->OnStarEarned.Subscribe([this](int) { SetStar(); });
}

// Opens the plate once the balls fall in the last chunk; other phases and earlier chunks leave it
// as it is.
void LevelNumAndStartHolder::OnBorderPhaseStateChanged() {
  const SessionData* session = _sessionData.Get();
  if (!session) return;
  if (session->IsBorderPhaseState(BorderPhaseState::BallsFalling) && session->IsLastChunk()) ShowStarPanel();
}

void LevelNumAndStartHolder::SetLevelText(int levelNumber) {
  if (LocalizedText* t = levelText.Get()) {
    t->SetVal1(std::to_string(levelNumber));
    t->RefreshView();
  }
}

void LevelNumAndStartHolder::SetStar() {
  if (StarPanel* p = starPanel.Get()) p->ShowStar();
}

// Opens once per Init. The height grows first and the star group scales up after it, as both are
// appended; a missing part is left out and the other still plays. The width passed is the current
// one, so only the height changes.
void LevelNumAndStartHolder::ShowStarPanel() {
  if (_open) return;
  _open = true;
  RectTransform* plate = rectTransform.Get();
  StarPanel* p = starPanel.Get();
  RectTransform* group = p ? p->StarPanelRect() : nullptr;
  _openSequence = Tweens::NewSequence();
  if (plate)
    _openSequence.Append(
        UiTweens::SizeDelta(*plate, Vec2(plate->sizeDelta.x, OpenHeight * heightScale), OpenSeconds));
  if (group) _openSequence.Append(Tweens::Scale(group->GetTransform(), 1.0f, OpenSeconds));
  _openSequence.SetLink(this);
}

}  // namespace cf
