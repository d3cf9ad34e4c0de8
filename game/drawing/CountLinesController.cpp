/*
 * Keeps a displayed line count in step with the session and draws attention to its panel when
 * drawing begins. Init takes the starting count and subscribes to two session events: one delivers
 * a new count and at zero has the ball latch removed, the other shows or hides the panel by phase.
 * The animated show pops the panel at its parent's centre, then chains a second tween that slides
 * it back to its layout position.
 */
#include "game/drawing/CountLinesController.h"

#include <string>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf {
namespace {

// Moves the pivot of `rect` back to where it was on screen (`screenBefore`) after its anchors
// changed, by correcting the anchored position in the parent's units.
void KeepScreenPosition(RectTransform& rect, Vec2 screenBefore) {
  const Vec2 screenNow = rect.ScreenPosition();
  if (RectTransform* parent = rect.ParentRect()) {
    Vec2 a, b;
    if (parent->ScreenToLocal(screenBefore, a) && parent->ScreenToLocal(screenNow, b))
      rect.anchoredPosition += a - b;
    return;
  }
  // Without a parent the pixel offset is divided by the canvas scale: 100 pixels at a scale of 2
  // make 50 units.
  const Canvas* canvas = rect.GetCanvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  rect.anchoredPosition += (screenBefore - screenNow) / (scale > 0.0f ? scale : 1.0f);
}

}  // namespace

void CountLinesController::Describe(Fields<CountLinesController>& f) {
  f.Field("countText", &CountLinesController::countText)
      .Field("textHolder", &CountLinesController::textHolder)
      .Field("linesCount", &CountLinesController::linesCount);
}

// Only a pointer to the session is kept, and CheckLineCount reads it when the count reaches zero,
// so the session has to be alive then.
void CountLinesController::Init(ChunkedLevel* level, SessionData& session) {
  _level = level;
  _sessionData = &session;
  linesCount = session.GetLevelLinesCount();
  _lineReduced = session.OnLineReduced.Subscribe([this](int count) { CheckLineCount(count); });
  _phaseChanged = session.OnBorderPhaseStateChanged.Subscribe(
      [this](BorderPhaseState s) { OnBorderPhaseStateChanged(s); });
  RefreshText();
}

// The event carries the new total, not a difference. The game manager is told at zero even when
// there is no current chunk.
void CountLinesController::CheckLineCount(int count) {
  linesCount = count;
  if (count == 0 && _sessionData) {
    if (const ChunkInfo* chunk = _sessionData->GetCurrentChunkInfo()) chunk->RemoveBallLatch();
    if (GameManager* gm = GameManager::Instance()) gm->OnLatchRemoval();
  }
  RefreshText();
}

void CountLinesController::OnBorderPhaseStateChanged(BorderPhaseState state) {
  switch (state) {
    case BorderPhaseState::BallsFalling:
      SetTextHolderActive(false);
      break;
    case BorderPhaseState::Draw:
      if (linesCount > 1) {
        GameData& data = GameData::Inst();
        // The flag is read before the next line sets it, so the first animated show gets 2 pops
        // and later ones get 1.
        ShowTextHolderWithAnimation(data.HasLinesCounterTutorShown());
        data.SetLinesCounterTutorShown();
      } else {
        SetTextHolderActive(true);
      }
      break;
    case BorderPhaseState::Fail:
    case BorderPhaseState::Success:
      break;
  }
}

void CountLinesController::RefreshText() {
  if (Text* t = countText.Get()) t->SetText(std::to_string(linesCount));
}

void CountLinesController::SetTextHolderActive(bool active) {
  if (SceneObject* holder = textHolder.Get()) holder->SetActive(active);
}

void CountLinesController::ShowTextHolderWithAnimation(bool hintAlreadyShown) {
  SetTextHolderActive(true);
  SceneObject* holder = textHolder.Get();
  RectTransform* rect = holder ? holder->GetComponent<RectTransform>() : nullptr;
  if (!rect) return;
  // A second show while the first still runs starts from the panel's resting place.
  if (IsAnimating()) {
    // This order matters: the completion handler of _attention is what creates _return, so _return
    // has to be ended second.
    _attention.Kill(true);
    _return.Kill(true);
  }
  Transform& t = holder->GetTransform();
  // Saved only after running tweens have ended; earlier, these could be the centred anchors or a
  // position halfway back.
  const Vec2 anchorMin = rect->anchorMin, anchorMax = rect->anchorMax, position = rect->anchoredPosition;
  const Vec3 scale = t.LocalScale();

  rect->anchorMin = rect->anchorMax = Vec2(0.5f, 0.5f);
  rect->anchoredPosition = Vec2(0.0f);
  t.SetLocalScale(Vec3(0.0f));

  _attention = Tweens::NewSequence();
  const int pops = hintAlreadyShown ? 1 : 2;
  for (int i = 0; i < pops; ++i) {
    _attention.Append(Tweens::Scale(t, scale * kPopScale, kPopSeconds).SetEase(Ease::OutSine));
    _attention.Append(Tweens::Scale(t, scale, kPopSeconds).SetEase(Ease::InSine));
  }
  Ref<RectTransform> target = rect;
  _attention.OnComplete([this, target, anchorMin, anchorMax, position] {
    RectTransform* r = target.Get();
    if (!r) return;
    // Taken before the anchors change, since the same anchored position means another place under
    // other anchors. Correcting for that keeps the panel from jumping before it slides home.
    const Vec2 before = r->ScreenPosition();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    KeepScreenPosition(*r, before);
    _return = Tweens::To([target] { return target ? target->anchoredPosition : Vec2(0.0f); },
                         [target](Vec2 v) {
                           if (RectTransform* rr = target.Get()) rr->anchoredPosition = v;
                         },
                         position, kReturnSeconds)
                  .SetEase(Ease::InOutSine)
                  .SetLink(r);
  });
  _attention.SetLink(this);
}

}  // namespace cf
