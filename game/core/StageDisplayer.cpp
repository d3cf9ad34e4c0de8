/*
 * Shows a row of stage elements from three numbers: how many are visible, which stage is current
 * and which one carries the gift. Refresh resets each visible element, then fills it and shows its
 * gift according to its place in the list. The setters only store values, so a change appears at
 * the next Refresh.
 */
#include "game/core/StageDisplayer.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"

namespace cf {

void StageDisplayerElement::Describe(Fields<StageDisplayerElement>& f) {
  f.Field("elementFill", &StageDisplayerElement::elementFill)
      .Field("gift", &StageDisplayerElement::gift)
      .Field("duration", &StageDisplayerElement::duration);
}

void StageDisplayerElement::SetFullFill() {
  // A tween still running would go on writing the x scale after it is set here.
  _fill.Kill();
  if (SceneObject* fill = elementFill.Get()) {
    Vec3 s = fill->GetTransform().LocalScale();
    s.x = 1.0f;
    fill->GetTransform().SetLocalScale(s);
  }
}

void StageDisplayerElement::SetGradualFill() {
  _fill.Kill();
  if (SceneObject* fill = elementFill.Get()) _fill = Tweens::ScaleX(fill->GetTransform(), 1.0f, duration);
}

void StageDisplayerElement::ShowGift() {
  if (Image* g = gift.Get()) g->GetObject()->SetActive(true);
}

void StageDisplayerElement::ResetView() {
  _fill.Kill();
  if (SceneObject* fill = elementFill.Get()) {
    Vec3 s = fill->GetTransform().LocalScale();
    s.x = 0.0f;
    fill->GetTransform().SetLocalScale(s);
  }
  if (Image* g = gift.Get()) g->GetObject()->SetActive(false);
}

float StageDisplayerElement::FillScale() const {
  const SceneObject* fill = elementFill.Get();
  return fill ? fill->GetTransform().LocalScale().x : 0.0f;
}

void StageDisplayer::Describe(Fields<StageDisplayer>& f) {
  f.Field("stageDisplayerElements", &StageDisplayer::_stageDisplayerElements)
      .Field("debugElementsAmount", &StageDisplayer::debugElementsAmount)
      .Field("currentStage", &StageDisplayer::currentStage)
      .Field("giftShowingIndex", &StageDisplayer::giftShowingIndex);
}

void StageDisplayer::Start() {
  Refresh();
}

void StageDisplayer::Refresh() {
  const int available = static_cast<int>(_stageDisplayerElements.size());
  // Clamped before the indexes are checked, so neither can end up past the last element in the
  // list.
  debugElementsAmount = std::clamp(debugElementsAmount, 0, available);
  CheckMaxDebugValues(debugElementsAmount);
  for (int i = 0; i < available; ++i) {
    StageDisplayerElement* e = _stageDisplayerElements[static_cast<std::size_t>(i)].Get();
    if (!e) continue;
    const bool shown = i < debugElementsAmount;
    e->GetObject()->SetActive(shown);
    if (!shown) continue;
    e->ResetView();
    // Stages count from 1, the list from 0. With 3 shown, currentStage 2 and giftShowingIndex 3,
    // the first element is full, the second fills up, and the third stays empty with its gift.
    const int stage = i + 1;
    if (stage < currentStage)
      e->SetFullFill();
    else if (stage == currentStage)
      e->SetGradualFill();
    if (stage == giftShowingIndex) e->ShowGift();
  }
}

void StageDisplayer::SetElementsAmount(int amount) {
  debugElementsAmount = amount;
  CheckMaxDebugValues(amount);
}

void StageDisplayer::SetGiftIndexPosition(int index) {
  giftShowingIndex = index;
}

// Only lowers the indexes: one cut from 3 to 2 stays at 2 when the amount grows again.
void StageDisplayer::CheckMaxDebugValues(int value) {
  currentStage = std::min(currentStage, value);
  giftShowingIndex = std::min(giftShowingIndex, value);
}

}  // namespace cf
