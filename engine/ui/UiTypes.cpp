/*
 * Registers the UI components, from rectangles and masks through graphics and controls to layout
 * groups, then the UI's animated properties. Each component's string equals its class name but is
 * written out separately, so renaming a class leaves its registered name as it was until the
 * string is changed too.
 */
#include "engine/EngineTypes.h"
#include "engine/templates/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTweens.h"

namespace cf {
void RegisterUiTypes() {
  RegisterComponent<RectTransform>("RectTransform");
  RegisterComponent<Canvas>("Canvas");
  RegisterComponent<CanvasGroup>("CanvasGroup");
  RegisterComponent<RectMask>("RectMask");
  RegisterComponent<Image>("Image");
  RegisterComponent<Text>("Text");
  RegisterComponent<Button>("Button");
  RegisterComponent<Toggle>("Toggle");
  RegisterComponent<Slider>("Slider");
  RegisterComponent<InputField>("InputField");
  RegisterComponent<ScrollView>("ScrollView");
  RegisterComponent<LayoutElement>("LayoutElement");
  RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
  RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
  RegisterUiAnimatedProperties();
}
}  // namespace cf
