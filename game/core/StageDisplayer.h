#pragma once
// The stage progress widget of the heads-up display: one element per stage, the stages before the
// current one full, the current one filling, and a gift on the stage that brings one.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class Image;
class SceneObject;

class StageDisplayerElement : public Component {
 public:
  static void Describe(Fields<StageDisplayerElement>& f);

  // The fill at once (x scale 1).
  void SetFullFill();
  // The fill over `duration` seconds.
  void SetGradualFill();
  void ShowGift();
  // Empty, no gift.
  void ResetView();
  float FillScale() const;

  Ref<SceneObject> elementFill;  // scaled along x from 0 to 1
  Ref<Image> gift;
  float duration = 1.0f;

 private:
  Tween _fill;
};

class StageDisplayer : public Component {
 public:
  static void Describe(Fields<StageDisplayer>& f);

  void Start() override;
  // Shows the widget for the current values.
  void Refresh();
  void SetElementsAmount(int amount);
  void SetGiftIndexPosition(int index);
  // Keeps both indexes at or below `value`.
  void CheckMaxDebugValues(int value);

  std::vector<Ref<StageDisplayerElement>> _stageDisplayerElements;
  int debugElementsAmount = 3;  // elements shown
  int currentStage = 1;         // one-based
  int giftShowingIndex = 3;     // one-based; 0 for none
};

}  // namespace cf
